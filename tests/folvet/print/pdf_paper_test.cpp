// The built-in PDF printer's paper, worked out without a toolkit, against the page Qt
// gives the same settings block: the same page and printable area in points, the same
// printable area in whole millimetres, for every paper code and both orientations.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "folvet/outputset/devmode.h"
#include "folvet/print/pdf_printer.h"
#include "folvet/ui/print/printers.h"

namespace folvet {
namespace {

struct PaperCase {
  std::int16_t code;
  std::int16_t width;  // 0.1 mm, for a paper of its own
  std::int16_t length;
};

// Empty when the built-in printer's page for the block equals Qt's, else what differs.
std::string CompareWithQt(const DevModeFields& f) {
  const QPageLayout qt(DevModePageSize(f),
                       f.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  const QRectF full = qt.fullRect(QPageLayout::Point);
  const QRectF printable = qt.paintRect(QPageLayout::Point);
  const QRectF printable_mm = qt.paintRect(QPageLayout::Millimeter);
  const PrinterPage ours = PdfPrinterPage(BuildDevMode(f));
  const PaperPoints& p = ours.points;
  if (p.width == full.width() && p.height == full.height() &&
      p.printable_left == printable.left() && p.printable_top == printable.top() &&
      p.printable_width == printable.width() && p.printable_height == printable.height() &&
      ours.area.HorzSize == WholeMm(printable_mm.width()) &&
      ours.area.VertSize == WholeMm(printable_mm.height()))
    return std::string();
  char text[400];
  std::snprintf(
      text, sizeof text,
      "code %d, %d x %d (0.1 mm), orientation %d: ours %g x %g pt, printable %g %g %g %g, "
      "%d x %d mm; Qt %g x %g pt, printable %g %g %g %g, %d x %d mm",
      f.paper_size, f.paper_width, f.paper_length, f.orientation, p.width, p.height,
      p.printable_left, p.printable_top, p.printable_width, p.printable_height, ours.area.HorzSize,
      ours.area.VertSize, full.width(), full.height(), printable.left(), printable.top(),
      printable.width(), printable.height(), WholeMm(printable_mm.width()),
      WholeMm(printable_mm.height()));
  return text;
}

DevModeFields Block(std::int16_t code, std::int16_t width, std::int16_t length,
                    std::int16_t orientation) {
  DevModeFields f;
  f.printer_name = kPdfPrinterName;
  f.paper_size = code;
  f.paper_width = width;
  f.paper_length = length;
  f.orientation = orientation;
  return f;
}

// Every standard paper Qt knows, as a settings block keeps it (0.1 mm), and a grid of
// sizes of their own: those near a standard paper are taken as that paper.
TEST(PdfPrinterPaper, MatchesQtsPageForStandardAndOwnSizes) {
  std::vector<std::string> differ;
  const auto compare = [&](const DevModeFields& f) {
    const std::string diff = CompareWithQt(f);
    if (!diff.empty() && differ.size() < 20) differ.push_back(diff);
  };
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
    if (!size.isValid()) continue;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    for (const std::int16_t orientation : {kPortrait, kLandscape})
      compare(Block(kPaperCustom, static_cast<std::int16_t>(std::lround(mm.width() * 10)),
                    static_cast<std::int16_t>(std::lround(mm.height() * 10)), orientation));
  }
  for (int width = 400; width <= 4600; width += 23) {
    for (int length = 400; length <= 4600; length += 29)
      compare(Block(kPaperCustom, static_cast<std::int16_t>(width),
                    static_cast<std::int16_t>(length), kPortrait));
  }
  for (const std::string& diff : differ) ADD_FAILURE() << diff;
}

TEST(PdfPrinterPaper, MatchesQtsPageForEveryPaperCode) {
  const PaperCase cases[] = {
      {kPaperA4, 0, 0},
      {kPaperA3, 0, 0},
      {kPaperLetter, 0, 0},
      {kPaperCustom, 1000, 1500},
      {kPaperCustom, 1003, 1507},  // no standard paper
      {kPaperCustom, 1000, 1480},  // a postcard
      {kPaperCustom, 1000, 1000},
      {kPaperCustom, 9999, 20000},
      {kPaperCustom, 0, 0},  // none given: A4
      {77, 0, 0},            // an unknown code: A4
  };
  for (const PaperCase& c : cases) {
    for (const std::int16_t orientation : {kPortrait, kLandscape})
      EXPECT_EQ(CompareWithQt(Block(c.code, c.width, c.length, orientation)), "");
  }
}

TEST(PdfPrinterPaper, WithoutASettingsBlockIsA4Upright) {
  const PrinterPage page = PdfPrinterPage(std::nullopt);
  EXPECT_EQ(page.points.width, 595);
  EXPECT_EQ(page.points.height, 842);
  EXPECT_EQ(page.area.HorzSize, 200);
  EXPECT_EQ(page.area.VertSize, 287);
}

}  // namespace
}  // namespace folvet
