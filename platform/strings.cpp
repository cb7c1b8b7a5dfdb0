/*
 * Folds, compares and trims text byte by byte; the case-blind tests rest on AsciiLower, and the
 * prefix test passes the cut-off head to EqualNoCase.
 */
#include "platform/strings.h"

namespace platform {

std::string Lower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  // The size test comes first because the subtraction would wrap for a tail longer than the text.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string Trim(std::string_view text, std::string_view blanks) {
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return std::string();
  const std::size_t end = text.find_last_not_of(blanks);
  // For "  ab " begin is 2 and end is 3, giving two characters.
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace platform
