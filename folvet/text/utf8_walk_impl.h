// The quick UTF-8 walk, written once for any kind of vector lanes `L` (see utf8_walk.h).
// Each translation unit that includes this compiles it for one instruction set, so all
// of it has internal linkage: no copy compiled for wider registers can stand in for
// another at link time. Include the standard headers it needs before any target pragma.
//
// `L` gives the lanes: kWidth bytes per block (0: no vector walk, bytes one by one), a
// vector type V and Load, Store, StoreAligned (on a kWidth bound), Set1, Zero, Eq, Lt and
// Gt (as signed bytes), And, Or, AndNot(a, b) = ~a & b, Add, Sub, Mask (the high bit of
// each lane) and RunningSums (lane i: the sum of lanes 0..i).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "folvet/text/utf8_walk.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace folvet {
namespace {

// The low `n` bits set, for n up to 32.
inline std::uint32_t LowBits(unsigned n) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
}

// Bytes loaded as one number, first byte lowest, on any machine.
inline std::uint32_t LittleEndian(std::uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_bswap32(v);
#else
  return v;
#endif
}

// Lanes whose byte lies in lo..hi (as unsigned bytes).
template <class L>
typename L::V InRange(typename L::V v, int lo, int hi) {
  return L::Lt(L::Sub(v, L::Set1(lo + 128)), L::Set1(hi - lo + 1 - 128));
}
template <class L>
typename L::V Is(typename L::V v, int byte) {
  return L::Eq(v, L::Set1(byte));
}
// Lanes holding a space or a visible ASCII character.
template <class L>
typename L::V PrintableAscii(typename L::V v) {
  return L::AndNot(Is<L>(v, 0x7F), L::Gt(v, L::Set1(0x1F)));
}

// The cells of the characters of the ranges most text uses, told apart in all lanes at
// once without the table: `cells` at a character's first byte, `known` set there.
template <class L>
struct KnownCells {
  typename L::V cells;
  typename L::V known;
};
// b0 holds the bytes; b1 and b2 the bytes one and two places further on. Well-formed
// sequences are assumed (the walk checks the structure by itself).
template <class L>
inline __attribute__((always_inline)) KnownCells<L> KnownCellsAt(typename L::V b0, typename L::V b1,
                                                                 typename L::V b2) {
  using V = typename L::V;
  // Japanese punctuation, hiragana and katakana, U+3000-30FF: 2 cells, but for the marks
  // of no cells U+302A-302D and U+3099-309A and the narrow U+303F, U+3040, U+3097-3098.
  const V kana_odd =
      L::Or(L::Or(L::And(Is<L>(b1, 0x80), L::Or(InRange<L>(b2, 0xAA, 0xAD), Is<L>(b2, 0xBF))),
                  L::And(Is<L>(b1, 0x81), Is<L>(b2, 0x80))),
            L::And(Is<L>(b1, 0x82), InRange<L>(b2, 0x97, 0x9A)));
  const V kana = L::AndNot(kana_odd, L::And(Is<L>(b0, 0xE3), InRange<L>(b1, 0x80, 0x83)));
  // CJK ideographs U+4000-9FFF: 2 cells.
  const V ideographs = InRange<L>(b0, 0xE4, 0xE9);
  // Full-width forms U+FF01-FF60 (2 cells) and half-width forms U+FF61-FFDF (1 cell).
  // As signed bytes, continuation bytes keep their order.
  const V ef = Is<L>(b0, 0xEF);
  const V bd = Is<L>(b1, 0xBD);
  const V below_a1 = L::Lt(b2, L::Set1(0xA1));
  const V full =
      L::And(ef, L::Or(L::And(Is<L>(b1, 0xBC), L::Gt(b2, L::Set1(0x80))), L::And(bd, below_a1)));
  const V half = L::And(ef, L::Or(L::Or(L::AndNot(below_a1, bd), Is<L>(b1, 0xBE)),
                                  L::And(Is<L>(b1, 0xBF), L::Lt(b2, L::Set1(0xA0)))));
  // Latin, Greek and Cyrillic letters U+0080-02FF and U+0380-047F: 1 cell.
  const V letters = L::Or(InRange<L>(b0, 0xC2, 0xCB), InRange<L>(b0, 0xCE, 0xD1));
  const V wide = L::Or(L::Or(kana, ideographs), full);
  const V narrow = L::Or(half, letters);
  return {L::Or(L::And(wide, L::Set1(2)), L::And(narrow, L::Set1(1))), L::Or(wide, narrow)};
}

