#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

namespace cp932 {
bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
bool IsSingleByteKana(unsigned char b) {
  return b >= 0xA1 && b <= 0xDF;
}
bool IsPrintableAscii(unsigned char b) {
  return b >= 0x20 && b <= 0x7E;
}
}  // namespace cp932

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// One iconv descriptor per thread for encoding: opening one costs far more than a
// conversion, and a descriptor carries shift state, so threads must not share it.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one complete unit; false when iconv rejects any part of it.
  bool ConvertAll(std::string_view in, std::string* out) {
    if (!valid()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char buffer[64];
    out->clear();
    while (in_left > 0) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof(buffer);
      std::size_t r = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      out->append(buffer, out_ptr - buffer);
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
      // glibc counts irreversible conversions in r; we want only exact mappings.
      if (r != static_cast<std::size_t>(-1) && r > 0) return false;
    }
    return true;
  }

  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

IconvHandle& ThreadEncoder() {
  thread_local IconvHandle handle("CP932", "UTF-8");
  return handle;
}

// UTF-8 text of every CP932 character, built once on first use. Drawing converts
// character by character, so this must be a table lookup, not an iconv call.
class Cp932Table {
 public:
  Cp932Table() {
    IconvHandle decoder("UTF-8", "CP932");
    std::string out;
    for (int b = 0; b < 256; ++b) {
      unsigned char byte = static_cast<unsigned char>(b);
      if (cp932::IsLeadByte(byte)) {
        single_[b] = Entry::Replacement();
        continue;
      }
      char in = static_cast<char>(b);
      single_[b] = decoder.ConvertAll(std::string_view(&in, 1), &out) ? Entry::Of(out)
                                                                      : Entry::Replacement();
    }
    double_.resize(kLeadCount * 256);
    for (int lead = 0; lead < 256; ++lead) {
      if (!cp932::IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0; trail < 256; ++trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        Entry& e = double_[LeadIndex(static_cast<unsigned char>(lead)) * 256 + trail];
        e = cp932::IsTrailByte(static_cast<unsigned char>(trail)) &&
                    decoder.ConvertAll(std::string_view(in, 2), &out)
                ? Entry::Of(out)
                : Entry::Replacement();
      }
    }
  }

  std::string_view Single(unsigned char b) const { return single_[b].view(); }
  std::string_view Double(unsigned char lead, unsigned char trail) const {
    return double_[LeadIndex(lead) * 256 + trail].view();
  }

 private:
  // CP932 maps into the Basic Multilingual Plane, so three UTF-8 bytes suffice.
  struct Entry {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
    std::string_view view() const { return std::string_view(bytes.data(), length); }
    static Entry Of(const std::string& utf8) {
      if (utf8.empty() || utf8.size() > 3) return Replacement();
      Entry e;
      for (std::size_t i = 0; i < utf8.size(); ++i) e.bytes[i] = utf8[i];
      e.length = static_cast<std::uint8_t>(utf8.size());
      return e;
    }
    static Entry Replacement() { return Of(kReplacementUtf8); }
  };

  static constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
  static int LeadIndex(unsigned char lead) {
    return lead <= 0x9F ? lead - 0x81 : (0x9F - 0x81 + 1) + (lead - 0xE0);
  }

  std::array<Entry, 256> single_;
  std::vector<Entry> double_;
};

const Cp932Table& Table() {
  static const Cp932Table table;  // thread-safe lazy construction
  return table;
}

class Cp932 final : public CodePage {
 public:
  const char* Name() const override { return "CP932"; }

  bool IsLeadByte(unsigned char b) const override { return cp932::IsLeadByte(b); }

  // A lead byte takes the byte after it whatever that byte is: the layout keeps the
  // pair together even when the file is damaged, so a cut never separates them.
  std::size_t CharLength(std::string_view text, std::size_t pos) const override {
    if (pos >= text.size()) return 1;
    if (cp932::IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) {
      return 2;
    }
    return 1;
  }

  // Every byte takes one cell, so a double-byte character is two cells wide.
  int CellWidth(std::string_view text, std::size_t pos) const override {
    return static_cast<int>(CharLength(text, pos));
  }

  std::string CharToUtf8(std::string_view text, std::size_t pos) const override {
    if (pos >= text.size()) return std::string();
    const auto b = static_cast<unsigned char>(text[pos]);
    if (CharLength(text, pos) == 2) {
      return std::string(Table().Double(b, static_cast<unsigned char>(text[pos + 1])));
    }
    return std::string(Table().Single(b));
  }

  // A lead byte followed by a byte that cannot trail it is one bad character; the
  // byte after it is converted on its own, so one damaged byte hides no text.
  std::string ToUtf8(std::string_view bytes) const override {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const Cp932Table& table = Table();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[pos]);
      if (cp932::IsLeadByte(b)) {
        if (pos + 1 < bytes.size() &&
            cp932::IsTrailByte(static_cast<unsigned char>(bytes[pos + 1]))) {
          out.append(table.Double(b, static_cast<unsigned char>(bytes[pos + 1])));
          pos += 2;
        } else {
          out.append(kReplacementUtf8);
          pos += 1;
        }
        continue;
      }
      out.append(table.Single(b));
      ++pos;
    }
    return out;
  }

  std::string FromUtf8(std::string_view utf8) const override {
    std::string out;
    IconvHandle& encoder = ThreadEncoder();
    if (!encoder.valid()) {
      for (std::size_t pos = 0; pos < utf8.size(); pos += Utf8CharLength(utf8, pos)) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        out.push_back(b < 0x80 ? static_cast<char>(b) : '?');
      }
      return out;
    }
    iconv(encoder.get(), nullptr, nullptr, nullptr, nullptr);
    out.reserve(utf8.size());
    char* in_ptr = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char buffer[256];
    while (in_left > 0) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof(buffer);
      std::size_t r = iconv(encoder.get(), &in_ptr, &in_left, &out_ptr, &out_left);
      out.append(buffer, out_ptr - buffer);
      if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      // EILSEQ (no mapping or invalid UTF-8) or EINVAL (cut sequence at the end):
      // one "?" for the offending character, then carry on behind it.
      out.push_back('?');
      std::string_view rest(in_ptr, in_left);
      std::size_t skip = Utf8CharLength(rest, 0);
      if (skip == 1) {
        // A broken sequence is one bad character, not one per byte.
        while (skip < rest.size() && skip < 4 && IsContinuation(rest[skip])) ++skip;
      }
      in_ptr += skip;
      in_left -= skip;
      iconv(encoder.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }
};

}  // namespace

const CodePage& Cp932CodePage() {
  static const Cp932 code_page;
  return code_page;
}

std::size_t Utf8CharLength(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 1;
  const auto b = static_cast<unsigned char>(s[pos]);
  std::size_t length;
  unsigned char min_second = 0x80, max_second = 0xBF;  // rules out overlong and surrogates
  if (b < 0x80) {
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) min_second = 0xA0;
    if (b == 0xED) max_second = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) min_second = 0x90;
    if (b == 0xF4) max_second = 0x8F;
  } else {
    return 1;
  }
  if (pos + length > s.size()) return 1;
  const auto second = static_cast<unsigned char>(s[pos + 1]);
  if (second < min_second || second > max_second) return 1;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(s[pos + i])) return 1;
  }
  return length;
}

std::string CutUtf8(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return std::string(s);
  std::size_t end = 0;
  while (end < s.size()) {
    std::size_t length = Utf8CharLength(s, end);
    if (end + length > max_bytes) break;
    end += length;
  }
  return std::string(s.substr(0, end));
}

}  // namespace platform
