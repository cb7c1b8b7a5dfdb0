// The stored text form of an output set's print font: nine numbers and the face name,
// "-11,400,0,0,128,3,2,1,17,<face>". Only these fields of the font are kept; width,
// escapement, orientation and italic are never stored and read back as 0.
#pragma once

#include <string>
#include <string_view>

#include "platform/logfont.h"

namespace folvet {

// Longest face name kept, in bytes (cut on a UTF-8 character boundary).
constexpr std::size_t kMaxFaceNameBytes = 31;

// lfHeight, lfWeight, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision,
// lfClipPrecision, lfQuality, lfPitchAndFamily, lfFaceName, comma separated.
std::string FontToText(const platform::LogFont& font);

// Reads the text the way a scanf of "%d,%d,%d,%d,%d,%d,%d,%d,%d,%[^,]" does, into a
// cleared font: reading stops at the first field that does not match and every field it
// did not reach stays 0. The one-byte fields keep the low eight bits of their numbers; the
// face runs up to the next comma and is cut to kMaxFaceNameBytes.
platform::LogFont FontFromText(std::string_view text);

// The font a set uses when it stores none: height -12, character set 128, output
// precision 5, face "ＭＳ 明朝".
platform::LogFont FallbackFont();

}  // namespace folvet
