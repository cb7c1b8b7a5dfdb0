// The painting script drawn for real: into a QImage through the Qt device context,
// with pictures read from files by the Qt loader.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>

#include "emf_builder.h"
#include "gui_app.h"
#include "platform/qt/image_loader.h"
#include "platform/qt/painter_dc.h"
#include "setup/paint/paint_script.h"

namespace setup {
namespace {

// QImage::pixel reports an RGB32 pixel with full alpha, so black is compared as 0xFF000000 and not
// as 0.
constexpr QRgb kBlack = 0xFF000000;

class PaintPixelsTest : public ::testing::Test {
 protected:
  // Text drawn through QPainter needs a QGuiApplication, so that comes before a test paints.
  // services_ borrows loader_; both are members of the fixture and last as long as the test.
  void SetUp() override {
    test_support::EnsureGuiApp();
    ASSERT_TRUE(dir_.isValid());
    services_.pictures = &loader_;
  }

  // A black surface of w x h painted with `lines`, as setup's callers prepare it.
  QImage Paint(int w, int h, const std::vector<std::string>& lines) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    platform::PainterDc dc(&painter);
    // The area handed over equals the image, so percentages in a script are shares of w and h, and
    // relative file names are looked up in dir_.
    PaintLines(dc, platform::Rect{0, 0, w, h}, dir_.path().toStdString(), lines, services_);
    return image;
  }

  void Write(const std::string& name, const QByteArray& bytes) {
    // The size is passed explicitly because picture bytes may contain zeros, and the stream is
    // binary so that they arrive unchanged.
    std::ofstream(dir_.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary)
        .write(bytes.constData(), bytes.size());
  }
  void WriteImage(const std::string& name, int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // BMP keeps the colours exact, so tests can compare pixels for equality. A failing ASSERT
    // leaves just this helper; the calling test carries on.
    ASSERT_TRUE(image.save(dir_.filePath(QString::fromStdString(name)), "BMP"));
  }

  // Columns [first, last] holding any pixel that is not black.
  static std::pair<int, int> InkColumns(const QImage& image) {
    // A result of {-1, -1} means nothing was drawn, which a test should rule out before it
    // compares widths. Faint antialiased edges count as ink as well, since one differing pixel is
    // enough.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != kBlack) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }
  static std::pair<int, int> InkRows(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != kBlack) {
          if (first < 0) first = y;
          last = y;
          break;
        }
      }
    }
    return {first, last};
  }

  QTemporaryDir dir_;
  platform::QtPictureLoader loader_;
  PaintServices services_;
};

TEST_F(PaintPixelsTest, BlueGradationThenRedFill) {
  // The 64 bands are 10 pixels high, and the colour change is cut to whole numbers: band 1 is 255
  // - 255*1/64 = 255 - 3 = 252, band 63 is 255 - 251 = 4. The second colour itself is therefore
  // not reached.
  QImage image = Paint(640, 640, {"mode,top", "rect,0,0,%100,%100", "gradation,0,0,255,0,0,0"});
  EXPECT_EQ(image.pixel(320, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(320, 15), qRgb(0, 0, 252));  // band 1
  EXPECT_EQ(image.pixel(0, 639), qRgb(0, 0, 4));     // band 63
  EXPECT_EQ(image.pixel(639, 630), qRgb(0, 0, 4));

  // After the gradation the current colour is black: a fill with only red is pure red.
  image =
      Paint(640, 640,
            {"mode,top", "rect,0,0,%100,%100", "gradation,0,0,255,0,0,0", "mode,rect", "fill,255"});
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(639, 639), qRgb(255, 0, 0));
}

