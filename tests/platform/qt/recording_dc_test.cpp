// The recording device context (pure, no Qt) and the mapping both contexts share,
// plus the Qt context on a printer, whose resolution sets the size of 0.1 mm.
#include "platform/recording_dc.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "gui_app.h"
#include "platform/qt/painter_dc.h"

namespace platform {
namespace {

// Checks rectangle arithmetic, then drives a RecordingDc the way drawing code would and reads the
// recorded calls back through CallsOf, filtered by kind. Map mode, font and colour are set before
// the drawing call, because a recorded call carries the state in force when it was made. The last
// test sets up a PainterDc on a PDF printer and compares its mapping with the printer's own
// resolution and page layout.
TEST(RectTest, NormalizeAndIntersect) {
  EXPECT_EQ((Rect{10, -5, 0, -50}.Normalized()), (Rect{0, -50, 10, -5}));
  EXPECT_EQ(Rect::Intersect(Rect{0, 0, 10, 10}, Rect{5, 5, 20, 20}), (Rect{5, 5, 10, 10}));
  EXPECT_TRUE(Rect::Intersect(Rect{0, 0, 10, 10}, Rect{10, 0, 20, 10}).IsEmpty());  // edges only
  EXPECT_TRUE((Rect{0, 5, 10, 5}.IsEmpty()));
}

TEST(RecordingDcTest, CalcRectMeasuresDownTheWayTheMappingRuns) {
  RecordingDc dc;
  // A fixed cell of 10 by 20 makes the sizes countable: "abc" is 30 wide, so right goes from 5 to
  // 35. With DT_SINGLELINE the line break counts as a character, so "ab\ncd" is 50 wide. The
  // Japanese text measures as 2 characters, not 6 bytes.
  dc.set_char_size(10, 20);
  struct Case {
    MapMode mode;
    Rect start;
    unsigned format;
    const char* text;
    Rect measured;
    // The returned height stays positive in kLoMetric too, although the bottom there moves down
    // from -7 to -27.
    int height;
  } cases[] = {
      {MapMode::kText, {5, 7, 5, 7}, DT_CALCRECT | DT_SINGLELINE, "abc", {5, 7, 35, 27}, 20},
      {MapMode::kText, {5, 7, 5, 7}, DT_CALCRECT, "abc\nlonger\nx", {5, 7, 65, 67}, 60},
      {MapMode::kText, {5, 7, 5, 7}, DT_CALCRECT | DT_SINGLELINE, "ab\ncd", {5, 7, 55, 27}, 20},
      {MapMode::kText, {5, 7, 5, 7}, DT_CALCRECT, "日本", {5, 7, 25, 27}, 20},
      {MapMode::kLoMetric,
       {5, -7, 5, -7},
       DT_CALCRECT | DT_SINGLELINE,
       "abc",
       {5, -7, 35, -27},
       20},
  };
  for (const Case& c : cases) {
    dc.SetMapMode(c.mode);
    Rect r = c.start;
    EXPECT_EQ(dc.DrawText(c.text, &r, c.format), c.height) << c.text;
    EXPECT_EQ(r, c.measured) << c.text;
  }
}

TEST(RecordingDcTest, RecordsTextWithItsFlagsFontAndColour) {
  RecordingDc dc;
  LogFont font;
  font.lfHeight = -42;
  font.lfFaceName = "ＭＳ ゴシック";
  dc.SelectFont(font);
  dc.SetTextColor(Rgb(1, 2, 3));
  Rect band{0, -50, 2000, -100};
  dc.DrawText("left", &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  dc.DrawText("right", &band, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  auto texts = dc.CallsOf(DcCall::Kind::kDrawText);
  ASSERT_EQ(texts.size(), 2u);
  // DT_VCENTER (4), DT_SINGLELINE (0x20) and DT_NOCLIP (0x100) add up to 0x124. DT_LEFT is 0 and
  // leaves no trace, while DT_RIGHT adds 2.
  EXPECT_EQ(texts[0].format, 0x124u);
  EXPECT_EQ(texts[1].format, 0x126u);
  EXPECT_EQ(texts[1].rect, band);  // drawing leaves the rectangle as it was
  EXPECT_EQ(texts[1].font, font);
  EXPECT_EQ(texts[1].color, Rgb(1, 2, 3));
}

TEST(RecordingDcTest, GlyphRunsRecordEveryCharactersCell) {
  RecordingDc dc;
  dc.DrawGlyphRun({{"a", Rect{0, 0, 25, -40}}, {"漢", Rect{25, 0, 75, -40}}});
  dc.DrawGlyphRun({{"b", Rect{0, -40, 25, -80}}});
  auto glyphs = dc.CallsOf(DcCall::Kind::kGlyph);
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[1].text, "漢");
  EXPECT_EQ(glyphs[1].rect, (Rect{25, 0, 75, -40}));
  // Runs are numbered from 0 by DrawGlyphRun call, so both glyphs of the first call share run 0.
  EXPECT_EQ(glyphs[1].run, 0);
  EXPECT_EQ(glyphs[2].run, 1);
  EXPECT_EQ(glyphs[2].format, DT_CENTER | DT_NOCLIP);
}

TEST(RecordingDcTest, MappingLinesAndStateChanges) {
  RecordingDc dc;
  dc.set_dpi(300, 300);
  dc.SetMapMode(MapMode::kLoMetric);
  // 254 units of 0.1 mm are one inch, hence 300 pixels at 300 dpi. The sign of y flips because
  // kLoMetric counts upwards and the device downwards.
  EXPECT_EQ(dc.LPtoDP(Point{254, -508}), (Point{300, 600}));
  EXPECT_EQ(dc.DPtoLP(Rect{0, 0, 300, 600}), (Rect{0, 0, 254, -508}));
  dc.set_clip_box(Rect{0, 0, 2000, -2870});
  EXPECT_EQ(dc.GetClipBox(), (Rect{0, 0, 2000, -2870}));

  // SetBkMode returns the mode it replaces, so the first call also shows that a new context starts
  // opaque.
  EXPECT_EQ(dc.SetBkMode(BkMode::kTransparent), BkMode::kOpaque);
  EXPECT_EQ(dc.SetBkMode(BkMode::kOpaque), BkMode::kTransparent);
  dc.MoveTo(Point{0, -102});
  dc.LineTo(Point{2000, -102});
  auto lines = dc.CallsOf(DcCall::Kind::kLineTo);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect, (Rect{0, -102, 2000, -102}));  // from the current position
}

TEST(PainterDcOnPrinterTest, TenthsOfAMillimetreFollowThePrintersResolution) {
  test_support::EnsureGuiApp();
  // Declared before the printer, so the folder outlives the printer that writes its PDF there.
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("out.pdf"));
  QPainter painter(&printer);
  ASSERT_TRUE(painter.isActive());
  {
    // The inner block destroys the context while the painter it was given is still active.
    PainterDc dc(&painter);
    dc.SetMapMode(MapMode::kLoMetric);
    const int dpi = printer.resolution();
    EXPECT_EQ(dc.mapping().dpi_x, dpi);
    EXPECT_EQ(dc.LPtoDP(Point{254, -254}), (Point{dpi, dpi}));
    Rect clip = dc.GetClipBox().Normalized();  // the printable area, in 0.1 mm
    EXPECT_EQ(clip.left, 0);
    // The origin is the top left corner with y going up, so the normalized box runs from minus its
    // height to 0.
    EXPECT_EQ(clip.top, -clip.Height());
    EXPECT_NEAR(clip.right, printer.pageLayout().paintRect(QPageLayout::Millimeter).width() * 10,
                2);
  }
  painter.end();
}

}  // namespace
}  // namespace platform
