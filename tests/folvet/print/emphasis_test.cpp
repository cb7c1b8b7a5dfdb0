// Bold and italic on paper as in the window: faces without a bold or italic style (the
// IPA faces) get them made up in the PDF, the way the screen's font engine makes them up.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PrintFixture;

// Page 1 of `pdf` rasterised in grey at 100 dpi.
QImage Rasterise(const std::string& pdf, const QString& out) {
  QProcess p;
  p.start("pdftoppm", {"-gray", "-r", "100", "-f", "1", "-l", "1", "-singlefile", "-png",
                       QString::fromStdString(pdf), out});
  p.waitForFinished(60000);
  return QImage(out + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// Ink: the darkness of every pixel summed.
double Ink(const QImage& image) {
  double ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) ink += 255 - row[x];
  }
  return ink;
}

// The document printed with the set's font at `weight`, italic or not.
QImage Printed(int weight, bool italic, const std::string& name) {
  PrintFixture f;
  EXPECT_TRUE(f.Start({"/A4Port"}));
  platform::LogFont& font = f.app->m_dlgDeviceSet.Set().Font;
  font.lfFaceName = "ＭＳ ゴシック";  // IPAGothic: a regular face only
  font.lfWeight = weight;
  font.lfItalic = italic ? 1 : 0;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Emphasis 強調の印刷 0123456789 abcdefghij\r\n";
  CFolvetView* view = f.Open(f.Write(name, text));
  EXPECT_NE(view, nullptr);
  if (!view) return {};
  f.PrintQuiet(*view);
  const std::vector<std::string> pdfs = f.Pdfs();
  EXPECT_EQ(pdfs.size(), 1u);
  if (pdfs.empty()) return {};
  return Rasterise(pdfs.front(), f.dir.filePath("page"));
}

TEST(Emphasis, BoldAndItalicFacesThatDoNotExistAreMadeUpOnPaper) {
  const QImage regular = Printed(400, false, "regular.txt");
  const QImage bold = Printed(700, false, "bold.txt");
  const QImage italic = Printed(400, true, "italic.txt");
  ASSERT_FALSE(regular.isNull());
  ASSERT_FALSE(bold.isNull());
  ASSERT_FALSE(italic.isNull());
  EXPECT_GE(Ink(bold), Ink(regular) * 1.15) << "weight 700 carries visibly more ink";
  // Slanted, not thicker: about the same ink, other pixels.
  EXPECT_NEAR(Ink(italic), Ink(regular), Ink(regular) * 0.1);
  EXPECT_NE(italic, regular);
}

}  // namespace
}  // namespace folvet
