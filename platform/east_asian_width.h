// Cells a Unicode character takes in the fixed cell layout of UTF-8 documents: 2 for
// East Asian Wide and Fullwidth, 0 for combining marks and zero-width characters, 1 for
// every other. The table is data generated from the system's character map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// 0, 1 or 2. Code points beyond U+10FFFF and surrogates take 1 cell.
int EastAsianCellWidth(char32_t code_point);

// The cells of every Basic Multilingual Plane character, two bits each (16 KB), for
// callers that look up one character after another: Get is an inline table read.
class BmpWidthTable {
 public:
  BmpWidthTable();
  int Get(char32_t code_point) const {  // code_point < 0x10000
    return (bits_[code_point >> 2] >> ((code_point & 3) * 2)) & 3;
  }

 private:
  std::array<std::uint8_t, 0x10000 / 4> bits_{};
};
// Built on first use; process-wide and read-only afterwards.
const BmpWidthTable& BmpWidths();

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
