// What a LogFont asks of a font engine: the installed family for the stored face name,
// the size in device pixels for the mapping (character height, cell height through the
// engine's own height, the 12-point default, the clamp) and the stretch that makes the
// average character as wide as lfWidth asks.
#include "platform/font_request.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// An engine whose fonts are 1.25 em tall and whose average character is half an em wide.
RequestMetrics Measure(const FontRequest& r) {
  return {r.pixel_size * 1.25, r.pixel_size * 0.5};
}

TEST(FontRequest, SizesFollowTheMappingAndTheEnginesMeasurements) {
  const Mapping lometric_1200{MapMode::kLoMetric, 1200, 1200, Point{}};
  const Mapping text{MapMode::kText, 96, 96, Point{}};
  const struct {
    std::int32_t height, width;
    Mapping mapping;
    int pixel_size, stretch;
  } cases[] = {
      {-35, 0, lometric_1200, 165, 0},  // 3.5 mm of character height at 1200 dpi
      {-42, 0, text, 42, 0},            // pixels as they are
      {50, 0, text, 40, 0},             // a cell of 50: the em is 50 * 50 / 62.5
      {0, 0, text, 16, 0},              // 12 points at 96 dpi
      {-100000, 0, text, kMaxFontPixels, 0},
      {-1, 0, lometric_1200, 5, 0},
      {-42, 42, text, 42, 200},  // twice the average width of 21
      {-42, 1, text, 42, 5},
      {-20, -20, text, 20, 200},  // a negative width counts as its size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " x " + std::to_string(c.width));
    LogFont font;
    font.lfHeight = c.height;
    font.lfWidth = c.width;
    const FontRequest r = MakeFontRequest(font, c.mapping, Measure);
    EXPECT_EQ(r.pixel_size, c.pixel_size);
    EXPECT_EQ(r.stretch, c.stretch);
  }
}

TEST(FontRequest, StyleAndFaceComeFromTheLogFont) {
  LogFont font;
  font.lfFaceName = " ＭＳ Ｐ明朝 ";
  font.lfWeight = 5000;
  font.lfItalic = 1;
  font.lfUnderline = 1;
  const FontRequest r = MakeFontRequest(font, Mapping{}, Measure);
  EXPECT_EQ(r.family, "IPAPMincho");
  EXPECT_EQ(r.weight, 1000);
  EXPECT_TRUE(r.italic);
  EXPECT_TRUE(r.underline);
  EXPECT_FALSE(r.strike_out);
  font.lfWeight = 0;
  font.lfFaceName = "";
  font.lfPitchAndFamily = 0x31;
  EXPECT_EQ(MakeFontRequest(font, Mapping{}, Measure).weight, 0) << "the engine's default";
  EXPECT_EQ(MakeFontRequest(font, Mapping{}, Measure).family, "IPAGothic");
  EXPECT_EQ(InstalledFamily("ms pgothic"), "IPAPGothic");
  EXPECT_EQ(InstalledFamily("Liberation Serif"), "Liberation Serif");
}

}  // namespace
}  // namespace platform
