/*
 * Draws through a PainterDc on small images and reads the pixels back; the last two tests check
 * font substitution and font heights without drawing. At the images' usual 254 dots per inch a
 * LoMetric unit is one pixel, so expected places are the logical ones with y negated. Map mode,
 * font, pen and colours are state of the dc and are set before the call that uses them. A dc
 * borrows its painter, so it is declared after the painter and goes first; most tests close both
 * in an inner block before they look at the image.
 */
#include "platform/qt/painter_dc.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>

#include "gui_app.h"
#include "platform/qt/image_loader.h"
#include "platform/qt/qt_font.h"

namespace platform {
namespace {

// 254 dots per inch: one tenth of a millimetre is exactly one pixel.
constexpr int kDotsPerMeter254 = 10000;

// The dc is handed only a painter, so the image itself must carry the resolution that turns tenths
// of a millimetre into pixels.
QImage WhiteImage(int w, int h, int dots_per_meter = kDotsPerMeter254) {
  QImage image(w, h, QImage::Format_RGB32);
  image.setDotsPerMeterX(dots_per_meter);
  image.setDotsPerMeterY(dots_per_meter);
  image.fill(Qt::white);
  return image;
}

// The match is exact: a faintly grey pixel at the edge of a smooth glyph counts as ink.
bool IsWhite(const QImage& image, int x, int y) {
  return image.pixel(x, y) == qRgb(255, 255, 255);
}

// The smallest box holding every non-white pixel; nullopt when there is none.
std::optional<QRect> InkBox(const QImage& image) {
  // A default QRect is null, and uniting it with a pixel gives just that pixel. The edges of the
  // result are inclusive: right() and bottom() name the last inked column and row.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!IsWhite(image, x, y)) box = box.united(QRect(x, y, 1, 1));
    }
  }
  if (box.isNull()) return std::nullopt;
  return box;
}

class PainterDcTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::EnsureGuiApp(); }
};

TEST_F(PainterDcTest, LoMetricRunsRightAndUpFromTheOriginAtTheDevicesResolution) {
  QImage image = WhiteImage(100, 100, 3780);  // 96 dpi
  QPainter painter(&image);
  PainterDc dc(&painter);
  dc.SetMapMode(MapMode::kLoMetric);
  // 254 tenths of a millimetre are one inch, so 96 pixels; y changes sign because LoMetric runs
  // up.
  EXPECT_EQ(dc.LPtoDP(Point{254, -254}), (Point{96, 96}));
  EXPECT_EQ(dc.DPtoLP(Point{96, 96}), (Point{254, -254}));
  dc.SetViewportOrg(Point{-10, -20});  // scrolled by 10 across and 20 down
  // The viewport origin is added after scaling: 96 - 10 = 86 and 96 - 20 = 76.
  EXPECT_EQ(dc.LPtoDP(Point{254, -254}), (Point{86, 76}));
  EXPECT_EQ(dc.DPtoLP(Rect{86, 76, 86, 76}), (Rect{254, -254, 254, -254}));
  dc.SetMapMode(MapMode::kText);
  // The viewport origin outlasts the change of map mode: 5 - 10 = -5 and 7 - 20 = -13.
  EXPECT_EQ(dc.LPtoDP(Point{5, 7}), (Point{-5, -13}));
}

TEST_F(PainterDcTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
  // Both rectangles name the same 20 x 20 device pixels. In LoMetric the bottom, -40, is less than
  // the top, -20, so a fill that expected top < bottom would paint nothing.
  struct Case {
    MapMode mode;
    Rect rect;
  } cases[] = {
      {MapMode::kText, Rect{10, 20, 30, 40}},
      {MapMode::kLoMetric, Rect{10, -20, 30, -40}},
  };
  for (const Case& c : cases) {
    QImage image = WhiteImage(50, 50);
    {
      QPainter painter(&image);
      PainterDc dc(&painter);
      dc.SetMapMode(c.mode);
      dc.FillRect(c.rect, Rgb(0, 0, 255));
    }
    // Columns 10 to 29 and rows 20 to 39 are inked; 30 and 40 are left out.
    EXPECT_EQ(InkBox(image), QRect(QPoint(10, 20), QPoint(29, 39)));
    EXPECT_EQ(image.pixel(10, 20), qRgb(0, 0, 255));
  }
}

