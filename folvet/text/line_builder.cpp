#include "folvet/text/line_builder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "folvet/text/utf8_walk.h"
#include "platform/east_asian_width.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace folvet {

namespace {

// Tab widths are at most 99 cells, so one run of spaces covers any tab.
constexpr char kSpaces[] =
    "                                                   "
    "                                 "
    "                ";
constexpr std::size_t kSpaceCount = sizeof(kSpaces) - 1;

// Lines up to this length are taken whole from the read buffer; longer ones go
// byte by byte, so no line is ever held whole however long it is.
constexpr std::size_t kWholeLineLimit = 1u << 16;

struct KindTables {
  const platform::CodePage* cp;
  std::array<ByteKinds::Kind, 256> kinds;
  std::array<int, 256> lone_cells;
  std::array<std::uint8_t, 256> steps;
  bool cells_are_bytes;
};

KindTables Classify(const platform::CodePage& cp) {
  KindTables t{&cp, {}, {}, {}, true};
  for (int i = 0; i < 256; ++i) {
    const unsigned char b = static_cast<unsigned char>(i);
    const char c = static_cast<char>(b);
    const std::string_view one(&c, 1);
    ByteKinds::Kind kind = ByteKinds::kCodePage;
    if (b == 0x09) {
      kind = ByteKinds::kTab;
    } else if (b == 0x0A) {
      kind = ByteKinds::kLineFeed;
    } else if (b == 0x0D) {
      kind = ByteKinds::kReturn;
    } else if (!cp.IsLeadByte(b)) {
      if (cp.CharLength(one, 0) == 1 && cp.CellWidth(one, 0) == 1) kind = ByteKinds::kPlain;
    } else if (cp.CharLength(one, 0) == 1) {
      bool always_pair = true;
      char two[2] = {c, 0};
      for (int j = 0; j < 256 && always_pair; ++j) {
        two[1] = static_cast<char>(j);
        const std::string_view pair(two, 2);
        always_pair = cp.CharLength(pair, 0) == 2 && cp.CellWidth(pair, 0) == 2;
      }
      if (always_pair) {
        kind = ByteKinds::kPair;
        t.lone_cells[b] = cp.CellWidth(one, 0);
      }
    }
    t.kinds[b] = kind;
    t.steps[b] = kind == ByteKinds::kPair ? 2 : 1;
    if (kind == ByteKinds::kCodePage || (kind == ByteKinds::kPair && t.lone_cells[b] != 1)) {
      t.cells_are_bytes = false;
    }
  }
  return t;
}

const KindTables& TablesFor(const platform::CodePage& cp) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<KindTables>> known;
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& t : known) {
    if (t->cp == &cp) return *t;
  }
  known.push_back(std::make_unique<KindTables>(Classify(cp)));
  return *known.back();
}

// Offset of the first LF or CR in p[0, n), or n when there is none; the offsets
// of the tabs before it go to `tabs`, which has room for n of them. Sixteen
// bytes at a time where the machine allows.
std::size_t ScanLine(const char* p, std::size_t n, std::uint32_t* tabs, std::size_t& ntabs) {
  std::size_t i = 0;
  std::size_t t = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i ht = _mm_set1_epi8('\t');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    unsigned tab_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ht)));
    if (ends != 0) tab_bits &= (1u << __builtin_ctz(ends)) - 1;
    while (tab_bits != 0) {
      tabs[t++] = static_cast<std::uint32_t>(i + static_cast<unsigned>(__builtin_ctz(tab_bits)));
      tab_bits &= tab_bits - 1;
    }
    if (ends != 0) {
      ntabs = t;
      return i + static_cast<unsigned>(__builtin_ctz(ends));
    }
  }
#endif
  for (; i < n; ++i) {
    const char c = p[i];
    if (c == '\n' || c == '\r') break;
    if (c == '\t') tabs[t++] = static_cast<std::uint32_t>(i);
  }
  ntabs = t;
  return i;
}

