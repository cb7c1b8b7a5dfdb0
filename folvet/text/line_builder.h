// Cutting text into display lines. LineCutter appends the display lines of one line
// (at most CPL cells each, never splitting a character); TextLineBuilder takes a file's
// bytes in pieces of any size, splits them into source lines, expands tabs and feeds
// the cutter, so a line of any length is never held whole. Every decision about
// characters (length in bytes, cells) comes from the document's code page.
// Threads: ByteKinds is only read after construction and may be shared by any number
// of threads; each LineCutter and TextLineBuilder belongs to one thread, with lines of
// its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "folvet/text/display_lines.h"
#include "folvet/text/utf8_walk.h"
#include "platform/codepage.h"

namespace folvet {

// The code page's answers for single bytes, worked out once per code page (every pair of
// bytes is asked once) instead of once per byte of text.
class ByteKinds {
 public:
  enum Kind : std::uint8_t {
    kPlain,     // a whole character of one byte and one cell
    kTab,       // 0x09
    kLineFeed,  // 0x0A
    kReturn,    // 0x0D
    kPair,      // a lead byte that takes whatever byte follows as its second, two cells
    kCodePage,  // anything else: ask the code page for its length and cells
  };
  explicit ByteKinds(const platform::CodePage& cp);
  Kind operator[](unsigned char b) const { return (*kinds_)[b]; }
  const platform::CodePage& code_page() const { return *cp_; }
  // The kind of each of the 256 bytes, for loops that look at many bytes.
  const Kind* table() const { return kinds_->data(); }

  // True when every character is one byte or a kPair pair and takes one cell per byte
  // (Shift-JIS): then cutting needs only to step over pairs, never to count cells.
  bool cells_are_bytes() const { return *cells_are_bytes_; }
  // Bytes to step over from a byte that starts a character (1, or 2 for kPair).
  std::size_t Step(unsigned char b) const { return (*steps_)[b]; }

  // Length in bytes and cells of the character at line[i], i < line.size().
  std::size_t CharLength(std::string_view line, std::size_t i, int& cells) const {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    const Kind kind = (*kinds_)[b];
    if (kind == kPair && i + 1 < line.size()) {
      cells = 2;
      return 2;
    }
    if (kind != kPair && kind != kCodePage) {
      cells = 1;
      return 1;
    }
    return SlowCharLength(line, i, cells);
  }

 private:
  std::size_t SlowCharLength(std::string_view line, std::size_t i, int& cells) const;

  const platform::CodePage* cp_;
  const std::array<Kind, 256>* kinds_;
  const std::array<int, 256>* lone_cells_;  // cells of a kPair byte with nothing after it
  const std::array<std::uint8_t, 256>* steps_;
  const bool* cells_are_bytes_;
};

// Builds display lines of at most `cpl` cells into `out`. A character is never split:
// one that does not fit on the current display line starts the next one.
class LineCutter {
 public:
  LineCutter(const ByteKinds& kinds, int cpl, DisplayLines& out);

  // Adds bytes that are all kPlain characters.
  void PutPlain(const char* p, std::size_t n);
  // Adds one character of `len` bytes taking `cells` cells.
  void PutChar(const char* p, std::size_t len, int cells);
  // Ends the source line: its last display line is appended; a source line without
  // bytes gives one empty display line.
  void EndLine();

  // Cuts one whole line (tabs and line ends are ordinary one-cell bytes here). Nothing
  // of a line begun with PutPlain or PutChar may be pending.
  void AddLine(std::string_view line);
  // The same for a line of `len` bytes the caller has just written at `at`, the room
  // that out.Reserve gave: its display lines are made in place, with no copy.
  void CutWritten(const char* at, std::size_t len);

 private:
  void Flush();

  const ByteKinds& kinds_;
  const std::size_t cpl_;
  DisplayLines& out_;
  std::string cur_;
  std::size_t cur_cells_ = 0;
  bool emitted_ = false;  // a display line of the current source line was appended
};

// Lines end at a line feed, a carriage return followed by a line feed, or a lone
// carriage return; the terminator is not part of the line. A lone CR (old Mac text)
// ends its line and the byte after it starts the next, so no byte is lost. A terminator
// at the very end adds no empty line; a last line without one is kept. Every other byte,
// NUL and control bytes included, stays in its line. Tabs move to the next stop
// strictly beyond the current column of the expanded line.
class TextLineBuilder {
 public:
  TextLineBuilder(const ByteKinds& kinds, int tab, int cpl, DisplayLines& out);
  // Holds pointers into itself.
  TextLineBuilder(const TextLineBuilder&) = delete;
  TextLineBuilder& operator=(const TextLineBuilder&) = delete;

