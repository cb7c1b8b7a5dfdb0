/*
 * Lays out up to 16 bytes as one row of address, hex and characters, using a table built once from
 * the code page to decide which bytes appear as themselves.
 */
#include "folvet/doc/hex_dump.h"

#include <cstring>

namespace folvet {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kRowWidth = 79;

}  // namespace

HexDumpFormatter::HexDumpFormatter(const platform::CodePage& cp) {
  const bool shift_jis = std::strcmp(cp.Name(), "CP932") == 0;
  for (int i = 0; i < 256; ++i) {
    const unsigned char b = static_cast<unsigned char>(i);
    shown_[b] =
        platform::cp932::IsPrintableAscii(b) || (shift_jis && platform::cp932::IsSingleByteKana(b));
  }
}

const std::string& HexDumpFormatter::Heading() {
  // Built on the first call and shared afterwards; its columns must stay aligned with the
  // eight-digit rows of FormatRow.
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

void HexDumpFormatter::FormatRow(std::uint64_t address, std::string_view bytes,
                                 std::string& row) const {
  const std::size_t count = bytes.size() < 16 ? bytes.size() : 16;
  // Eight digits, more only past 4 GB (the address never wraps).
  int digits = 8;
  while (digits < 16 && (address >> (4 * digits)) != 0) ++digits;
  // The base width counts eight address digits, so address 0x100000000 takes nine and widens the
  // row to 80. Filling with spaces first lets the steps below leave gaps by just moving `out`.
  row.assign(kRowWidth - 8 + static_cast<std::size_t>(digits), ' ');
  char* out = row.data();
  for (int d = digits - 1; d >= 0; --d) *out++ = kHexDigits[(address >> (4 * d)) & 0xF];
  out += 2;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 8) {
      out[0] = '-';
      out += 2;
    }
    if (i < count) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      out[0] = kHexDigits[b >> 4];
      out[1] = kHexDigits[b & 0xF];
    }
    out += 3;
  }
  out += 3;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    *out++ = shown_[b] ? static_cast<char>(b) : '.';
  }
  // With 3 bytes and eight digits the characters start at offset 63, so the row is cut to 66.
  row.resize(static_cast<std::size_t>(out - row.data()));
}

}  // namespace folvet