// True when the byte at x[at] is the second byte of a pair, x[from] being the
// start of a character and at > from. Any byte that is not a lead byte ends a
// character, so the byte after it starts one; from there lead-class bytes pair
// up. The byte at `at` is a second byte when an odd run of lead-class bytes
// ends right before it.
bool IsSecondOfPair(const ByteKinds& kinds, const char* x, std::size_t from, std::size_t at) {
  const ByteKinds::Kind* const kind = kinds.table();
  std::size_t k = at;
  while (k > from && kind[static_cast<unsigned char>(x[k - 1])] == ByteKinds::kPair) --k;
  return ((at - k) & 1) != 0;
}

// Writes the line s[0, len) to `w` with its tabs (at the offsets `tabs`)
// expanded, for a code page whose cells are bytes; a tab that is the second
// byte of a pair stays. `w` has room for len + ntabs * (tab - 1) bytes. Returns
// the end of what was written.
template <typename ToStop>
char* ExpandByteTabs(const ByteKinds& kinds, const char* s, std::size_t len,
                     const std::uint32_t* tabs, std::size_t ntabs, ToStop to_stop, char* w) {
  char* const begin = w;
  std::size_t seg = 0;  // start of a character
  for (std::size_t k = 0; k < ntabs; ++k) {
    const std::size_t t = tabs[k];
    std::memcpy(w, s + seg, t - seg);
    w += t - seg;
    if (t > seg && IsSecondOfPair(kinds, s, seg, t)) {
      *w++ = '\t';
    } else {
      const std::size_t spaces = to_stop(static_cast<std::size_t>(w - begin));
      std::memset(w, ' ', spaces);
      w += spaces;
    }
    seg = t + 1;
  }
  std::memcpy(w, s + seg, len - seg);
  return w + (len - seg);
}

// Room asked for a line on the sixteen-bytes-at-a-time path; a line whose
// expansion would pass it takes the exact path instead. The slack covers the
// whole-vector stores that run past the bytes that count: a block of sixteen
// tabs of the widest stop included.
constexpr std::size_t kQuickRoom = 4096;
constexpr std::size_t kQuickSlack = 16 * 99 + 64;

// Copies the line that starts at s to w with its tabs expanded, sixteen bytes
// at a time, up to its LF or CR, for a code page whose cells are bytes. Each
// block is stored whole and again behind each of its tabs (moved by the tab's
// spaces), so the tabs of a block cost no new pass over it. Gives up (false)
// when the end is not within the first `avail` bytes less 31 (no load may pass
// s + avail) or the expansion would pass `limit`; otherwise sets the line's
// length and the end written.
template <typename ToStop>
bool QuickLine(const ByteKinds& kinds, const char* s, std::size_t avail, char* w, const char* limit,
               std::size_t tab, ToStop to_stop, std::size_t& len, char*& written) {
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i ht = _mm_set1_epi8('\t');
  const __m128i spaces = _mm_set1_epi8(' ');
  std::size_t i = 0;
  std::size_t shift = 0;  // output offset of s[i] less i: the tabs' extra spaces
  std::size_t seg = 0;    // start of a character: the line's, or the byte after a tab
  for (; i + 32 <= avail && w + i + shift <= limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i + shift), v);
    const unsigned ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    unsigned tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ht)));
    if (ends != 0) tabs &= (1u << __builtin_ctz(ends)) - 1;
    while (tabs != 0) {
      const std::size_t t = i + static_cast<unsigned>(__builtin_ctz(tabs));
      tabs &= tabs - 1;
      // A tab that is the second byte of a pair was stored in its place and stays.
      if (!(t > seg && IsSecondOfPair(kinds, s, seg, t))) {
        char* const at = w + t + shift;
        const std::size_t n = to_stop(t + shift);
        if (tab <= 16) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(at), spaces);
        } else {
          std::memset(at, ' ', n);
        }
        shift += n - 1;
        // The rest of the block moves by the tab's extra spaces.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + t + 1 + shift),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + t + 1)));
      }
      seg = t + 1;
    }
    if (ends != 0) {
      len = i + static_cast<unsigned>(__builtin_ctz(ends));
      written = w + len + shift;
      return true;
    }
  }
#else
  (void)kinds, (void)s, (void)avail, (void)w, (void)limit, (void)tab, (void)to_stop;
  (void)len, (void)written;
