// The font description the programs store and pass around (the fields of a
// Windows LOGFONT that they use). Turning it into a real font is the drawing
// layer's job; face names of the original system map to installed fonts there.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct LogFont {
  std::int32_t lfHeight = 0;  // negative: character height in points (as the font dialog gives)
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;  // 0 = default, 400 = normal, 700 = bold
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;  // 128 = Shift-JIS
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;  // UTF-8, at most 31 bytes

  bool operator==(const LogFont& o) const {
    return lfHeight == o.lfHeight && lfWidth == o.lfWidth && lfEscapement == o.lfEscapement &&
           lfOrientation == o.lfOrientation && lfWeight == o.lfWeight && lfItalic == o.lfItalic &&
           lfUnderline == o.lfUnderline && lfStrikeOut == o.lfStrikeOut &&
           lfCharSet == o.lfCharSet && lfOutPrecision == o.lfOutPrecision &&
           lfClipPrecision == o.lfClipPrecision && lfQuality == o.lfQuality &&
           lfPitchAndFamily == o.lfPitchAndFamily && lfFaceName == o.lfFaceName;
  }
  bool operator!=(const LogFont& o) const { return !(*this == o); }
};

}  // namespace platform
