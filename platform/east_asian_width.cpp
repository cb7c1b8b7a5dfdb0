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
BmpWidthTable::BmpWidthTable() {
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    bits_[cp >> 2] =
        static_cast<std::uint8_t>(bits_[cp >> 2] | (SearchRanges(cp) << ((cp & 3) * 2)));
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
