// Reading numbers out of stored text the way the C library's decimal conversions do,
// so hand-edited or damaged registry values give the same numbers they always gave
// ("12abc" is 12, letters are 0) instead of failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folvet {

// strtol-like decimal conversion: leading white space and one sign are accepted,
// reading stops at the first non-digit, text without digits gives 0. Values beyond
// the int range are clamped to it.
int ParseCInt(std::string_view text);

// One "%d" conversion of a scanf-like reader at text[*pos]: skips white space, takes an
// optional sign and at least one digit. On success stores the value (clamped to the
// 64-bit range) and moves *pos past it; otherwise returns false and leaves *pos alone.
bool ScanCInt(std::string_view text, std::size_t* pos, std::int64_t* value);

// Clamps a scanned value into the int range.
int ClampToInt(std::int64_t value);

}  // namespace folvet
