/*
 * Scans decimal numbers from text without failing on overflow. ScanCInt does the reading in 64
 * bits and reports how far it got; ParseCInt runs it once from the start and narrows the result
 * with ClampToInt.
 */
#include "folvet/outputset/number_text.h"

#include <limits>

namespace folvet {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool ScanCInt(std::string_view text, std::size_t* pos, std::int64_t* value) {
  std::size_t p = *pos;
  while (p < text.size() && IsCSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  if (p >= text.size() || !IsDigit(text[p])) return false;
  // Accumulate as a negative number so the most negative value fits, and saturate.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t acc = 0;
  bool saturated = false;
  for (; p < text.size() && IsDigit(text[p]); ++p) {
    const int digit = text[p] - '0';
    // The remaining digits are still consumed, so *pos ends after the whole number.
    if (saturated) continue;
    // Tests before multiplying, because signed overflow is undefined. With acc at
    // -922337203685477580, a digit 8 still fits and gives exactly kMin, while 9 saturates.
    if (acc < (kMin + digit) / 10) {
      saturated = true;
      acc = kMin;
      continue;
    }
    acc = acc * 10 - digit;
  }
  // Negating kMin would overflow, so the positive side takes the largest value instead.
  if (negative) {
    *value = acc;
  } else {
    *value = acc == kMin ? std::numeric_limits<std::int64_t>::max() : -acc;
  }
  *pos = p;
  return true;
}

int ClampToInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

int ParseCInt(std::string_view text) {
  std::size_t pos = 0;
  std::int64_t value = 0;
  if (!ScanCInt(text, &pos, &value)) return 0;
  return ClampToInt(value);
}

}  // namespace folvet
