#include "folvet/text/line_stream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace folvet {

LineStream::LineStream(std::unique_ptr<ByteSource> source, std::size_t column,
                       std::string_view head, bool eof)
    : source_(std::move(source)),
      buf_(kPiece),
      have_(std::min(head.size(), kPiece)),
      eof_(eof),
      column_(std::max<std::size_t>(column, 1)) {
  std::memcpy(buf_.get(), head.data(), have_);
}

LineStream::~LineStream() = default;

std::unique_ptr<LineStream> LineStream::Text(std::unique_ptr<ByteSource> source,
                                             const ByteKinds& kinds, int tab, int cpl,
                                             std::string_view head, bool eof) {
  std::unique_ptr<LineStream> s(new LineStream(std::move(source), 1, head, eof));
  s->text_ = std::make_unique<TextLineBuilder>(kinds, tab, cpl, s->lines_);
  return s;
}

std::unique_ptr<LineStream> LineStream::HexDump(std::unique_ptr<ByteSource> source,
                                                const HexDumpFormatter& format,
                                                const ByteKinds& kinds, int lpc, int cpl,
                                                std::string_view head, bool eof) {
  std::unique_ptr<LineStream> s(
      new LineStream(std::move(source), static_cast<std::size_t>(lpc), head, eof));
  s->hex_ = std::make_unique<HexDumpWriter>(format, kinds, lpc, cpl, s->lines_);
  return s;
}

void LineStream::Step() {
  const std::string_view piece(buf_.get(), have_);
  const std::size_t used = text_ ? text_->Feed(piece, !eof_) : hex_->Feed(piece, !eof_);
  // What is left (part of a character or of a row of the dump) goes first next time.
  std::memmove(buf_.get(), buf_.get() + used, have_ - used);
  have_ -= used;
  if (eof_) {
    if (text_) text_->Finish();
    done_ = true;
    return;
  }
  std::size_t got = 0;
  status_ = source_->Read(buf_.get() + have_, kPiece - have_, got);
  if (!status_.ok()) {
    // A read error ends the file where it happened: what was read still becomes lines
    // (a part row of a dump is dropped, as a whole read drops it).
    if (text_) {
      text_->Feed(std::string_view(buf_.get(), have_), false);
      text_->Finish();
    }
    done_ = true;
    return;
  }
  if (got == 0) eof_ = true;
  have_ += got;
}

void LineStream::FillTo(std::size_t end) {
  while (!done_ && lines_made() < end) {
    Compact();
    Step();
  }
}

void LineStream::DropBefore(std::size_t line) {
  drop_to_ = std::max(drop_to_, line);
}

void LineStream::Compact() {
  // A hex dump's window starts at a column's start: the writer puts the headings by the
  // count of lines it holds.
  std::size_t to = std::min(drop_to_, lines_made());
  to -= to % column_;
  if (to <= first_) return;
  // The lines kept are what is left of the sheets asked for (fewer than a sheet's when
  // sheets are drawn in order): copied into a fresh window in place, since the builder
  // writes into this one.
  const std::size_t drop = to - first_;
  std::vector<std::string> kept;
  kept.reserve(lines_.size() - drop);
  for (std::size_t i = drop; i < lines_.size(); ++i) kept.emplace_back(lines_[i]);
  lines_.clear();
  for (const std::string& l : kept) lines_.push_back(l);
  first_ = to;
}

DisplayLines LineStream::TakeLines() {
  DisplayLines taken = std::move(lines_);
  first_ += taken.size();
  drop_to_ = std::max(drop_to_, first_);
  return taken;
}

std::size_t CountRemainingLines(LineStream& stream) {
  return CountRemainingLines(stream, 0, nullptr);
}

std::size_t CountRemainingLines(LineStream& stream, std::size_t keep_bytes,
                                std::unique_ptr<DisplayLines>* kept) {
  bool keep = kept != nullptr && keep_bytes > 0 && stream.first_line() == 0;
  while (!stream.done()) {
    stream.FillTo(stream.lines_made() + 1);
    if (keep && stream.lines().capacity_bytes() > keep_bytes) keep = false;
    if (!keep) stream.DropBefore(stream.lines_made());
  }
  if (keep) *kept = std::make_unique<DisplayLines>(stream.TakeLines());
  return stream.lines_made();
}

}  // namespace folvet