  // Takes the next bytes of the file. When `more` is true, a character whose bytes
  // reach the end of `piece` may continue in the next piece and is left unconsumed;
  // returns the number of bytes consumed (the caller offers the rest again, followed by
  // the next bytes). With `more` false everything is consumed.
  std::size_t Feed(std::string_view piece, bool more);

  // End of the file: ends a last line that has no terminator.
  void Finish();

 private:
  void PutSpaces(std::size_t n);
  // Handles a line that lies whole in `data` from `p`; returns the bytes it took, or 0
  // when the line's end is not in sight (the byte-by-byte path takes over).
  std::size_t WholeLine(const char* data, std::size_t p, std::size_t n, bool more);
  // The same for code pages whose cells are bytes, for as many lines as lie whole in
  // `data` from `p`: each is scanned once, written with its tabs expanded straight into
  // the display lines and cut there. Returns the bytes taken, terminators included.
  std::size_t ByteLines(const char* data, std::size_t p, std::size_t n, bool more);
  // Finds the line that starts at data[p] and its tabs (into tabs_): its length, and the
  // bytes it takes with its terminator. False when its end is not in sight.
  bool ScanWholeLine(const char* data, std::size_t p, std::size_t n, bool more, std::size_t& len,
                     std::size_t& ntabs, std::size_t& taken);
  // Where the next line starts when a CR ended a line right before data[p].
  std::size_t PastCrLf(const char* data, std::size_t p, std::size_t n);
  // The same for UTF-8: each line lies whole in `data`, is scanned once for its end and
  // tabs, then written with its tabs expanded and cut in one walk over its characters.
  std::size_t Utf8Lines(const char* data, std::size_t p, std::size_t n, bool more);
  // `readable` bytes from `s` may be read (the line's `len` and what follows it).
  void CutUtf8Line(const char* s, std::size_t len, std::size_t ntabs, std::size_t readable);
  // The quick way for lines of well-formed characters of up to three bytes; false (and no
  // line added) for any other line, which the careful way then takes. With `len`
  // kFindEnd the walk also finds the line's end (a LF or CR) and sets `len`.
  static constexpr std::size_t kFindEnd = Utf8Walk::kFindEnd;
  static constexpr std::size_t kFindEndRoom = Utf8Walk::kFindEndRoom;
  bool QuickUtf8Line(const char* s, std::size_t& len, std::size_t ntabs, std::size_t readable);
  void CarefulUtf8Line(const char* s, std::size_t len, std::size_t ntabs);
  // Spaces that take the expanded line from `column` to its next tab stop.
  std::size_t ToStop(std::size_t column) const {
    return column < kStopTable ? to_stop_[column] : tab_ - column % tab_;
  }
  static constexpr std::size_t kStopTable = Utf8Walk::kStopTable;

  const ByteKinds& kinds_;
  const std::uint64_t tab_;
  const std::size_t cpl_;
  const bool utf8_;         // the code page is UTF-8: Utf8Lines takes whole lines
  const bool wide_blocks_;  // UTF-8 lines are walked in AVX2 registers
  LineCutter cutter_;
  std::uint64_t column_ = 0;  // cells in the expanded source line so far
  bool line_open_ = false;    // bytes of the current line have been seen
  bool after_cr_ = false;     // the previous byte was a CR (a LF now ends nothing)
  std::string expanded_;      // scratch for one line with its tabs expanded
  DisplayLines& out_;
  std::unique_ptr<std::uint32_t[]> tabs_;           // offsets of the tabs of one line
  std::unique_ptr<std::uint32_t[]> cuts_;           // display line lengths of one UTF-8 line
  std::unique_ptr<Utf8Walk> walk_;                  // UTF-8: what each quick walk works with
  std::array<std::uint8_t, kStopTable> to_stop_{};  // ToStop for short lines, no division
};

// Expands the tabs of one line with stops every `tab` cells; a tab that is the second byte
// of a double-byte character is part of it and stays. The result is written to the start
// of `out`, which grows as needed and is never shrunk (it serves as scratch for line after
// line); returns the result's length.
std::size_t ExpandTabsInLine(const ByteKinds& kinds, std::string_view line, int tab,
                             std::string& out);

}  // namespace folvet