#endif
  return false;
}

}  // namespace

ByteKinds::ByteKinds(const platform::CodePage& cp) : cp_(&cp) {
  const KindTables& t = TablesFor(cp);
  kinds_ = &t.kinds;
  lone_cells_ = &t.lone_cells;
  steps_ = &t.steps;
  cells_are_bytes_ = &t.cells_are_bytes;
}

std::size_t ByteKinds::SlowCharLength(std::string_view line, std::size_t i, int& cells) const {
  const unsigned char b = static_cast<unsigned char>(line[i]);
  switch ((*kinds_)[b]) {
    case kPair:
      if (i + 1 < line.size()) {
        cells = 2;
        return 2;
      }
      cells = (*lone_cells_)[b];
      return 1;
    case kCodePage: {
      const std::size_t len = cp_->Measure(line, i, cells);
      cells = std::max(cells, 0);
      return std::max<std::size_t>(1, std::min(len, line.size() - i));
    }
    default:
      cells = 1;
      return 1;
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
    // Full, or past full after a wide character on a line of one cell.
    if (cur_cells_ >= cpl_) Flush();
    const std::size_t take = std::min(cpl_ - cur_cells_, n);
    cur_.append(p, take);
    cur_cells_ += take;
    p += take;
    n -= take;
  }
}

void LineCutter::PutChar(const char* p, std::size_t len, int cells) {
  const std::size_t w = static_cast<std::size_t>(std::max(cells, 0));
  // A character of no cells stays with the one before it, even on an overfull line.
  if (w > 0 && cur_cells_ + w > cpl_ && !cur_.empty()) Flush();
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
  char* const at = out_.Reserve(line.size());
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
  CutWritten(at, line.size());
}

void LineCutter::CutWritten(const char* at, std::size_t n) {
  std::size_t start = 0;
  if (kinds_.cells_are_bytes()) {
    // Cells are bytes: a piece ends CPL bytes on, one byte earlier when a pair
    // would straddle the cut (with CPL 1 the pair goes whole). Only the
    // lead-class bytes right before each cut are looked at.
    while (n - start > cpl_) {
      std::size_t cut = start + cpl_;
      if (IsSecondOfPair(kinds_, at, start, cut)) cut = cpl_ > 1 ? cut - 1 : cut + 1;
      out_.AddWritten(cut - start);
      start = cut;
    }
    if (start < n || start == 0) out_.AddWritten(n - start);
    return;
  }
  const std::string_view line(at, n);
  std::size_t cells = 0;
  std::size_t i = 0;
  while (i < n) {
    const ByteKinds::Kind kind = kinds_[static_cast<unsigned char>(line[i])];
    if (kind == ByteKinds::kPlain) {
      // A run of one-cell bytes: jump to where the current display line is
      // full.
      const std::size_t room = cpl_ - std::min(cells, cpl_);
      std::size_t j = i;
      const std::size_t stop = std::min(n, i + room);
      while (j < stop && kinds_[static_cast<unsigned char>(line[j])] == ByteKinds::kPlain) ++j;
      cells += j - i;
      i = j;
      if (i < n && cells >= cpl_ &&
          kinds_[static_cast<unsigned char>(line[i])] == ByteKinds::kPlain) {
        out_.AddWritten(i - start);
        start = i;
        cells = 0;
      }
      continue;
    }
    int w = 1;
    const std::size_t len = kinds_.CharLength(line, i, w);
    const std::size_t width = static_cast<std::size_t>(w);
    if (width > 0 && cells + width > cpl_ && i > start) {
      out_.AddWritten(i - start);
      start = i;
      cells = 0;
    }
    cells += width;
    i += len;
  }
  out_.AddWritten(n - start);
}

namespace {

// What the first bytes of a UTF-8 character say about it, for the quick walk: its cells,
// its length and whether the quick walk may take it, found with two table reads from its
// first three bytes. Rows are deduplicated: most of them hold the same answer 256 times.
class Utf8CharTable {
 public:
  static constexpr unsigned kLengthShift = Utf8CharInfo::kLengthShift;
  static constexpr unsigned kRefused = Utf8CharInfo::kRefused;  // not for the quick walk

