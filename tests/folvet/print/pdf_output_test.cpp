// Printing to the built-in PDF printer, read back with pdftotext -bbox: pages are
// sheets, every line on its row and in its text column, characters at their cells, and
// the footer's date, file name and page numbers.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PdfPages;
using print_testing::PdfText;
using print_testing::PdfWord;
using print_testing::PdfWords;
using print_testing::PrintFixture;

// The built-in printer's printable area starts 5 mm in from the paper's corner.
constexpr double kMarginMm = 5.0;
double ToPointsX(double lometric) {
  return (kMarginMm + lometric / 10.0) * 72.0 / 25.4;
}
double ToPointsDown(double lometric) {
  return (kMarginMm - lometric / 10.0) * 72.0 / 25.4;
}
double Points(double lometric) {
  return lometric / 10.0 * 72.0 / 25.4;
}

const char kNihongo[] = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語 in Shift-JIS

std::string Token(const char* prefix, int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%03d", prefix, k);
  return buf;
}

// Line k: "Lkkk 日本語 Ekkk": cells 0-3, 5-10 (three double-width characters), 12-15.
std::string ShiftJisLines(int count) {
  std::string text;
  for (int k = 0; k < count; ++k)
    text += Token("L", k) + " " + kNihongo + " " + Token("E", k) + "\r\n";
  return text;
}

// The word on the row that holds `text` and covers the cell centre `x` (characters that
// stand close together come out of pdftotext as one word).
const PdfWord* Find(const std::vector<PdfWord>& words, int page, const std::string& text,
                    double row_top, double row_bottom, double x) {
  for (const PdfWord& w : words) {
    const double mid = (w.y_min + w.y_max) / 2;
    if (w.page != page || mid <= row_top || mid >= row_bottom) continue;
    if (w.text.find(text) != std::string::npos && w.x_min <= x && x <= w.x_max) return &w;
  }
  return nullptr;
}

// Checks every line of the document where the view's geometry puts it: each token's
// word on the token's row, its first character starting at its cell and its last one
// ending at its cell, within a quarter cell.
void ExpectLinesAtTheirCells(const CFolvetView& view, const std::vector<PdfWord>& words,
                             int lines) {
  const SheetGeometry& g = view.geometry();
  const double quarter = Points(g.cw) / 4;
  for (int k = 0; k < lines; ++k) {
    const LinePlacement at = g.Place(k);
    const double top = ToPointsDown(at.y);
    const double bottom = ToPointsDown(at.y - g.lh);
    const struct {
      std::string text;
      int cell, cells;
    } tokens[] = {
        {Token("L", k), 0, 4}, {"日", 5, 2}, {"本", 7, 2}, {"語", 9, 2}, {Token("E", k), 12, 4}};
    for (const auto& t : tokens) {
      const double left = ToPointsX(g.CellLeft(at.x0, t.cell));
      const double right = ToPointsX(g.CellLeft(at.x0, t.cell + t.cells));
      const PdfWord* w =
          Find(words, static_cast<int>(at.sheet), t.text, top, bottom, (left + right) / 2);
      if (!w) {
        std::string row;
        for (const PdfWord& o : words) {
          const double mid = (o.y_min + o.y_max) / 2;
          if (o.page == at.sheet && mid > top && mid < bottom) row += " [" + o.text + "]";
        }
        FAIL() << "line " << k << " '" << t.text << "' on sheet " << at.sheet << "; the row has"
               << row;
      }
      if (w->text.rfind(t.text, 0) == 0) {
        EXPECT_NEAR(w->x_min, left, quarter) << t.text;
      }
      if (w->text.size() >= t.text.size() &&
          w->text.compare(w->text.size() - t.text.size(), t.text.size(), t.text) == 0) {
        EXPECT_NEAR(w->x_max, right, quarter) << t.text;
      }
    }
  }
}

class PdfOutput : public ::testing::Test {
 protected:
  PrintFixture f;
};

