// Rows of the hex dump that shows a file that is not text: 16 bytes per row with the
// address, the bytes in hex and the bytes as characters, and the column heading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace folvet {

class HexDumpFormatter {
 public:
  explicit HexDumpFormatter(const platform::CodePage& cp);

  // "Address   +0 +1 ... +7 - +8 ... +F    0123456789ABCDEF" (79 characters).
  static const std::string& Heading();

  // The row for `bytes` (at most 16) that start at file offset `address`. A short last
  // row leaves the hex places of missing bytes blank and ends after its last character,
  // so no byte that is not in the file is shown.
  void FormatRow(std::uint64_t address, std::string_view bytes, std::string& row) const;

  // True when the byte is shown as itself in the character part: printable ASCII, or a
  // byte the code page has as a one-byte character of its own (half-width kana in
  // Shift-JIS). Lead bytes and control bytes show as ".".
  bool ShowsAsItself(unsigned char b) const { return shown_[b]; }

 private:
  std::array<bool, 256> shown_{};
};

}  // namespace folvet