  explicit Utf8CharTable(const ByteKinds& kinds) : row_of_pair_(0x10000) {
    const platform::BmpWidthTable& widths = platform::BmpWidths();
    // Row 0 refuses; the rows that give every byte the same answer are made once each;
    // a three-byte row whose cells depend on the third byte gets a row of its own.
    std::array<std::uint8_t, 256> row;
    row.fill(kRefused);
    AddRow(row);
    std::array<std::uint16_t, 64> uniform{};  // row of each answer (0: not made yet)
    const auto uniform_row = [&](std::uint8_t answer) {
      if (uniform[answer] == 0) {
        row.fill(answer);
        uniform[answer] = AddRow(row);
      }
      return uniform[answer];
    };
    for (unsigned b0 = 0; b0 < 256; ++b0) {
      for (unsigned b1 = 0; b1 < 256; ++b1) {
        std::uint16_t index = 0;
        const bool continues = (b1 & 0xC0) == 0x80;
        if (b0 < 0x80 && b0 != '\t' && kinds[static_cast<unsigned char>(b0)] == ByteKinds::kPlain) {
          index = uniform_row(static_cast<std::uint8_t>(1 | 1 << kLengthShift));
        } else if (b0 >= 0xC2 && b0 <= 0xDF && continues) {
          const char32_t cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
          index = uniform_row(static_cast<std::uint8_t>(widths.Get(cp) | 2 << kLengthShift));
        } else if (b0 >= 0xE0 && b0 <= 0xEF && continues && b1 >= (b0 == 0xE0 ? 0xA0u : 0x80u) &&
                   b1 <= (b0 == 0xED ? 0x9Fu : 0xBFu)) {
          row.fill(kRefused);
          bool same = true;
          for (unsigned b2 = 0x80; b2 < 0xC0; ++b2) {
            const char32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            row[b2] = static_cast<std::uint8_t>(widths.Get(cp) | 3 << kLengthShift);
            same = same && row[b2] == row[0x80];
          }
          index = AddRow(row);
          if (same) {
            // Only the bytes that continue the character differ from the refused row.
            rows_.resize(rows_.size() - 256);
            index = ThreeByteRow(row[0x80]);
          }
        }
        row_of_pair_[b0 | b1 << 8] = index;
      }
    }
  }
  const std::uint16_t* row_of_pair() const { return row_of_pair_.data(); }
  const std::uint8_t* rows() const { return rows_.data(); }

 private:
  std::uint16_t AddRow(const std::array<std::uint8_t, 256>& row) {
    rows_.insert(rows_.end(), row.begin(), row.end());
    return static_cast<std::uint16_t>(rows_.size() / 256 - 1);
  }
  // The row of three-byte characters that all give `answer`: refused where the third
  // byte does not continue the character.
  std::uint16_t ThreeByteRow(std::uint8_t answer) {
    auto it = three_byte_rows_.find(answer);
    if (it != three_byte_rows_.end()) return it->second;
    std::array<std::uint8_t, 256> row;
    row.fill(kRefused);
    std::fill(row.begin() + 0x80, row.begin() + 0xC0, answer);
    const std::uint16_t index = AddRow(row);
    three_byte_rows_.emplace(answer, index);
    return index;
  }

  std::vector<std::uint16_t> row_of_pair_;
  std::vector<std::uint8_t> rows_;
  std::map<std::uint8_t, std::uint16_t> three_byte_rows_;
};

const Utf8CharTable& CharTable(const ByteKinds& kinds) {
  static const Utf8CharTable table(kinds);  // the one UTF-8 code page's answers
  return table;
}

}  // namespace