TEST_F(PaintPixelsTest, OneStepMeansTwoBands) {
  // The trailing 1 is the number of steps and is raised to 2, giving bands of 320 pixels. The
  // second band is 255 - 127 = 128, half of 255 being cut to 127.
  QImage image = Paint(100, 640, {"mode,top", "rect,0,0,%100,%100", "gradation,0,0,255,0,0,0,1"});
  EXPECT_EQ(image.pixel(50, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(50, 319), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(50, 320), qRgb(0, 0, 128));
  EXPECT_EQ(image.pixel(50, 639), qRgb(0, 0, 128));
}

TEST_F(PaintPixelsTest, PercentagesOfTheAreasEdges) {
  // 33.3 % of 1024 is 340.99, cut to 340, and 50 % is 512. The right edge is exclusive, so 511 is
  // the last green column.
  QImage image = Paint(1024, 100, {"mode,rect", "rect,%33.3,0,%50,%100", "fill,0,255,0"});
  EXPECT_EQ(image.pixel(339, 50), kBlack);
  EXPECT_EQ(image.pixel(340, 50), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(511, 99), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(512, 50), kBlack);
}

TEST_F(PaintPixelsTest, RectWithTwoFieldsMovesOnlyTheTopLeftCorner) {
  // The second rect line leaves right and bottom at 50, so the fill covers 30 to 49 across and 40
  // to 49 down.
  QImage image =
      Paint(100, 100, {"mode,rect", "rect,10,10,50,50", "rect,30,40", "fill,255,255,255"});
  EXPECT_EQ(image.pixel(29, 45), kBlack);
  EXPECT_EQ(image.pixel(30, 40), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(49, 49), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(50, 45), kBlack);
}

TEST_F(PaintPixelsTest, StringsSideBySideAndStacked) {
  const std::vector<std::string> words = {"string,WWW", "string,WWW", "|WWW"};
  auto lines = [&words](const char* mode) {
    // The rectangle 10,10,10,10 is empty: in the two modes used here it serves as a starting
    // corner, and the text is not cut to it.
    std::vector<std::string> l = {"font,255,255,255,-20,0,0,0,0,0,0,0,0,0,0,0,0,IPAGothic", mode,
                                  "rect,10,10,10,10"};
    l.insert(l.end(), words.begin(), words.end());
    return l;
  };
  QImage one = Paint(400, 200,
                     {"font,255,255,255,-20,0,0,0,0,0,0,0,0,0,0,0,0,IPAGothic", "mode,right",
                      "rect,10,10,10,10", "|WWW"});
  auto [one_left, one_right] = InkColumns(one);
  auto [one_top, one_bottom] = InkRows(one);
  ASSERT_GE(one_left, 10);
  // Last minus first ink column is one less than the columns covered, so even three words set edge
  // to edge measure three times this plus 2. The comparison below relies on that.
  const int word_width = one_right - one_left;

  QImage side = Paint(400, 200, lines("mode,right"));
  auto [side_left, side_right] = InkColumns(side);
  auto [side_top, side_bottom] = InkRows(side);
  EXPECT_EQ(side_left, one_left);
  EXPECT_GT(side_right - side_left, 3 * word_width);  // three words across
  EXPECT_EQ(side_top, one_top);                       // on one line
  EXPECT_EQ(side_bottom, one_bottom);

  QImage stacked = Paint(400, 200, lines("mode,bottom"));
  auto [stack_left, stack_right] = InkColumns(stacked);
  auto [stack_top, stack_bottom] = InkRows(stacked);
  EXPECT_EQ(stack_left, one_left);  // each starts at the same left edge
  EXPECT_EQ(stack_right, one_right);
  EXPECT_EQ(stack_top, one_top);
  // Three lines of height L with ink h span 2L + h, which passes 2h + 20 once 2L is more than h +
  // 20; with L = 20 that holds for ink under 20 pixels.
  EXPECT_GT(stack_bottom - stack_top, 2 * (one_bottom - one_top) + 20);  // three lines down
}

// The font's escapement turns painted text counter-clockwise about its starting corner:
// at 90 degrees a word runs up the surface from where it starts.
TEST_F(PaintPixelsTest, EscapementTurnsPaintedText) {
  // The %1 is replaced with the escapement, counted in tenths of a degree: "900" is 90 degrees.
  const std::string font = "font,255,255,255,24,0,%1,0,400,0,0,0,128,0,0,0,0,IPAGothic";
  auto paint = [&](const char* escapement) {
    std::string line = font;
    line.replace(line.find("%1"), 2, escapement);
    return Paint(400, 400, {line, "mode,right", "rect,100,300,100,330", "string,ABCDEFGHIJ"});
  };
  const QImage upright = paint("0");
  const auto [ux0, ux1] = InkColumns(upright);
  const auto [uy0, uy1] = InkRows(upright);
  ASSERT_GE(ux0, 100);
  EXPECT_GT(ux1 - ux0, 3 * (uy1 - uy0));  // a line across

  const QImage turned = paint("900");
  const auto [tx0, tx1] = InkColumns(turned);
  const auto [ty0, ty1] = InkRows(turned);
  ASSERT_GE(tx0, 0);
  EXPECT_GT(ty1 - ty0, 3 * (tx1 - tx0));  // a line up
  EXPECT_LE(ty1, 302);                    // above its starting corner
  EXPECT_GE(tx0, 98);
}

TEST_F(PaintPixelsTest, BarLinesDrawTheirCommas) {
  const std::string font = "font,255,255,255,-20,0,0,0,0,0,0,0,0,0,0,0,0,IPAGothic";
  QImage whole = Paint(400, 40, {font, "mode,right", "|W,W,W"});
  QImage first = Paint(400, 40, {font, "mode,right", "|W"});
  QImage as_string = Paint(400, 40, {font, "mode,right", "string,W,W,W"});
  // Were the text cut at its first comma, whole would end in the same column as first and the
  // factor of 4 would fail.
  EXPECT_GT(InkColumns(whole).second, 4 * InkColumns(first).second);  // five characters, not one
  EXPECT_EQ(InkColumns(whole), InkColumns(as_string));
}

TEST_F(PaintPixelsTest, LeftModeBitmapRepeatsDownAnAreaOf600) {
  WriteImage("tile.bmp", 100, 256, QColor(10, 200, 30));
  QImage image = Paint(640, 600, {"mode,left", "bitmap,tile.bmp"});
  // Copies start at 0, 256 and 512. The rows checked lie on either side of the seams and at both
  // ends of the surface, where the third copy is cut off at 600.
  for (int y : {0, 255, 256, 511, 512, 599}) {
    EXPECT_EQ(image.pixel(0, y), qRgb(10, 200, 30)) << y;
    EXPECT_EQ(image.pixel(99, y), qRgb(10, 200, 30)) << y;
    EXPECT_EQ(image.pixel(100, y), kBlack) << y;
  }
}

TEST_F(PaintPixelsTest, PageEndsTheScriptAndMissingFilesAreSkipped) {
  WriteImage("dot.bmp", 2, 2, Qt::white);
  // The missing bitmap is passed over and the fill after it still runs. The 2 x 2 dot at (50, 50)
  // reaches to (51, 51), its last pixel.
  QImage image = Paint(100, 100,
                       {"mode,rect", "rect,0,0,10,10", "bitmap,nothere.bmp", "fill,255,0,0",
                        "mode,point", "rect,50,50,0,0", "bitmap,dot.bmp", "page,2", "mode,rect",
                        "rect,0,0,%100,%100", "fill,0,0,255"});
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(51, 51), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(90, 90), kBlack);  // the fill after "page" did not run
}

