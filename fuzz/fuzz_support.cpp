/*
 * Checks UTF-8 by stepping over whole characters, failing on a non-ASCII byte whose reported
 * length is one.
 */
#include "fuzz_support.h"

#include "platform/codepage.h"

namespace fuzz {

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = platform::Utf8CharLength(s, i);
    if (len == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    i += len;
  }
  return true;
}

}  // namespace fuzz
