// The UTF-8 document code page and the rules that tell a UTF-8 file from a Shift-JIS one.
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/east_asian_width.h"

namespace platform {

namespace {

constexpr std::string_view kReplacement{"\xEF\xBF\xBD", 3};  // U+FFFD

// One decoded character. A broken sequence has `valid` false and `length` covering the
// longest start of a valid sequence found there (at least 1 byte), so one damaged
// character is one replacement, not one per byte.
struct Decoded {
  std::size_t length;
  char32_t code_point;
  bool valid;
};

// Decodes the character at s[0], n >= 1 bytes available. Overlong forms, surrogates and
// values beyond U+10FFFF are broken sequences (the limits on the second byte rule them
// out).
inline Decoded Decode(const unsigned char* s, std::size_t n) {
  const unsigned char b = s[0];
  if (b < 0x80) return {1, b, true};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return {1, 0, false};
  }
  if (n < 2 || s[1] < lo || s[1] > hi) return {1, 0, false};
  cp = (cp << 6) | (s[1] & 0x3F);
  std::size_t got = 2;
  while (got < need) {
    if (got >= n || (s[got] & 0xC0) != 0x80) return {got, 0, false};
    cp = (cp << 6) | (s[got] & 0x3F);
    ++got;
  }
  return {need, cp, true};
}

inline Decoded DecodeAt(std::string_view text, std::size_t pos) {
  return Decode(reinterpret_cast<const unsigned char*>(text.data()) + pos, text.size() - pos);
}

// Which first two bytes can begin a zero-width character. Most texts never hold one, and
// the look for marks after every character then costs one table read, not a decoding.
class ZeroWidthStarts {
 public:
  ZeroWidthStarts() {
    using east_asian_width_detail::kWidthRangeCount;
    using east_asian_width_detail::kWidthRanges;
    for (std::size_t i = 0; i < kWidthRangeCount; ++i) {
      if (kWidthRanges[i].cells != 0) continue;
      for (char32_t cp = kWidthRanges[i].first; cp <= kWidthRanges[i].last; ++cp) {
        unsigned char b0, b1;
        if (cp < 0x800) {
          b0 = static_cast<unsigned char>(0xC0 | (cp >> 6));
          b1 = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
          b0 = static_cast<unsigned char>(0xE0 | (cp >> 12));
          b1 = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
          b0 = static_cast<unsigned char>(0xF0 | (cp >> 18));
          b1 = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        }
        bits_[b0] |= std::uint64_t{1} << (b1 & 0x3F);
      }
    }
  }
  bool May(unsigned char b0, unsigned char b1) const { return (bits_[b0] >> (b1 & 0x3F)) & 1; }

 private:
  std::array<std::uint64_t, 256> bits_{};
};

struct WidthTables {
  const BmpWidthTable& bmp = BmpWidths();
  ZeroWidthStarts zero_width_starts;