TextLineBuilder::TextLineBuilder(const ByteKinds& kinds, int tab, int cpl, DisplayLines& out)
    : kinds_(kinds),
      tab_(static_cast<std::uint64_t>(std::clamp(tab, 1, static_cast<int>(kSpaceCount)))),
      cpl_(static_cast<std::size_t>(std::max(cpl, 1))),
      utf8_(&kinds.code_page() == &platform::Utf8CodePage()),
      wide_blocks_(UsingUtf8WideBlocks()),
      cutter_(kinds, cpl, out),
      out_(out) {
  if (kinds.cells_are_bytes() || utf8_) {
    tabs_.reset(new std::uint32_t[kWholeLineLimit]);
    for (std::size_t c = 0; c < kStopTable; ++c) {
      to_stop_[c] = static_cast<std::uint8_t>(tab_ - c % tab_);
    }
  }
  if (utf8_) {
    cuts_.reset(new std::uint32_t[kWholeLineLimit + 1]);
    const Utf8CharTable& table = CharTable(kinds_);
    walk_ = std::make_unique<Utf8Walk>();
    walk_->cpl = cpl_;
    walk_->tab = tab_;
    walk_->to_stop = to_stop_.data();
    walk_->row_of_pair = table.row_of_pair();
    walk_->rows = table.rows();
    walk_->cuts = cuts_.get();
  }
}

bool TextLineBuilder::ScanWholeLine(const char* data, std::size_t p, std::size_t n, bool more,
                                    std::size_t& len, std::size_t& ntabs, std::size_t& taken) {
  const std::size_t avail = std::min(n - p, kWholeLineLimit);
  len = ScanLine(data + p, avail, tabs_.get(), ntabs);
  taken = len + 1;
  if (len == avail) {
    // No end in sight: the last line of the file, or one for the byte-by-byte path.
    if (more || n - p > kWholeLineLimit) return false;
    taken = len;
  }
  return true;
}

std::size_t TextLineBuilder::PastCrLf(const char* data, std::size_t p, std::size_t n) {
  // CR LF is one terminator; a CR at the end of the piece leaves its LF to Feed.
  if (p < n && data[p] == '\n') return p + 1;
  if (p == n) after_cr_ = true;
  return p;
}

std::size_t TextLineBuilder::ByteLines(const char* data, std::size_t p, std::size_t n, bool more) {
  const std::size_t begin = p;
  const auto to_stop = [this](std::size_t column) { return ToStop(column); };
  while (p < n) {
    const std::size_t avail = std::min(n - p, kWholeLineLimit);
    {
      char* const at = out_.Reserve(kQuickRoom + kQuickSlack);
      std::size_t len = 0;
      char* end = nullptr;
      if (QuickLine(kinds_, data + p, avail, at, at + kQuickRoom, tab_, to_stop, len, end)) {
        cutter_.CutWritten(at, static_cast<std::size_t>(end - at));
        p += len + 1;
        if (data[p - 1] == '\r') p = PastCrLf(data, p, n);
        continue;
      }
    }
    std::size_t len = 0;
    std::size_t ntabs = 0;
    std::size_t taken = 0;
    if (!ScanWholeLine(data, p, n, more, len, ntabs, taken)) break;
    const char* const s = data + p;
    if (ntabs == 0) {
      char* const at = out_.Reserve(len);
      std::memcpy(at, s, len);
      cutter_.CutWritten(at, len);
    } else {
      char* const at = out_.Reserve(len + ntabs * (tab_ - 1));
      const char* const end = ExpandByteTabs(kinds_, s, len, tabs_.get(), ntabs, to_stop, at);
      cutter_.CutWritten(at, static_cast<std::size_t>(end - at));
    }
    p += taken;
    if (taken > len && s[len] == '\r') p = PastCrLf(data, p, n);
  }
  return p - begin;
}

std::size_t TextLineBuilder::Utf8Lines(const char* data, std::size_t p, std::size_t n, bool more) {
  const std::size_t begin = p;
  while (p < n) {
    // Most lines: one walk finds the end and cuts. Others (long, near the end of the
    // piece, refused) are scanned first and then cut the quick or the careful way.
    std::size_t len = kFindEnd;
    std::size_t taken = 0;
    if (QuickUtf8Line(data + p, len, 0, n - p)) {
      taken = len + 1;  // the walk found a LF or CR there
    } else {
      std::size_t ntabs = 0;
      if (!ScanWholeLine(data, p, n, more, len, ntabs, taken)) break;
      CutUtf8Line(data + p, len, ntabs, n - p);
    }
    p += taken;
    if (taken > len && data[p - 1] == '\r') p = PastCrLf(data, p, n);
  }
  return p - begin;
}