TEST_F(PdfOutput, ShiftJisTextInOneColumn) {
  ASSERT_TRUE(f.Start({"/A4Port"}));
  CFolvetView* probe = f.Open(f.Write("probe.txt", "x\r\n"));
  ASSERT_NE(probe, nullptr);
  const int lines = probe->geometry().LPS() * 2 + 5;  // three sheets, the last one short
  const std::string path = f.Write("sjis memo.txt", ShiftJisLines(lines));
  CFolvetView* view = f.Open(path);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetDocument()->doc().m_nSheets, 3);
  view->m_nPage = 1;

  f.PrintQuiet(*view);

  EXPECT_TRUE(f.messages.empty());
  EXPECT_EQ(view->m_nPage, 1) << "printing leaves the window's sheet as it was";
  const auto pdfs = f.Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(pdfs[0])).fileName().toStdString(),
            "sjis memo.txt.pdf");
  EXPECT_EQ(PdfPages(pdfs[0]), 3);
  ExpectLinesAtTheirCells(*view, PdfWords(pdfs[0]), lines);

  const std::string text = PdfText(pdfs[0]);
  const std::string date =
      QFileInfo(QString::fromStdString(path)).lastModified().toString("yyyy/MM/dd").toStdString();
  EXPECT_NE(text.find(date), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("sjis memo.txt"), std::string::npos);
  for (const char* page : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
    EXPECT_NE(text.find(page), std::string::npos) << page;

  // A second job of the same document gets a new file instead of overwriting.
  f.PrintQuiet(*view);
  const auto both = f.Pdfs();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(both[0])).fileName().toStdString(),
            "sjis memo.txt (2).pdf");
  EXPECT_EQ(both[1], pdfs[0]);
}

TEST_F(PdfOutput, TwoTextColumns) {
  ASSERT_TRUE(f.Start({"/A4Port2"}));
  CFolvetView* probe = f.Open(f.Write("probe.txt", "x\r\n"));
  ASSERT_NE(probe, nullptr);
  ASSERT_EQ(probe->geometry().layout.Dan, 2);
  const int lines = probe->geometry().LPS() + probe->geometry().LPC() + 3;
  CFolvetView* view = f.Open(f.Write("two.txt", ShiftJisLines(lines)));
  ASSERT_NE(view, nullptr);
  f.PrintQuiet(*view);
  const auto pdfs = f.Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(PdfPages(pdfs[0]), 2);
  ExpectLinesAtTheirCells(*view, PdfWords(pdfs[0]), lines);
  EXPECT_NE(PdfText(pdfs[0]).find("Page 2 of 2"), std::string::npos);
}

TEST_F(PdfOutput, BinaryFileAsHexDumpWithHeadings) {
  ASSERT_TRUE(f.Start({"/A4Port"}));
  std::string bytes;
  for (int i = 0; i < 16 * 150; ++i) bytes.push_back(static_cast<char>(i * 7));
  CFolvetView* view = f.Open(f.Write("data.bin", bytes));
  ASSERT_NE(view, nullptr);
  const int sheets = view->GetDocument()->doc().m_nSheets;
  ASSERT_GE(sheets, 2);
  f.PrintQuiet(*view);
  const auto pdfs = f.Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(PdfPages(pdfs[0]), sheets);
  const auto words = PdfWords(pdfs[0]);
  int headings = 0;
  for (const PdfWord& w : words) headings += w.text == "Address" ? 1 : 0;
  EXPECT_GE(headings, sheets) << "every sheet starts with the column heading";
  EXPECT_NE(PdfText(pdfs[0]).find("00000010"), std::string::npos);
}

TEST_F(PdfOutput, EmptyDocumentPrintsOneSheetWithHeaderAndFooter) {
  ASSERT_TRUE(f.Start({"/A4Port"}));
  CFolvetView* view = f.Open(f.Write("empty.txt", ""));
  ASSERT_NE(view, nullptr);
  f.PrintQuiet(*view);
  const auto pdfs = f.Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(PdfPages(pdfs[0]), 1);
  const std::string text = PdfText(pdfs[0]);
  EXPECT_NE(text.find("Page 1 of 0"), std::string::npos) << text;
  EXPECT_NE(text.find("empty.txt"), std::string::npos);
}

TEST_F(PdfOutput, FontsAreEmbeddedAsSubsets) {
  ASSERT_TRUE(f.Start({"/A4Port"}));
  CFolvetView* view = f.Open(f.Write("fonts.txt", ShiftJisLines(3)));
  ASSERT_NE(view, nullptr);
  f.PrintQuiet(*view);
  ASSERT_EQ(f.Pdfs().size(), 1u);
  const QString pdf = QString::fromStdString(f.Pdfs()[0]);
  const std::string fonts = print_testing::RunTool("pdffonts", {pdf});
  EXPECT_NE(fonts.find("IPAGothic"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes "), std::string::npos) << "embedded: " << fonts;
  // The whole IPA Gothic font is several megabytes; only the glyphs used travel.
  EXPECT_LT(QFileInfo(pdf).size(), 100 * 1024);
}

}  // namespace
}  // namespace folvet