  int Cells(char32_t cp) const { return cp < 0x10000 ? bmp.Get(cp) : EastAsianCellWidth(cp); }
};

const WidthTables& Tables() {
  static const WidthTables tables;  // thread-safe lazy construction
  return tables;
}

// Bytes of the zero-width characters that follow a character ending at `pos`.
inline std::size_t ZeroWidthAfter(std::string_view text, std::size_t pos, const WidthTables& t) {
  std::size_t extra = 0;
  for (std::size_t k = 0; k < kMaxZeroWidthPerCluster; ++k) {
    const std::size_t at = pos + extra;
    // Every zero-width character takes two bytes or more (none is ASCII).
    if (at + 1 >= text.size() ||
        !t.zero_width_starts.May(static_cast<unsigned char>(text[at]),
                                 static_cast<unsigned char>(text[at + 1]))) {
      break;
    }
    const Decoded next = DecodeAt(text, at);
    if (!next.valid || t.Cells(next.code_point) != 0) break;
    extra += next.length;
  }
  return extra;
}

// Appends `bytes` with every broken sequence replaced by `replacement`.
void AppendRepaired(std::string_view bytes, std::string_view replacement, std::string& out) {
  out.reserve(out.size() + bytes.size());
  std::size_t pos = 0;
  std::size_t run = 0;  // start of the valid bytes not yet copied
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Decoded d = DecodeAt(bytes, pos);
    if (!d.valid) {
      out.append(bytes.data() + run, pos - run);
      out.append(replacement);
      run = pos + d.length;
    }
    pos += d.length;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

class Utf8 final : public CodePage {
 public:
  const char* Name() const override { return "UTF-8"; }

  bool IsLeadByte(unsigned char b) const override { return b >= 0xC2 && b <= 0xF4; }

  std::size_t CharLength(std::string_view text, std::size_t pos) const override {
    if (pos >= text.size()) return 1;
    const Decoded d = DecodeAt(text, pos);
    return d.length + ZeroWidthAfter(text, pos + d.length, Tables());
  }

  // The cells of the cluster's first character. A zero-width character with no base
  // before it takes no cell: callers may measure a one-byte character and the marks after
  // it separately, and the line must come out equally wide either way.
  int CellWidth(std::string_view text, std::size_t pos) const override {
    if (pos >= text.size()) return 1;
    const Decoded d = DecodeAt(text, pos);
    return d.valid ? Tables().Cells(d.code_point) : 1;
  }

  std::size_t Measure(std::string_view text, std::size_t pos, int& cells) const override {
    if (pos >= text.size()) {
      cells = 1;
      return 1;
    }
    const WidthTables& t = Tables();
    const Decoded d = DecodeAt(text, pos);
    cells = d.valid ? t.Cells(d.code_point) : 1;
    return d.length + ZeroWidthAfter(text, pos + d.length, t);
  }

  std::string CharToUtf8(std::string_view text, std::size_t pos) const override {
    if (pos >= text.size()) return std::string();
    std::string out;
    AppendRepaired(text.substr(pos, CharLength(text, pos)), kReplacement, out);
    return out;
  }

  std::string ToUtf8(std::string_view bytes) const override {
    std::string out;
    AppendRepaired(bytes, kReplacement, out);
    return out;
  }

  std::string FromUtf8(std::string_view utf8) const override {
    std::string out;
    AppendRepaired(utf8, "?", out);
    return out;
  }
};

// Walks `bytes`: false at the first broken sequence, except a valid start of a sequence
// that the end of `bytes` cuts off. Sets `multi_byte` when a whole multi-byte character
// was seen; with `controls_fail`, a control byte other than tab, LF, CR and 0x1A fails.
bool IsValidSample(std::string_view bytes, bool controls_fail, bool* multi_byte) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t pos = 0;
  while (pos < n) {
    const unsigned char b = s[pos];
    if (b < 0x80) {
      if (controls_fail &&
          (b == 0x7F || (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D && b != 0x1A))) {
        return false;
      }
      ++pos;
      continue;
    }
    const Decoded d = Decode(s + pos, n - pos);
    if (!d.valid) {
      // Decode stops at the end of the bytes only after a lead and fitting continuations.
      return pos + d.length == n && (d.length > 1 || (b >= 0xC2 && b <= 0xF4));
    }
    *multi_byte = true;
    pos += d.length;
  }
  return true;
}

}  // namespace

const CodePage& Utf8CodePage() {
  static const Utf8 code_page;
  return code_page;
}

bool IsUtf8Document(std::string_view head) {
  if (head.substr(0, kUtf8Bom.size()) == kUtf8Bom) return true;
  bool multi_byte = false;
  return IsValidSample(head.substr(0, kCodePageSampleBytes), false, &multi_byte) && multi_byte;
}

const CodePage& DetectDocumentCodePage(std::string_view head, const CodePage& other) {
  return IsUtf8Document(head) ? Utf8CodePage() : other;
}

bool IsUtf8Text(std::string_view head) {
  bool multi_byte = false;
  return IsValidSample(head, true, &multi_byte);
}

std::string Utf8DocumentBytes(std::string_view utf8) {
  std::string bytes;
  const bool has_multi_byte =
      std::any_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) != 0; });
  if (has_multi_byte && !IsUtf8Document(utf8)) bytes.assign(kUtf8Bom);
  bytes.append(utf8);
  return bytes;
}

}  // namespace platform