void TextLineBuilder::CutUtf8Line(const char* s, std::size_t len, std::size_t ntabs,
                                  std::size_t readable) {
  std::size_t known = len;
  if (!QuickUtf8Line(s, known, ntabs, readable)) CarefulUtf8Line(s, len, ntabs);
}

bool TextLineBuilder::QuickUtf8Line(const char* s, std::size_t& len, std::size_t ntabs,
                                    std::size_t readable) {
  const bool find_end = len == kFindEnd;
  if (find_end && tab_ > 16) return false;
  Utf8Walk& walk = *walk_;  // the table and the layout were set once
  walk.line = s;
  walk.len = len;
  walk.readable = readable;
  walk.out = out_.Reserve((find_end ? kFindEndRoom : len + ntabs * (tab_ - 1)) + Utf8Walk::kSlack);
  if (!(wide_blocks_ ? QuickUtf8WalkWide(walk) : QuickUtf8WalkBasic(walk))) return false;
  len = walk.len;
  for (std::size_t c = 0; c < walk.ncuts; ++c) out_.AddWritten(walk.cuts[c]);
  out_.AddWritten(walk.last);
  return true;
}

void TextLineBuilder::CarefulUtf8Line(const char* s, std::size_t len, std::size_t ntabs) {
  char* const base = out_.Reserve(len + ntabs * (tab_ - 1));
  char* w = base;
  char* start = base;        // start of the display line being filled
  std::size_t cells = 0;     // cells of that display line
  std::uint64_t column = 0;  // cells of the expanded source line, for tab stops
  const auto cut_before = [&](std::size_t width) {
    // A character that does not fit starts the next display line; one that takes no
    // cell stays with the character before it.
    if (width > 0 && cells + width > cpl_ && w > start) {
      out_.AddWritten(static_cast<std::size_t>(w - start));
      start = w;
      cells = 0;
    }
  };
  std::size_t i = 0;
  while (i < len) {
    if (s[i] == '\t') {
      std::size_t spaces = ToStop(static_cast<std::size_t>(column));
      column += spaces;
      for (; spaces > 0; --spaces) {
        cut_before(1);
        *w++ = ' ';
        ++cells;
      }
      ++i;
      continue;
    }
    int c = 1;
    const std::size_t length = kinds_.CharLength(std::string_view(s, len), i, c);
    const std::size_t width = static_cast<std::size_t>(std::max(c, 0));
    cut_before(width);
    std::memcpy(w, s + i, length);
    w += length;
    cells += width;
    column += width;
    i += length;
  }
  out_.AddWritten(static_cast<std::size_t>(w - start));
}

void TextLineBuilder::PutSpaces(std::size_t n) {
  cutter_.PutPlain(kSpaces, n);
  column_ += n;
}

std::size_t TextLineBuilder::WholeLine(const char* data, std::size_t p, std::size_t n, bool more) {
  const char* const s = data + p;
  const std::size_t avail = std::min(n - p, kWholeLineLimit);
  const char* lf = static_cast<const char*>(std::memchr(s, '\n', avail));
  const std::size_t scan = lf != nullptr ? static_cast<std::size_t>(lf - s) : avail;
  const char* cr = static_cast<const char*>(std::memchr(s, '\r', scan));
  std::size_t len;
  std::size_t taken;  // bytes consumed, terminator included
  if (cr != nullptr) {
    // A CR ends the line; the byte-by-byte path then sees whether a LF follows
    // it.
    len = static_cast<std::size_t>(cr - s);
    taken = len + 1;
    after_cr_ = true;
  } else if (lf != nullptr) {
    len = static_cast<std::size_t>(lf - s);
    taken = len + 1;
  } else if (!more && n - p <= kWholeLineLimit) {
    len = taken = n - p;  // the last line of the file, without a terminator
  } else {
    return 0;
  }
  std::string_view line(s, len);
  if (std::memchr(s, '\t', len) != nullptr) {
    const std::size_t size = ExpandTabsInLine(kinds_, line, static_cast<int>(tab_), expanded_);
    line = std::string_view(expanded_.data(), size);
  }
  cutter_.AddLine(line);
  return taken;
}

