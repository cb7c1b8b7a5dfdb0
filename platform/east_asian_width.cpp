#include "platform/east_asian_width.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Almost every character of a document lies in the Basic Multilingual Plane, and a
// document asks once per character: two bits per code point (16 KB) answer without a
// search.
class BmpWidths {
 public:
  BmpWidths() {
    for (char32_t cp = 0; cp < 0x10000; ++cp) Set(cp, SearchRanges(cp));
  }
  int Get(char32_t cp) const { return (bits_[cp >> 2] >> ((cp & 3) * 2)) & 3; }

 private:
  void Set(char32_t cp, int cells) {
    bits_[cp >> 2] = static_cast<std::uint8_t>(bits_[cp >> 2] | (cells << ((cp & 3) * 2)));
  }
  std::array<std::uint8_t, 0x10000 / 4> bits_{};
};

}  // namespace

int EastAsianCellWidth(char32_t code_point) {
  static const BmpWidths bmp;  // thread-safe lazy construction
  if (code_point < 0x10000) return bmp.Get(code_point);
  if (code_point > 0x10FFFF) return 1;
  return SearchRanges(code_point);
}

}  // namespace platform
