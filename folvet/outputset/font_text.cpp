/*
 * Writes a print font as one comma-separated line and reads it back field by field. Both
 * directions depend on the same field order, so a change to one needs the same change in the
 * other. Reading uses one shared position that ScanCInt moves past each number and the loop moves
 * past each comma.
 */
#include "folvet/outputset/font_text.h"

#include <cstdint>

#include "folvet/outputset/number_text.h"
#include "platform/codepage.h"

namespace folvet {

std::string FontToText(const platform::LogFont& f) {
  std::string text;
  for (int n :
       {static_cast<int>(f.lfHeight), static_cast<int>(f.lfWeight), static_cast<int>(f.lfUnderline),
        static_cast<int>(f.lfStrikeOut), static_cast<int>(f.lfCharSet),
        static_cast<int>(f.lfOutPrecision), static_cast<int>(f.lfClipPrecision),
        static_cast<int>(f.lfQuality), static_cast<int>(f.lfPitchAndFamily)}) {
    text += std::to_string(n);
    text += ',';
  }
  text += f.lfFaceName;
  return text;
}

platform::LogFont FontFromText(std::string_view text) {
  platform::LogFont font;
  std::int32_t* const wide[] = {&font.lfHeight, &font.lfWeight};
  std::uint8_t* const narrow[] = {&font.lfUnderline,     &font.lfStrikeOut,     &font.lfCharSet,
                                  &font.lfOutPrecision,  &font.lfClipPrecision, &font.lfQuality,
                                  &font.lfPitchAndFamily};
  std::size_t pos = 0;
  for (int field = 0; field < 9; ++field) {
    std::int64_t value = 0;
    // "-11,400,x" gives height -11 and weight 400, then returns here with the later fields
    // untouched.
    if (!ScanCInt(text, &pos, &value)) return font;
    // The first two numbers are clamped to int; the others wrap, so 300 is stored as 44 and -1 as
    // 255.
    if (field < 2) {
      *wide[field] = ClampToInt(value);
    } else {
      *narrow[field - 2] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFF);
    }
    // The separator must follow at once, as a literal in a scanf format.
    if (pos >= text.size() || text[pos] != ',') return font;
    ++pos;
  }
  // A text ending right after the ninth comma has pos equal to its size, which substr accepts and
  // answers with an empty face.
  const std::size_t end = text.find(',', pos);
  const std::string_view face =
      text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  font.lfFaceName = platform::CutUtf8(face, kMaxFaceNameBytes);
  return font;
}

platform::LogFont FallbackFont() {
  platform::LogFont font;
  font.lfHeight = -12;
  font.lfCharSet = 128;
  font.lfOutPrecision = 5;
  font.lfFaceName = "ＭＳ 明朝";
  return font;
}

}  // namespace folvet
