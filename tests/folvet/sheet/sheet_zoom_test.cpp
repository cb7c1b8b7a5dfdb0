// Where the window puts a sheet on the desk at each zoom, the zoom steps, and the zoom's
// saved form.
#include "folvet/sheet/sheet_zoom.h"

#include <gtest/gtest.h>

namespace folvet {
namespace {

// An A4 printable area (200 x 287 mm) at 96 dpi: 756 x 1085 pixels at real size.
constexpr double kSheetW = 756;
constexpr double kSheetH = 1085;

TEST(SheetZoomTest, SheetIsCentredOnAWideDeskAndScrollsOnANarrowOne) {
  struct Case {
    const char* what;
    SheetZoom zoom;
    int client_w, client_h;
    DeskLayout want;
  };
  const Case cases[] = {
      {"real size, window wider and taller",
       SheetZoom::RealSize(),
       1000,
       1300,
       {1.0, 122, 107, 756, 1085, 1000, 1300}},
      {"real size, window narrower: margin, scrolls",
       SheetZoom::RealSize(),
       600,
       400,
       {1.0, kDeskMargin, kDeskMargin, 756, 1085, 756 + 2 * kDeskMargin, 1085 + 2 * kDeskMargin}},
      {"half size in a wide window",
       SheetZoom::Factor(0.5),
       1000,
       400,
       {0.5, 311, kDeskMargin, 378, 543, 1000, 543 + 2 * kDeskMargin}},
      {"fit width: the sheet fills the width between the margins",
       {ZoomMode::kFitWidth, 1.0},
       788,
       500,
       {1.0, kDeskMargin, kDeskMargin, 756, 1085, 788, 1085 + 2 * kDeskMargin}},
      {"fit sheet in a tall window: limited by the width, centred top to bottom",
       {ZoomMode::kFitSheet, 1.0},
       788,
       2000,
       {1.0, kDeskMargin, 457, 756, 1085, 788, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DeskLayout d = LayOutDesk(c.zoom, kSheetW, kSheetH, c.client_w, c.client_h);
    EXPECT_DOUBLE_EQ(d.scale, c.want.scale);
    EXPECT_EQ(d.paper_x, c.want.paper_x);
    EXPECT_EQ(d.paper_y, c.want.paper_y);
    EXPECT_EQ(d.paper_w, c.want.paper_w);
    EXPECT_EQ(d.paper_h, c.want.paper_h);
    EXPECT_EQ(d.content_w, c.want.content_w);
    EXPECT_EQ(d.content_h, c.want.content_h);
  }
}

TEST(SheetZoomTest, FitModesFollowTheWindowAndStayWithinTheLimits) {
  const SheetZoom width{ZoomMode::kFitWidth, 1.0};
  EXPECT_NEAR(LayOutDesk(width, kSheetW, kSheetH, 1544, 300).scale, 2.0, 1e-9);
  // No horizontal scrolling in fit width, at any window width.
  for (int w : {200, 640, 1920})
    EXPECT_EQ(LayOutDesk(width, kSheetW, kSheetH, w, 300).content_w, w) << w;
  // A window too small to show anything, and a sheet not measured yet, give usable numbers.
  EXPECT_DOUBLE_EQ(LayOutDesk(width, kSheetW, kSheetH, 10, 10).scale, SheetZoom::kMin);
  EXPECT_DOUBLE_EQ(LayOutDesk({ZoomMode::kFitSheet, 1.0}, 0, 0, 500, 500).scale, 1.0);
}

TEST(SheetZoomTest, StepsGoToTheNextStepFromWhatIsShown) {
  EXPECT_DOUBLE_EQ(SheetZoom::In(1.0).factor, 1.1);
  EXPECT_DOUBLE_EQ(SheetZoom::Out(1.0).factor, 0.9);
  // From a fit mode's odd scale to the next step, never the same one again.
  EXPECT_DOUBLE_EQ(SheetZoom::In(0.668).factor, 0.75);
  EXPECT_DOUBLE_EQ(SheetZoom::Out(0.668).factor, 0.5);
  EXPECT_DOUBLE_EQ(SheetZoom::In(0.8).factor, 0.9);
  // The ends hold.
  EXPECT_DOUBLE_EQ(SheetZoom::In(SheetZoom::kMax).factor, SheetZoom::kMax);
  EXPECT_DOUBLE_EQ(SheetZoom::Out(SheetZoom::kMin).factor, SheetZoom::kMin);
  EXPECT_EQ(SheetZoom::In(1.0).mode, ZoomMode::kFactor);
}

TEST(SheetZoomTest, SavedFormReadsBackAndDamageFallsBack) {
  for (const SheetZoom& z :
       {SheetZoom::RealSize(), SheetZoom::Factor(0.75), SheetZoom::Factor(2.5),
        SheetZoom{ZoomMode::kFitWidth, 1.0}, SheetZoom{ZoomMode::kFitSheet, 1.0}}) {
    const auto back = SheetZoom::Parse(z.ToString());
    ASSERT_TRUE(back.has_value()) << z.ToString();
    EXPECT_TRUE(*back == z) << z.ToString();
  }
  EXPECT_EQ(SheetZoom::RealSize().ToString(), "1");
  for (const char* bad : {"", "abc", "1.5x", "0", "-1", "100", "nan", "inf"})
    EXPECT_FALSE(SheetZoom::Parse(bad).has_value()) << bad;
}

}  // namespace
}  // namespace folvet