std::size_t TextLineBuilder::Feed(std::string_view piece, bool more) {
  const platform::CodePage& cp = kinds_.code_page();
  const char* const data = piece.data();
  const std::size_t n = piece.size();
  std::size_t p = 0;
  while (p < n) {
    const ByteKinds::Kind kind = kinds_[static_cast<unsigned char>(data[p])];
    if (kind == ByteKinds::kLineFeed) {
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
    if (!line_open_) {
      const std::size_t taken = kinds_.cells_are_bytes() ? ByteLines(data, p, n, more)
                                : utf8_                  ? Utf8Lines(data, p, n, more)
                                                         : WholeLine(data, p, n, more);
      if (taken > 0) {
        p += taken;
        continue;
      }
    }
    line_open_ = true;
    if (kind == ByteKinds::kPlain) {
      std::size_t q = p + 1;
      while (q < n && kinds_[static_cast<unsigned char>(data[q])] == ByteKinds::kPlain) ++q;
      cutter_.PutPlain(data + p, q - p);
      column_ += q - p;
      p = q;
    } else if (kind == ByteKinds::kTab) {
      PutSpaces(static_cast<std::size_t>(tab_ - column_ % tab_));
      ++p;
    } else {
      std::size_t len = std::max<std::size_t>(1, std::min(cp.CharLength(piece, p), n - p));
      if (more && p + len >= n) return p;  // the character may go on in the next piece
      // Lines are split before characters are: a line end inside a "character"
      // cuts it.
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
  if (line_open_) cutter_.EndLine();
  line_open_ = false;
  after_cr_ = false;
  column_ = 0;
}

std::size_t ExpandTabsInLine(const ByteKinds& kinds, std::string_view line, int tab,
                             std::string& out) {
  const std::size_t stop = static_cast<std::size_t>(std::max(tab, 1));
  // Worst case every byte is a tab: make room once and write through a pointer.
  // The scratch only grows, so resizing it costs nothing after the first long
  // lines.
  const std::size_t worst = line.size() * stop;
  if (out.size() < worst) out.resize(worst);
  char* const begin = out.data();
  char* w = begin;
  std::size_t column = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  if (kinds.cells_are_bytes()) {
    // Columns are output bytes here; copy from tab to tab, skipping a tab that
    // is the second byte of a pair.
    while (p < end) {
      const char* tab_at = static_cast<const char*>(std::memchr(p, '\t', end - p));
      if (tab_at == nullptr) tab_at = end;
      const char* q = p;
      while (q < tab_at) q += kinds.Step(static_cast<unsigned char>(*q));
      if (q > end) q = end;  // a lone lead byte at the very end
      std::memcpy(w, p, static_cast<std::size_t>(q - p));
      w += q - p;
      p = q;
      if (p == tab_at && p < end) {
        const std::size_t n = stop - static_cast<std::size_t>(w - begin) % stop;
        std::memset(w, ' ', n);
        w += n;
        ++p;
      }
    }
    return static_cast<std::size_t>(w - begin);
  }
  while (p < end) {
    const ByteKinds::Kind kind = kinds[static_cast<unsigned char>(*p)];
    if (kind == ByteKinds::kPlain) {
      *w++ = *p++;
      ++column;
    } else if (kind == ByteKinds::kTab) {
      const std::size_t n = stop - column % stop;
      std::memset(w, ' ', n);
      w += n;
      column += n;
      ++p;
    } else if (kind == ByteKinds::kPair && p + 1 < end) {
      w[0] = p[0];
      w[1] = p[1];
      w += 2;
      p += 2;
      column += 2;
    } else {
      int cells = 1;
      const std::size_t len =
          kinds.CharLength(line, static_cast<std::size_t>(p - line.data()), cells);
      std::memcpy(w, p, len);
      w += len;
      column += static_cast<std::size_t>(cells);
      p += len;
    }
  }
  return static_cast<std::size_t>(w - begin);
}

}  // namespace folvet
