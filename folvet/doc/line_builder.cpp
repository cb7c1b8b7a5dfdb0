/*
 * Cuts text into display lines of a fixed number of cells, sorting byte values into kinds first so
 * that runs of one-cell bytes are copied in bulk. The builder takes text in pieces, finds line
 * ends, turns tabs into spaces and hands runs and characters to the cutter, which fills one
 * pending line and pushes it out when it is full or ended. Pieces must come in order, and Finish
 * closes a last line without a line end.
 */
#include "folvet/doc/line_builder.h"

#include <algorithm>

namespace folvet {

namespace {

// Tab widths are at most 99 cells, so one run of spaces covers any tab.
constexpr char kSpaces[] =
    "                                                                                    "
    "                ";
constexpr std::size_t kSpaceCount = sizeof(kSpaces) - 1;

}  // namespace

// A byte is plain only when it cannot lead a longer character and is one cell wide by itself; bulk
// copies rely on this to count n plain bytes as n cells.
ByteKinds::ByteKinds(const platform::CodePage& cp) : cp_(&cp) {
  for (int i = 0; i < 256; ++i) {
    const unsigned char b = static_cast<unsigned char>(i);
    const char c = static_cast<char>(b);
    const std::string_view one(&c, 1);
    Kind kind = kCodePage;
    if (b == 0x09) {
      kind = kTab;
    } else if (b == 0x0A) {
      kind = kLineFeed;
    } else if (b == 0x0D) {
      kind = kReturn;
    } else if (!cp.IsLeadByte(b) && cp.CharLength(one, 0) == 1 && cp.CellWidth(one, 0) == 1) {
      kind = kPlain;
    }
    kinds_[b] = kind;
  }
}

LineCutter::LineCutter(const ByteKinds& kinds, int cpl, DisplayLines& out)
    : kinds_(kinds), cpl_(static_cast<std::size_t>(std::max(cpl, 1))), out_(out) {
  cur_.reserve(cpl_ * 4);
}

void LineCutter::Flush() {
  out_.push_back(cur_);
  cur_.clear();
  cur_cells_ = 0;
  emitted_ = true;
}

void LineCutter::PutPlain(const char* p, std::size_t n) {
  while (n > 0) {
    // Flushing waits until another byte needs room, so a line that exactly fills the width gets no
    // empty line after it: at 80 cells, 160 bytes make two lines and 161 make three.
    if (cur_cells_ == cpl_) Flush();
    const std::size_t take = std::min(cpl_ - cur_cells_, n);
    cur_.append(p, take);
    cur_cells_ += take;
    p += take;
    n -= take;
  }
}

void LineCutter::PutChar(const char* p, std::size_t len, int cells) {
  const std::size_t w = static_cast<std::size_t>(std::max(cells, 0));
  // A character is not split: a two-cell one arriving with 79 of 80 cells taken moves whole to the
  // next line, while a zero-width one stays on a full line.
  if (cur_cells_ + w > cpl_ && !cur_.empty()) Flush();
  cur_.append(p, len);
  cur_cells_ += w;
}

void LineCutter::EndLine() {
  if (!cur_.empty() || !emitted_) out_.push_back(cur_);
  cur_.clear();
  cur_cells_ = 0;
  emitted_ = false;
}

void LineCutter::AddLine(std::string_view line) {
  const platform::CodePage& cp = kinds_.code_page();
  std::size_t p = 0;
  const std::size_t n = line.size();
  while (p < n) {
    if (kinds_[static_cast<unsigned char>(line[p])] != ByteKinds::kCodePage) {
      std::size_t q = p + 1;
      while (q < n && kinds_[static_cast<unsigned char>(line[q])] != ByteKinds::kCodePage) ++q;
      PutPlain(line.data() + p, q - p);
      p = q;
      continue;
    }
    const std::size_t len = std::max<std::size_t>(1, std::min(cp.CharLength(line, p), n - p));
    PutChar(line.data() + p, len, cp.CellWidth(line, p));
    p += len;
  }
  EndLine();
}

TextLineBuilder::TextLineBuilder(const ByteKinds& kinds, int tab, int cpl, DisplayLines& out)
    : kinds_(kinds),
      tab_(static_cast<std::uint64_t>(std::clamp(tab, 1, static_cast<int>(kSpaceCount)))),
      cutter_(kinds, cpl, out) {}

void TextLineBuilder::PutSpaces(std::size_t n) {
  cutter_.PutPlain(kSpaces, n);
  column_ += n;
}

// Returns the number of bytes consumed. With `more` set, a code-page character that reaches the
// end of the piece is held back even if it looks whole, and the caller must offer those bytes
// again in front of the next piece.
std::size_t TextLineBuilder::Feed(std::string_view piece, bool more) {
  const platform::CodePage& cp = kinds_.code_page();
  const char* const data = piece.data();
  const std::size_t n = piece.size();
  std::size_t p = 0;
  while (p < n) {
    const ByteKinds::Kind kind = kinds_[static_cast<unsigned char>(data[p])];
    if (kind == ByteKinds::kLineFeed) {
      // A line feed right after a return belongs to the same line end; the flag is a member, so
      // this holds even when the pair falls across two pieces.
      if (!after_cr_) cutter_.EndLine();
      after_cr_ = false;
      line_open_ = false;
      column_ = 0;
      ++p;
      continue;
    }
    after_cr_ = false;
    if (kind == ByteKinds::kReturn) {
      cutter_.EndLine();
      after_cr_ = true;
      line_open_ = false;
      column_ = 0;
      ++p;
      continue;
    }
    line_open_ = true;
    if (kind == ByteKinds::kPlain) {
      std::size_t q = p + 1;
      while (q < n && kinds_[static_cast<unsigned char>(data[q])] == ByteKinds::kPlain) ++q;
      cutter_.PutPlain(data + p, q - p);
      column_ += q - p;
      p = q;
    } else if (kind == ByteKinds::kTab) {
      // The column counts from the start of the input line, so wrapping does not shift the tab
      // stops: with width 8, column 10 gets 6 spaces and column 16 gets 8.
      PutSpaces(static_cast<std::size_t>(tab_ - column_ % tab_));
      ++p;
    } else {
      std::size_t len = std::max<std::size_t>(1, std::min(cp.CharLength(piece, p), n - p));
      if (more && p + len >= n) return p;  // the character may go on in the next piece
      // Lines are split before characters are: a line end inside a "character" cuts it.
      for (std::size_t j = 1; j < len; ++j) {
        const ByteKinds::Kind k = kinds_[static_cast<unsigned char>(data[p + j])];
        if (k == ByteKinds::kLineFeed || k == ByteKinds::kReturn) {
          len = j;
          break;
        }
      }
      const std::string_view within(data, p + len);
      const int cells = cp.CellWidth(within, p);
      cutter_.PutChar(data + p, len, cells);
      column_ += static_cast<std::uint64_t>(std::max(cells, 0));
      p += len;
    }
  }
  return p;
}

void TextLineBuilder::Finish() {
  // Nothing is open after a final line end, so such a text gets no extra empty line.
  if (line_open_) cutter_.EndLine();
  line_open_ = false;
  after_cr_ = false;
  column_ = 0;
}

std::string ExpandTabsInLine(const ByteKinds& kinds, std::string_view line, int tab) {
  const platform::CodePage& cp = kinds.code_page();
  // Only a lower bound is needed, as the spaces are appended directly and not taken from the fixed
  // run.
  const std::uint64_t stop = static_cast<std::uint64_t>(std::max(tab, 1));
  std::string out;
  out.reserve(line.size());
  std::uint64_t column = 0;
  std::size_t p = 0;
  while (p < line.size()) {
    const ByteKinds::Kind kind = kinds[static_cast<unsigned char>(line[p])];
    if (kind == ByteKinds::kTab) {
      const std::uint64_t n = stop - column % stop;
      out.append(static_cast<std::size_t>(n), ' ');
      column += n;
      ++p;
    } else if (kind == ByteKinds::kCodePage) {
      const std::size_t len =
          std::max<std::size_t>(1, std::min(cp.CharLength(line, p), line.size() - p));
      out.append(line.substr(p, len));
      column += static_cast<std::uint64_t>(std::max(cp.CellWidth(line, p), 0));
      p += len;
    } else {
      out += line[p];
      ++column;
      ++p;
    }
  }
  return out;
}

}  // namespace folvet
