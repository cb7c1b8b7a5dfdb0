/*
 * Turns a logical font into the family, pixel size, weight and stretch that an engine is asked
 * for. The family is settled first, then the size, then the stretch, because measure is handed the
 * request as filled in so far and its answer depends on those fields. No state is kept between
 * calls.
 */
#include "platform/font_request.h"

#include <algorithm>
#include <cmath>

#include "platform/strings.h"

namespace platform {
std::string InstalledFamily(const std::string& face, std::uint8_t pitch_and_family) {
  static const struct {
    const char* stored;
    const char* installed;
  } kTable[] = {
      {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
      {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
  };
  const std::string name = Trim(face, kSpaces);
  for (const auto& entry : kTable) {
    if (EqualNoCase(name, entry.stored)) return entry.installed;
  }
  if (!name.empty()) return name;
  // The low two bits hold the pitch and the high four the family, so 0x31 passes both tests and
  // 0x00 neither.
  const bool fixed_pitch = (pitch_and_family & 0x03) == 1;  // FIXED_PITCH
  const bool modern = (pitch_and_family & 0xF0) == 0x30;    // FF_MODERN
  return fixed_pitch || modern ? "IPAGothic" : "IPAPGothic";
}

FontRequest MakeFontRequest(const LogFont& font, const Mapping& mapping,
                            const MeasureFont& measure) {
  FontRequest r;
  r.family = InstalledFamily(font.lfFaceName, font.lfPitchAndFamily);
  if (font.lfWeight > 0) r.weight = std::clamp<std::int32_t>(font.lfWeight, 1, 1000);
  r.italic = font.lfItalic != 0;
  r.underline = font.lfUnderline != 0;
  r.strike_out = font.lfStrikeOut != 0;

  double pixels;
  if (font.lfHeight == 0) {
    pixels = 12.0 * mapping.dpi_y / 72.0;
  } else {
    pixels = mapping.LengthToDeviceY(std::fabs(static_cast<double>(font.lfHeight)));
  }
  // Clamping before lround keeps a huge height within the range of int.
  pixels = std::clamp(pixels, 1.0, static_cast<double>(kMaxFontPixels));
  r.pixel_size = std::max(1, static_cast<int>(std::lround(pixels)));
  if (font.lfHeight > 0) {
    // A cell height: shrink the character height by the font's own leading.
    const double height = measure(r).height;
    if (height > 0) {
      // If 40 pixels are wanted and the font measures 50 at that size, 40 * 40 / 50 gives 32,
      // whose height is about 40.
      r.pixel_size = std::max(1, static_cast<int>(std::lround(pixels * pixels / height)));
    }
  }
  if (font.lfWidth != 0) {
    const double average = measure(r).average_char_width;
    const double wanted = mapping.LengthToDeviceX(std::fabs(static_cast<double>(font.lfWidth)));
    if (average > 0) {
      // A wanted width of 6 against an average of 8 gives 75 percent.
      r.stretch = std::clamp(static_cast<int>(std::lround(100.0 * wanted / average)), 1, 4000);
    }
  }
  return r;
}

}  // namespace platform
