// Cells a Unicode character takes in the fixed cell layout of UTF-8 documents: 2 for
// East Asian Wide and Fullwidth, 0 for combining marks and zero-width characters, 1 for
// every other. The table is data generated from the system's character map.
#pragma once

#include <cstddef>

namespace platform {

// 0, 1 or 2. Code points beyond U+10FFFF and surrogates take 1 cell.
int EastAsianCellWidth(char32_t code_point);

namespace east_asian_width_detail {
// Sorted, non-overlapping ranges of characters that do not take 1 cell.
struct WidthRange {
  char32_t first;
  char32_t last;
  unsigned char cells;
};
extern const WidthRange kWidthRanges[];
extern const std::size_t kWidthRangeCount;
}  // namespace east_asian_width_detail

}  // namespace platform