TEST_F(PainterDcTest, ClipBoxIsTheDeviceOrThePaintersClipInLogicalUnits) {
  QImage image = WhiteImage(100, 50);
  QPainter painter(&image);
  {
    PainterDc dc(&painter);
    EXPECT_EQ(dc.GetClipBox(), (Rect{0, 0, 100, 50}));
    dc.SetMapMode(MapMode::kLoMetric);
    EXPECT_EQ(dc.GetClipBox(), (Rect{0, 0, 100, -50}));
  }
  painter.setClipRect(QRect(10, 10, 20, 20));
  // A second dc is made once the painter's clip is in place; the first, which saw the whole
  // device, is already gone.
  PainterDc dc(&painter);
  dc.SetMapMode(MapMode::kLoMetric);
  // The clip covers pixels 10 to 29 each way; the box gives the edge after the last pixel, 30,
  // with y negated.
  EXPECT_EQ(dc.GetClipBox(), (Rect{10, -10, 30, -30}));
}

TEST_F(PainterDcTest, DrawTextAlignsAcrossAndDownAsItsFlagsSay) {
  LogFont font;
  font.lfHeight = -20;
  font.lfFaceName = "MS Gothic";
  // The bounds are ranges because the exact ink depends on the font's glyph. A centred "H" of a
  // 20-pixel font is about 10 pixels wide, so its ink starts a little left of the middle, 100.
  struct Case {
    unsigned format;
    int ink_left_min, ink_left_max;  // where the ink starts across
    int ink_top_min, ink_top_max;    // and down
  } cases[] = {
      {DT_LEFT | DT_SINGLELINE, 0, 4, 0, 8},
      {DT_RIGHT | DT_SINGLELINE, 180, 200, 0, 8},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 90, 100, 30, 42},
      {DT_LEFT | DT_BOTTOM | DT_SINGLELINE, 0, 4, 60, 80},
      {DT_CENTER, 90, 100, 0, 8},  // vertical centring needs a single line
  };
  for (const Case& c : cases) {
    QImage image = WhiteImage(200, 80);
    {
      QPainter painter(&image);
      PainterDc dc(&painter);
      dc.SelectFont(font);
      Rect r{0, 0, 200, 80};
      dc.DrawText("H", &r, c.format);
    }
    auto ink = InkBox(image);
    ASSERT_TRUE(ink) << c.format;
    EXPECT_GE(ink->left(), c.ink_left_min) << c.format;
    EXPECT_LE(ink->left(), c.ink_left_max) << c.format;
    EXPECT_GE(ink->top(), c.ink_top_min) << c.format;
    EXPECT_LE(ink->top(), c.ink_top_max) << c.format;
  }
}

TEST_F(PainterDcTest, TextIsClippedToItsRectangleUnlessNoClip) {
  LogFont font;
  font.lfHeight = -20;
  // Eight letters of this size are far wider than the 30-pixel rectangle, so the ink ends before
  // column 30 when clipped and runs past 60 when not.
  for (unsigned noclip : {0u, DT_NOCLIP}) {
    QImage image = WhiteImage(200, 40);
    {
      QPainter painter(&image);
      PainterDc dc(&painter);
      dc.SelectFont(font);
      Rect r{0, 0, 30, 40};
      dc.DrawText("WWWWWWWW", &r, DT_SINGLELINE | noclip);
    }
    auto ink = InkBox(image);
    ASSERT_TRUE(ink);
    if (noclip) {
      EXPECT_GT(ink->right(), 60);
    } else {
      EXPECT_LT(ink->right(), 30);
    }
  }
}

