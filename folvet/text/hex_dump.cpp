#include "folvet/text/hex_dump.h"

#include <algorithm>
#include <cstring>

namespace folvet {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kRowWidth = 79;

// "00" to "FF": two digits of a byte in one look-up.
struct HexPairs {
  char pair[256][2];
  HexPairs() {
    for (int i = 0; i < 256; ++i) {
      pair[i][0] = kHexDigits[i >> 4];
      pair[i][1] = kHexDigits[i & 0xF];
    }
  }
};
const HexPairs kPairs;

// What lies between the address and the character part before the bytes go in:
// two blanks, 8 x 3 places, "- ", 8 x 3 places, three blanks.
constexpr char kRowBlanks[] = "                          -                            ";
constexpr std::size_t kBlanks = sizeof(kRowBlanks) - 1;
static_assert(kBlanks == 2 + 24 + 2 + 24 + 3, "row layout");

}  // namespace

HexDumpFormatter::HexDumpFormatter(const platform::CodePage& cp) {
  const bool shift_jis = std::strcmp(cp.Name(), "CP932") == 0;
  for (int i = 0; i < 256; ++i) {
    const unsigned char b = static_cast<unsigned char>(i);
    const bool shown =
        platform::cp932::IsPrintableAscii(b) || (shift_jis && platform::cp932::IsSingleByteKana(b));
    shown_[b] = shown ? static_cast<char>(b) : '.';
  }
}

const std::string& HexDumpFormatter::Heading() {
  static const std::string heading = [] {
    std::string h = "Address   ";
    for (int i = 0; i < 16; ++i) {
      if (i == 8) h += "- ";
      h += '+';
      h += kHexDigits[i];
      h += ' ';
    }
    h += "   0123456789ABCDEF";
    return h;
  }();
  return heading;
}

std::size_t HexDumpFormatter::FormatRowTo(std::uint64_t address, std::string_view bytes,
                                          char* out) const {
  const std::size_t count = bytes.size() < 16 ? bytes.size() : 16;
  const unsigned char* const b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Eight digits, more only past 4 GB (the address never wraps).
  int digits = 8;
  while (digits < 16 && (address >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d) {
    *out++ = kHexDigits[(address >> (4 * d)) & 0xF];
  }
  // The blanks and the "-" first, then the digits of the bytes the row has, so
  // the places of bytes a short last row lacks stay blank.
  std::memcpy(out, kRowBlanks, kBlanks);
  char* const hex = out + 2;
  for (std::size_t i = 0; i < count; ++i) {
    char* const at = hex + 3 * i + (i >= 8 ? 2 : 0);
    std::memcpy(at, kPairs.pair[b[i]], 2);
  }
  char* const chars = out + kBlanks;
  for (std::size_t i = 0; i < count; ++i) chars[i] = shown_[b[i]];
  return static_cast<std::size_t>(digits) + kBlanks + count;
}

void HexDumpFormatter::FormatRow(std::uint64_t address, std::string_view bytes,
                                 std::string& row) const {
  char buf[kMaxRow];
  row.assign(buf, FormatRowTo(address, bytes, buf));
}

HexDumpWriter::HexDumpWriter(const HexDumpFormatter& format, const ByteKinds& kinds, int lpc,
                             int cpl, DisplayLines& out)
    : format_(format),
      cutter_(kinds, cpl, out),
      out_(out),
      per_column_(static_cast<std::size_t>(std::max(lpc, 1))) {}

std::size_t HexDumpWriter::Feed(std::string_view bytes, bool more) {
  std::size_t off = 0;
  const std::size_t n = bytes.size();
  while (n - off >= 16 || (!more && n > off)) {
    const std::size_t count = std::min<std::size_t>(16, n - off);
    // A heading opens every text column; the count is of display lines after
    // cutting.
    if (out_.size() % per_column_ == 0) {
      cutter_.AddLine(HexDumpFormatter::Heading());
      cutter_.AddLine(std::string_view());
    }
    char* const at = out_.Reserve(HexDumpFormatter::kMaxRow);
    const std::size_t len = format_.FormatRowTo(address_, bytes.substr(off, count), at);
    cutter_.CutWritten(at, len);
    address_ += count;
    off += count;
  }
  return off;
}

}  // namespace folvet