TEST_F(PaintPixelsTest, MetafilesStretchIntoTheCurrentRectangle) {
  std::string emf = test_support::EmfBuilder(100, 100).Rectangle(0, 0, 100, 100, 255, 0, 0).Bytes();
  Write("pic.emf", QByteArray(emf.data(), static_cast<qsizetype>(emf.size())));
  QImage image = Paint(200, 200, {"mode,rect", "rect,50,50,150,150", "meta,pic.emf"});
  EXPECT_EQ(image.pixel(100, 100), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(20, 20), kBlack);
  EXPECT_EQ(image.pixel(180, 180), kBlack);
}

TEST_F(PaintPixelsTest, DamagedAndEnormousPicturesAreSkipped) {
  QByteArray huge_bmp("BM");
  huge_bmp.append(
      QByteArray::fromHex("36000000000000003600000028000000"
                          "a0860100a0860100010018000000000000000000"
                          "000000000000000000000000000000000000"));
  Write("huge.bmp", huge_bmp);
  Write("cut.bmp", huge_bmp.left(20));
  std::string emf = test_support::EmfBuilder(10, 10).Rectangle(0, 0, 5, 5, 1, 1, 1).Bytes();
  Write("cut.emf", QByteArray(emf.data(), 60));
  Write("junk.emf", QByteArray(5000, '\xff'));
  // The bitmaps come under mode,all, so one drawn by mistake could show at (60, 60), outside the
  // final 50 x 50 fill. That fill proves the script went on after four unusable files.
  QImage image = Paint(100, 100,
                       {"mode,all", "bitmap,huge.bmp", "bitmap,cut.bmp", "mode,rect",
                        "rect,0,0,50,50", "meta,cut.emf", "meta,junk.emf", "fill,0,255,0"});
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(60, 60), kBlack);
}

// Coordinates, step counts and font fields sit at the ends of the int range, where adding to them
// would overflow. The last fill covers the whole surface, so the pixel check tells that the script
// reached its end, whatever was painted before.
TEST_F(PaintPixelsTest, JunkLinesOnARealSurface) {
  const std::vector<std::string> lines = {"mode,center",
                                          "rect,-2147483648,-2147483648,2147483647,2147483647",
                                          "gradation,1,2,3,4,5,6,2147483647",
                                          "height,2147483647",
                                          "|big",
                                          "height,-2147483648",
                                          "mode,right",
                                          "|x",
                                          "mode,bottom",
                                          "string,y",
                                          "font,1,1,1,0,2147483647,3600,3600,1000,"
                                          "1,1,1,255,255,255,255,255," +
                                              std::string(100, 'f'),
                                          "mode,rect",
                                          "|" + std::string(300, 'z'),
                                          "mode,all",
                                          "gradation,0,0,0,255,255,255,-2147483648",
                                          "fill,0,0,99"};
  QImage image = Paint(64, 48, lines);
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 99));  // the last line still ran
}

}  // namespace
}  // namespace setup
