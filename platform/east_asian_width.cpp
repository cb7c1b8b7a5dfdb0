#include "platform/east_asian_width.h"

#include <algorithm>

namespace platform {

namespace {

using east_asian_width_detail::kWidthRangeCount;
using east_asian_width_detail::kWidthRanges;
using east_asian_width_detail::WidthRange;

int SearchRanges(char32_t cp) {
  const WidthRange* end = kWidthRanges + kWidthRangeCount;
  const WidthRange* r = std::upper_bound(
      kWidthRanges, end, cp, [](char32_t c, const WidthRange& range) { return c < range.first; });
  if (r == kWidthRanges) return 1;
  --r;
  return cp <= r->last ? r->cells : 1;
}

}  // namespace

// Almost every character of a document lies in the Basic Multilingual Plane, and a
// document asks once per character: the table answers there without a search.
// Filled from the ranges (every other character takes 1 cell), not by a search per
// character: it is built at the start of every program that reads UTF-8.
BmpWidthTable::BmpWidthTable() {
  bits_.fill(0x55);  // 1 cell in each of the four two-bit fields
  for (std::size_t i = 0; i < kWidthRangeCount && kWidthRanges[i].first < 0x10000; ++i) {
    const char32_t last = std::min<char32_t>(kWidthRanges[i].last, 0xFFFF);
    for (char32_t cp = kWidthRanges[i].first; cp <= last; ++cp) {
      const unsigned shift = (cp & 3) * 2;
      bits_[cp >> 2] = static_cast<std::uint8_t>((bits_[cp >> 2] & ~(3u << shift)) |
                                                 (kWidthRanges[i].cells << shift));
    }
  }
}

const BmpWidthTable& BmpWidths() {
  static const BmpWidthTable table;  // thread-safe lazy construction
  return table;
}

int EastAsianCellWidth(char32_t code_point) {
  if (code_point < 0x10000) return BmpWidths().Get(code_point);
  if (code_point > 0x10FFFF) return 1;
  return SearchRanges(code_point);
}

}  // namespace platform
