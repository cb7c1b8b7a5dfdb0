// The text form of one registry root: a REGEDIT4 file, UTF-8.
//
// We write: "REGEDIT4", a blank line, then one section per key (parents first, keys in
// enumeration order, empty keys included), each followed by a blank line:
//   [HKEY_CURRENT_USER\Software\By Oskavi]
//   @="default value"
//   "Text"="with \\ and \" escaped"
//   "Number"=dword:0000000c
//   "Bytes"=hex:01,02,03      (long data wrapped after a comma with "\" at line end)
// A REG_SZ holding a control character (a line break above all), a NUL or bytes that are
// not UTF-8 is written as hex(1): its bytes and a terminating 00, which round-trips exactly
// and still imports into Windows as a string. Value names have no such binary form, so in
// names a line feed is written "\n" and a carriage return "\r".
//
// We read that and hand-written files: CRLF or LF, ";" comments, blank lines, indentation,
// "Windows Registry Editor Version 5.00" as header, hex continuation lines, hex(n): types
// (1 and 2 as text, 4 as a number, others as binary), deep key paths with implicit parents,
// "[-key]" and "=-" deletions.
#pragma once

#include <string>

#include "platform/registry.h"
#include "platform/registry_tree.h"

namespace platform {

// Fills `tree` (cleared first) from `text`, a file of `root`. On failure returns false,
// says why in `error` ("line 7: unterminated string") and leaves `tree` empty.
bool ParseRegedit4(const std::string& text, RegRoot root, RegTree* tree, std::string* error);

std::string FormatRegedit4(const RegTree& tree, RegRoot root);

}  // namespace platform