TEST_F(PainterDcTest, CalcRectMeasuresWithoutDrawing) {
  QImage image = WhiteImage(300, 200);
  QPainter painter(&image);
  // Held by pointer so that the dc can be destroyed before painter.end() further down.
  auto dc_owner = std::make_unique<PainterDc>(&painter);
  PainterDc& dc = *dc_owner;
  LogFont font;
  font.lfHeight = -20;
  dc.SelectFont(font);
  Size one_line = dc.GetTextExtent("abc");
  // Only the left and top matter on entry; measuring keeps them and fills in the right and bottom.
  Rect r{10, 20, 10, 20};
  int height = dc.DrawText("abc", &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_NEAR(r.right - r.left, one_line.cx, 1);
  EXPECT_EQ(r.bottom - r.top, height);
  EXPECT_GE(height, 20);

  Rect two{10, 20, 10, 20};
  // Without DT_SINGLELINE the newline breaks the text, so the height doubles and the width is that
  // of the longer line, "abcdef".
  int two_height = dc.DrawText("abc\nabcdef", &two, DT_CALCRECT);
  EXPECT_NEAR(two_height, 2 * height, 2);
  EXPECT_GT(two.right - two.left, r.right - r.left);

  dc.SetMapMode(MapMode::kLoMetric);
  Rect down{10, -20, 10, -20};
  int lo_height = dc.DrawText("abc", &down, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(down.bottom, -20 - lo_height);  // y runs up: the text reaches below its top
  dc_owner.reset();
  painter.end();
  // None of the three measuring calls may have left a mark on the image.
  EXPECT_FALSE(InkBox(image));
}

TEST_F(PainterDcTest, GlyphRunPlacesEachCharacterWhereDrawTextOfItAlonePutsIt) {
  LogFont font;
  font.lfHeight = -24;
  font.lfFaceName = "ＭＳ ゴシック";
  // A narrow letter in one cell, a double-width character over two cells, and a
  // letter in a cell far away: each must be centred in its own cell(s).
  std::vector<CellGlyph> glyphs = {
      {"i", Rect{0, 0, 20, -30}},
      {"漢", Rect{20, 0, 60, -30}},
      {"W", Rect{100, 0, 120, -30}},
  };
  QImage run_image = WhiteImage(160, 40);
  QImage text_image = WhiteImage(160, 40);
  {
    QPainter painter(&run_image);
    PainterDc dc(&painter);
    dc.SetMapMode(MapMode::kLoMetric);
    dc.SelectFont(font);
    dc.DrawGlyphRun(glyphs);
  }
  {
    QPainter painter(&text_image);
    PainterDc dc(&painter);
    dc.SetMapMode(MapMode::kLoMetric);
    dc.SelectFont(font);
    // Each glyph is copied because DrawText takes a pointer to a rectangle it may change, and the
    // list is needed again below.
    for (CellGlyph g : glyphs) dc.DrawText(g.text, &g.cell, DT_CENTER | DT_NOCLIP);
  }
  for (const CellGlyph& g : glyphs) {
    // One unit is one pixel here, so the cell's logical left and right serve as image columns.
    // Cutting the strip out hides the neighbouring glyphs and makes x count from the cell's left
    // edge.
    QRect column(g.cell.left, 0, g.cell.right - g.cell.left, 40);
    auto run_ink = InkBox(run_image.copy(column));
    auto text_ink = InkBox(text_image.copy(column));
    ASSERT_TRUE(run_ink) << g.text;
    ASSERT_TRUE(text_ink) << g.text;
    EXPECT_NEAR(run_ink->center().x(), text_ink->center().x(), 1) << g.text;
    EXPECT_NEAR(run_ink->top(), text_ink->top(), 1) << g.text;
    // The two images could agree and both be off, so the ink is also held to the cell's middle: 10
    // for the single cells, 20 for the double one.
    EXPECT_NEAR(run_ink->center().x(), column.width() / 2, 2) << g.text;
  }
}

TEST_F(PainterDcTest, LinesUseTheSelectedPen) {
  QImage image = WhiteImage(100, 100);
  {
    QPainter painter(&image);
    PainterDc dc(&painter);
    dc.SetMapMode(MapMode::kLoMetric);
    // With 0 as its second value the pen draws a line one device pixel thick, so the ink fills row
    // 50 alone.
    dc.SelectPen(Pen{Pen::Style::kSolid, 0, Rgb(255, 0, 0)});
    dc.MoveTo(Point{10, -50});
    dc.LineTo(Point{90, -50});
  }
  EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
  auto ink = InkBox(image);
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->top(), 50);
  EXPECT_EQ(ink->bottom(), 50);
}

TEST_F(PainterDcTest, TextColourAndBackgroundMode) {
  LogFont font;
  font.lfHeight = -30;
  for (BkMode mode : {BkMode::kTransparent, BkMode::kOpaque}) {
    QImage image = WhiteImage(100, 40);
    // On black, both the green letter and a white text background stand out.
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      PainterDc dc(&painter);
      dc.SelectFont(font);
      dc.SetTextColor(Rgb(0, 255, 0));
      dc.SetBkMode(mode);
      // No background colour is set, so the white looked for below is the dc's default.
      Rect r{0, 0, 100, 40};
      dc.DrawText("I", &r, DT_LEFT | DT_SINGLELINE);
    }
    bool green = false;
    bool white = false;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 100; ++x) {
        // A single pixel of the pure colour is enough; blended edge pixels match neither test.
        green |= image.pixel(x, y) == qRgb(0, 255, 0);
        white |= image.pixel(x, y) == qRgb(255, 255, 255);
      }
    }
    EXPECT_TRUE(green);
    EXPECT_EQ(white, mode == BkMode::kOpaque);  // an opaque mode paints the text's background
  }
}