// The known cells of the character at the start of `first_bytes`, or -1.
template <class L>
int KnownCellsOf(const unsigned char first_bytes[3]) {
  if constexpr (L::kWidth == 0) {
    (void)first_bytes;
    return -1;
  } else {
    alignas(32) unsigned char block[2 * L::kWidth] = {};
    std::memcpy(block, first_bytes, 3);
    const KnownCells<L> k = KnownCellsAt<L>(L::Load(block), L::Load(block + 1), L::Load(block + 2));
    if ((L::Mask(k.known) & 1u) == 0) return -1;
    alignas(32) unsigned char cells[L::kWidth];
    L::StoreAligned(cells, k.cells);
    return cells[0];
  }
}

// One walk over the line in blocks of kWidth bytes: each block is stored as it is (again
// behind each tab, shifted by the tab's spaces); its characters' cells are found in all
// lanes at once (the table answers for characters outside the common ranges) and summed
// up lane by lane, so that a stretch between tabs is measured with two reads and the
// characters that start display lines are found by comparing the sums. The structure
// (each first byte followed by exactly its continuation bytes) is checked with masks.
// The cuts are kept aside; the caller makes the display lines only when the whole line
// turned out to hold nothing but well-formed one- to three-byte characters and tabs.
template <class L>
bool QuickWalk(Utf8Walk& w) {
  constexpr unsigned kWidth = L::kWidth;
  const char* const s = w.line;
  const unsigned char* const u = reinterpret_cast<const unsigned char*>(s);
  std::size_t len = w.len;
  const bool find_end = len == Utf8Walk::kFindEnd;
  const std::size_t readable = w.readable;
  char* const out = w.out;
  const std::size_t cpl = w.cpl;
  const std::uint64_t tab = w.tab;
  const std::uint8_t* const to_stop = w.to_stop;
  const std::uint16_t* const row_of_pair = w.row_of_pair;
  const std::uint8_t* const rows = w.rows;
  std::uint32_t* const cuts = w.cuts;
  // The table's answer for a character starting with b0, b1, b2.
  const auto answer = [row_of_pair, rows](unsigned b0, unsigned b1, unsigned b2) {
    return static_cast<unsigned>(rows[std::size_t{row_of_pair[b0 | b1 << 8]} << 8 | b2]);
  };
  // Reads four bytes at once (three are used): only where four are readable.
  const auto info_at = [answer](const unsigned char* c) {
    std::uint32_t four;
    std::memcpy(&four, c, 4);
    four = LittleEndian(four);
    return answer(four & 0xFFu, (four >> 8) & 0xFFu, (four >> 16) & 0xFFu);
  };
  const auto spaces_to_stop = [to_stop, tab](std::uint64_t column) -> std::size_t {
    return column < Utf8Walk::kStopTable ? to_stop[column]
                                         : static_cast<std::size_t>(tab - column % tab);
  };
  std::size_t ncuts = 0;
  std::size_t line_start = 0;  // output offset where the display line being filled starts
  std::size_t cells = 0;       // cells of that display line
  std::uint64_t done = 0;      // cells of the display lines before it, for tab stops
  std::uint64_t refused = 0;   // not 0: a byte the quick walk cannot take
  std::size_t claimed = 0;     // bytes of the line its characters and tabs account for
  std::size_t shift = 0;       // output offset of s[p] less p: the tabs' extra spaces so far

  const auto cut_at = [&](std::size_t at) {
    cuts[ncuts++] = static_cast<std::uint32_t>(at - line_start);
    line_start = at;
    done += cells;
    cells = 0;
  };
  // A character of `width` cells at output offset `at`: a cut before it when it does not
  // fit (one of no cells stays with the character before it).
  const auto place = [&](std::size_t at, std::size_t width) {
    if (cells + width > cpl && width > 0 && at > line_start) cut_at(at);
    cells += width;
  };
  // The tab at s[q]: its spaces written at its output offset, cut where lines fill up.
  const auto put_tab = [&](std::size_t q) {
    std::size_t spaces = spaces_to_stop(done + cells);
    std::size_t at = q + shift;
#ifdef __SSE2__
    if (spaces <= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_set1_epi8(' '));
    } else {
      std::memset(out + at, ' ', spaces);
    }
#else
    std::memset(out + at, ' ', spaces);
#endif
    shift += spaces - 1;
    ++claimed;
    if (cells + spaces <= cpl) {
      cells += spaces;
      return;
    }
    while (spaces > 0) {
      if (cells >= cpl && at > line_start) cut_at(at);
      const std::size_t take = std::min(spaces, cpl - std::min(cells, cpl));
      cells += take;
      at += take;
      spaces -= take;
    }
  };

  std::size_t p = 0;
  if constexpr (kWidth > 0) {
    using V = typename L::V;
    // before[x]: cells of the block's characters in front of its byte x. The running sums
    // are stored on a bound of their size: single bytes read back soon after are then
    // taken straight from the store (misaligned, the reads waited for it to reach the
    // cache).
    alignas(32) std::uint8_t sums[2 * kWidth] = {};
    const std::uint8_t* const before = sums + kWidth - 1;
    std::uint64_t carry = 0;  // continuation bytes the last block's characters expect
    // Blocks need kWidth readable bytes after them: the store behind a tab near a block's
    // end, and the two bytes after a character that starts at its end (what they hold
    // past the line only makes the line refused).
    for (; p < len && p + 2 * kWidth <= readable; p += kWidth) {
      const V v = L::Load(s + p);
      if (find_end) {
        if (p + shift > Utf8Walk::kFindEndRoom) return false;
        const std::uint32_t ends = L::Mask(L::Or(Is<L>(v, '\n'), Is<L>(v, '\r')));
        if (ends != 0) len = p + static_cast<unsigned>(__builtin_ctz(ends));
      }
      const unsigned end = len - p >= kWidth ? kWidth : static_cast<unsigned>(len - p);
      const std::uint32_t in_line = LowBits(end);
      L::Store(out + p + shift, v);
      const std::uint32_t high = L::Mask(v);
      // 0x80-0xBF lie below 0xC0 as signed bytes; ASCII and first bytes do not.
      const std::uint32_t cont = L::Mask(L::Lt(v, L::Set1(0xC0)));
      std::uint32_t tabs = L::Mask(Is<L>(v, '\t')) & in_line;
      const V printable = PrintableAscii<L>(v);
      // Controls and DEL make the line refused.
      refused |= ~L::Mask(printable) & ~high & ~tabs & in_line;
      V cells_at = L::And(printable, L::Set1(1));
      if (high != 0) {
        // Every first byte must be followed by exactly its continuation bytes.
        const std::uint32_t leads = high & ~cont & in_line;
        const std::uint32_t three = L::Mask(InRange<L>(v, 0xE0, 0xEF)) & in_line;
        const std::uint64_t expected =
            std::uint64_t{leads} << 1 | std::uint64_t{three} << 2 | carry;
        refused |= (cont ^ expected) & in_line;
        carry = expected >> kWidth;
        if (end < kWidth) refused |= expected & ~std::uint64_t{in_line};
        const KnownCells<L> known = KnownCellsAt<L>(v, L::Load(s + p + 1), L::Load(s + p + 2));
        cells_at = L::Or(cells_at, known.cells);
        std::uint32_t unknown = leads & ~L::Mask(known.known);
        if (unknown != 0) {
          // Characters outside the common ranges: the table answers, one by one.
          alignas(32) std::uint8_t lanes[kWidth];
          L::StoreAligned(lanes, cells_at);
          for (; unknown != 0; unknown &= unknown - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(unknown));
            const unsigned info = info_at(u + p + bit);
            refused |= info & Utf8CharInfo::kRefused;
            lanes[bit] = static_cast<std::uint8_t>(info & Utf8CharInfo::kCells);
          }
          cells_at = L::Load(lanes);
        }
      } else {
        refused |= carry;
        carry = 0;
      }
      const V through = L::RunningSums(cells_at);  // cells of bytes 0..x
      L::StoreAligned(sums + kWidth, through);
      unsigned from = 0;  // first byte of the stretch up to the next tab
      for (;;) {
        const unsigned to = tabs != 0 ? static_cast<unsigned>(__builtin_ctz(tabs)) : end;
        const std::size_t stretch_cells = before[to] - before[from];
        if (cells + stretch_cells <= cpl) {
          cells += stretch_cells;
        } else {
          // The display line fills up in this stretch: each character of cells that does
          // not fit any more starts the next one.
          const std::uint32_t weighted = L::Mask(L::Gt(cells_at, L::Zero()));
          std::uint32_t pending = weighted & LowBits(to) & ~LowBits(from);
          unsigned base = from;      // cells are counted again from this byte
          std::size_t have = cells;  // cells of the display line in front of byte `base`
          for (;;) {
            // A byte overflows when the cells through it pass `limit`.
            const std::size_t room = cpl - std::min(have, cpl) + before[base];
            const int limit = have > cpl ? -1 : static_cast<int>(std::min<std::size_t>(room, 127));
            const std::uint32_t over = L::Mask(L::Gt(through, L::Set1(limit))) & pending;
            if (over == 0) break;
            const unsigned q = static_cast<unsigned>(__builtin_ctz(over));
            have += before[q] - before[base];
            const std::size_t at = p + q + shift;
            if (at > line_start) {
              cells = have;
              cut_at(at);
              have = 0;
            }
            have += before[q + 1] - before[q];
            base = q + 1;
            pending &= ~LowBits(q + 1);
          }
          cells = have + before[to] - before[base];
        }
        if (tabs == 0) break;
        const std::size_t q = p + to;
        put_tab(q);
        // What follows the tab in this block moves by the tab's extra spaces.
        L::Store(out + q + 1 + shift, L::Load(s + q + 1));
        tabs &= tabs - 1;
        from = to + 1;
      }
    }
    if (p >= len) {
      refused |= carry;  // a character running past the line's end
      claimed = len;
    } else {
      // The last block's last character continues into the bytes taken one by one below.
      claimed = p;
      for (std::size_t k = 0; k < 2 && ((carry >> k) & 1u) != 0; ++k) {
        if (p + k >= len || (u[p + k] & 0xC0u) != 0x80u) refused = 1;
        ++claimed;
      }
    }
  }
  if (len == Utf8Walk::kFindEnd) return false;  // no end in the blocks that could be read
  // The last bytes, where whole blocks would read past what is there.
  if (p < len) std::memcpy(out + p + shift, s + p, len - p);
  for (; p < len; ++p) {
    if (s[p] == '\t') {
      put_tab(p);
      // The bytes after the tab move by its extra spaces.
      std::memcpy(out + p + 1 + shift, s + p + 1, len - p - 1);
      continue;
    }
    if ((u[p] & 0xC0u) == 0x80u) continue;
    const unsigned b1 = p + 1 < len ? u[p + 1] : 0u;
    const unsigned b2 = p + 2 < len ? u[p + 2] : 0u;
    const unsigned info = answer(u[p], b1, b2);
    refused |= info & Utf8CharInfo::kRefused;
    claimed += (info >> Utf8CharInfo::kLengthShift) & 3u;
    place(p + shift, info & Utf8CharInfo::kCells);
  }
  // Every byte belongs to exactly one character or tab: no stray continuation byte, no
  // character running into a tab or past the line's end.
  if (refused != 0 || claimed != len) return false;
  w.len = len;
  w.ncuts = ncuts;
  w.last = len + shift - line_start;
  return true;
}

}  // namespace
}  // namespace folvet
