// The display lines of a file made a window at a time, for printing a file of any size
// without holding its lines: the bytes are read a piece at a time and cut by the same
// builders, in the same way, as a whole read (TextLineBuilder, HexDumpWriter on one
// thread), and the lines before the ones still wanted are dropped. The window therefore
// holds the lines asked for plus at most one piece's worth.
// Owns its source, read buffer, builder and window; borrows the kinds and the hex-dump
// formatter, which must outlive it. One thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "folvet/text/big_buffer.h"
#include "folvet/text/byte_source.h"
#include "folvet/text/display_lines.h"
#include "folvet/text/hex_dump.h"
#include "folvet/text/line_builder.h"
#include "platform/status.h"

namespace folvet {

class LineStream {
 public:
  // Bytes read from the source at a time.
  static constexpr std::size_t kPiece = BigBuffer::kHugePage;

  // A text: tabs of `tab` expanded, lines cut at `cpl` cells. `head` holds the first
  // bytes (already read from `source`, at most kPiece), `eof` says the source has nothing
  // more.
  static std::unique_ptr<LineStream> Text(std::unique_ptr<ByteSource> source,
                                          const ByteKinds& kinds, int tab, int cpl,
                                          std::string_view head, bool eof);
  // A hex dump with a heading at the top of every column of `lpc` lines.
  static std::unique_ptr<LineStream> HexDump(std::unique_ptr<ByteSource> source,
                                             const HexDumpFormatter& format, const ByteKinds& kinds,
                                             int lpc, int cpl, std::string_view head, bool eof);
  ~LineStream();
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;

  // Reads on until the window reaches line `end` (exclusive) or the file ends; the lines
  // given up with DropBefore go before the next piece is read.
  void FillTo(std::size_t end);
  // Gives up the lines before `line` (a line of the document, not of the window); a hex
  // dump keeps from the start of the column `line` lies in, so that its headings stay
  // where a whole read puts them. They may stay in the window until more is read.
  void DropBefore(std::size_t line);

  // The window: lines()[i] is line first_line() + i of the document.
  const DisplayLines& lines() const { return lines_; }
  std::size_t first_line() const { return first_; }
  // The lines made so far, the dropped ones included.
  std::size_t lines_made() const { return first_ + lines_.size(); }
  // The file has been read to its end (or to a read error): no more lines will come.
  bool done() const { return done_; }
  // The first read error; the lines read before it stand.
  const platform::Status& status() const { return status_; }
  // Hands the window over (the stream must not have dropped a line yet) and leaves it
  // empty; for a stream read to its end, these are all the document's lines.
  DisplayLines TakeLines();

 private:
  LineStream(std::unique_ptr<ByteSource> source, std::size_t column, std::string_view head,
             bool eof);
  // Cuts what the buffer holds and reads the next piece; ends the lines at the end.
  void Step();
  // Removes the lines given up from the window.
  void Compact();

  std::unique_ptr<ByteSource> source_;
  BigBuffer buf_;
  std::size_t have_ = 0;
  bool eof_ = false;
  bool done_ = false;
  platform::Status status_;
  DisplayLines lines_;
  std::size_t first_ = 0;
  std::size_t drop_to_ = 0;  // the lines before it are given up
  std::size_t column_ = 1;   // lines of a column whose headings must stay in place
  std::unique_ptr<TextLineBuilder> text_;
  std::unique_ptr<HexDumpWriter> hex_;
};

// Counts the display lines `stream` makes from where it stands to the end, keeping none
// of them; the total of the document's lines.
std::size_t CountRemainingLines(LineStream& stream);
// The same for a stream that has not dropped a line yet, keeping the lines as long as
// they take at most `keep_bytes`: then *kept gets every line of the document, so that
// they need not be read again; otherwise it stays null and the lines are dropped as they
// come (memory stays within about `keep_bytes` plus a piece's lines either way).
std::size_t CountRemainingLines(LineStream& stream, std::size_t keep_bytes,
                                std::unique_ptr<DisplayLines>* kept);

}  // namespace folvet
