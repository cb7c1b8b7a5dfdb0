// Small string helpers shared by the INI and registry readers and by setup.
// Case folding is ASCII only: the names compared here (keys, sections, keywords,
// folder variables) are ASCII, and bytes of Shift-JIS or UTF-8 characters must
// never be changed, whatever locale the program runs in.
// Pure functions; any thread may call them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with ASCII capitals made small.
std::string Lower(std::string text);

bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view tail);

// Blanks as the INI and .reg formats know them: space and tab.
inline constexpr std::string_view kBlanks = " \t";
// Blanks and line ends, for whole lines of a text file.
inline constexpr std::string_view kSpaces = " \t\r\n";

// `text` without leading and trailing characters from `blanks`.
std::string Trim(std::string_view text, std::string_view blanks = kBlanks);

}  // namespace platform
