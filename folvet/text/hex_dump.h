// Rows of the hex dump that shows a file that is not text: 16 bytes per row
// with the address, the bytes in hex and the bytes as characters, and the
// column heading. HexDumpWriter turns a file's bytes, in pieces of any size,
// into the dump's display lines.
// Threads: a HexDumpFormatter is only read and may be shared; a HexDumpWriter belongs
// to the thread that feeds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "folvet/text/display_lines.h"
#include "folvet/text/line_builder.h"
#include "platform/codepage.h"

namespace folvet {

class HexDumpFormatter {
 public:
  explicit HexDumpFormatter(const platform::CodePage& cp);

  // "Address   +0 +1 ... +7 - +8 ... +F    0123456789ABCDEF" (79 characters).
  static const std::string& Heading();

  // Longest row: 79 characters, plus 8 more address digits past 4 GB.
  static constexpr std::size_t kMaxRow = 87;

  // The row for `bytes` (at most 16) that start at file offset `address`. A
  // short last row leaves the hex places of missing bytes blank and ends after
  // its last character, so no byte that is not in the file is shown.
  void FormatRow(std::uint64_t address, std::string_view bytes, std::string& row) const;
  // The same row written to `out` (room for kMaxRow bytes); returns its length.
  std::size_t FormatRowTo(std::uint64_t address, std::string_view bytes, char* out) const;

  // True when the byte is shown as itself in the character part: printable
  // ASCII, or a byte the code page has as a one-byte character of its own
  // (half-width kana in Shift-JIS). Lead bytes and control bytes show as ".".
  bool ShowsAsItself(unsigned char b) const { return shown_[b] != '.'; }

 private:
  std::array<char, 256> shown_{};  // the character part's character for each byte
};

// Appends the dump of a file's bytes to `out`: a heading and an empty line
// wherever the count of display lines reaches a multiple of `lpc`, then the
// rows, each cut at `cpl` cells like a text line. Rows are written in place,
// with no copy.
class HexDumpWriter {
 public:
  HexDumpWriter(const HexDumpFormatter& format, const ByteKinds& kinds, int lpc, int cpl,
                DisplayLines& out);

  // Takes the next bytes of the file; returns how many were made into rows.
  // When `more` is true only whole rows of 16 are taken (the caller offers the
  // rest again, followed by the next bytes); with `more` false a short last row
  // takes the rest.
  std::size_t Feed(std::string_view bytes, bool more);

 private:
  const HexDumpFormatter& format_;
  LineCutter cutter_;
  DisplayLines& out_;
  const std::size_t per_column_;
  std::uint64_t address_ = 0;
};

}  // namespace folvet