TEST_F(PainterDcTest, BitBltCopiesAtOwnSizeAndStretchBltScales) {
  QImage source(2, 2, QImage::Format_RGB32);
  source.setPixel(0, 0, qRgb(255, 0, 0));
  source.setPixel(1, 0, qRgb(0, 255, 0));
  source.setPixel(0, 1, qRgb(0, 0, 255));
  source.setPixel(1, 1, qRgb(0, 0, 0));
  QtPicture picture(source);
  QImage image = WhiteImage(20, 20);
  {
    QPainter painter(&image);
    PainterDc dc(&painter);
    // No map mode is set, and the units are pixels. The copy covers columns 3 and 4 and rows 4 and
    // 5, so (5, 4) must stay white.
    dc.BitBlt(Point{3, 4}, picture);
    // Two pixels stretched over four: columns 10 and 11 show the source's left one, 12 and 13 its
    // right one, and 14 is already outside.
    dc.StretchBlt(Rect{10, 10, 14, 14}, picture);
  }
  EXPECT_EQ(image.pixel(3, 4), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 4), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(3, 5), qRgb(0, 0, 255));
  EXPECT_TRUE(IsWhite(image, 5, 4));
  EXPECT_EQ(image.pixel(11, 11), qRgb(255, 0, 0));  // each source pixel became 2 x 2
  EXPECT_EQ(image.pixel(12, 11), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(13, 13), qRgb(0, 0, 0));
  EXPECT_TRUE(IsWhite(image, 14, 13));
}

TEST_F(PainterDcTest, HugeCoordinatesAndFontSizesDoNotBreakDrawing) {
  QImage image = WhiteImage(50, 50);
  {
    QPainter painter(&image);
    PainterDc dc(&painter);
    LogFont font;
    font.lfHeight = -2000000000;
    font.lfWidth = 2000000000;
    dc.SelectFont(font);
    // Each side is 4000000000 long, more than a 32-bit int holds, so a plain right - left would
    // overflow.
    Rect r{-2000000000, -2000000000, 2000000000, 2000000000};
    dc.DrawText("x", &r, DT_NOCLIP);
    dc.DrawGlyphRun({CellGlyph{"y", r}});
    // The fill comes last and covers the whole image, so the pixel checked below shows that the dc
    // still draws after the oversized text.
    dc.FillRect(r, Rgb(1, 2, 3));
  }
  EXPECT_EQ(image.pixel(25, 25), qRgb(1, 2, 3));
}

TEST(QtFontTest, StoredFaceNamesBecomeTheInstalledJapaneseFonts) {
  // Full-width and plain spellings of the gothic face, and its lower-case form, lead to one
  // family. "DejaVu Sans" comes back unchanged, and an empty name gives the proportional gothic
  // face.
  struct Case {
    const char* stored;
    const char* installed;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"}, {"ms gothic", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"DejaVu Sans", "DejaVu Sans"},    {"", "IPAPGothic"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstituteFaceName(c.stored).toStdString(), c.installed) << c.stored;
  }
  // With no name to go by, the second argument decides, here for the monospaced face.
  EXPECT_EQ(SubstituteFaceName("", 0x31).toStdString(), "IPAGothic");  // fixed pitch, modern
}

TEST(QtFontTest, HeightsAreCharacterOrCellHeightsInDevicePixels) {
  test_support::EnsureGuiApp();
  // The mapping is filled in by hand, so no painter or image is needed.
  Mapping lometric_96{MapMode::kLoMetric, 96, 96, Point{}};
  LogFont font;
  font.lfFaceName = "ＭＳ ゴシック";
  font.lfHeight = -42;  // 4.2 mm
  // 4.2 mm at 96 dots per inch is 4.2 / 25.4 * 96 = 15.9, rounded to 16 pixels.
  EXPECT_EQ(MakeQFont(font, lometric_96).pixelSize(), 16);
  // In text mode a unit is a pixel whatever the resolution, so 42 stays 42.
  EXPECT_EQ(MakeQFont(font, Mapping{MapMode::kText, 96, 96, Point{}}).pixelSize(), 42);
  EXPECT_EQ(MakeQFont(font, lometric_96).family().toStdString(), "IPAGothic");

  font.lfHeight = 40;  // a cell height: the characters are smaller than it
  QFont cell = MakeQFont(font, Mapping{});
  EXPECT_LT(cell.pixelSize(), 40);
  // It is the ascent and descent together that must come to about 40, not the character size.
  EXPECT_NEAR(QFontMetricsF(cell).height(), 40, 2);

  // The same LogFont is reused, so the face name set above still holds; strike-out is never set
  // and must stay off.
  font.lfHeight = -20;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfUnderline = 1;
  QFont styled = MakeQFont(font, Mapping{});
  EXPECT_EQ(styled.weight(), QFont::Bold);
  EXPECT_TRUE(styled.italic());
  EXPECT_TRUE(styled.underline());
  EXPECT_FALSE(styled.strikeOut());
}

}  // namespace
}  // namespace platform
