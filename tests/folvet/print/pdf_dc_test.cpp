// Folvet's own PDF device context, read back by poppler and Ghostscript: fonts embedded as
// subsets that both accept, characters at the centres of their cells (Japanese,
// half-width kana and characters the body font lacks), measurements and header text
// placed exactly as the painter's context places them on a 1200-dpi printer, fonts
// without TrueType outlines, and decorations in the text colour.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <iterator>

#include "folvet/print/pdf/pdf_dc.h"
#include "folvet/ui/print/print_dc.h"
#include "pdf_objects.h"
#include "platform/qt/image_loader.h"
#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PdfWord;
using print_testing::PdfWords;

// A4 with the built-in printer's 5 mm margins, in points.
const PaperPoints kPaper{595.276, 841.89, 14.173, 14.173, 566.929, 813.543};

struct ToolRun {
  std::string out, err;
};
ToolRun RunBoth(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return {p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

// Poppler and Ghostscript read the file without a complaint, and every font is embedded.
void ExpectReadersAccept(const std::string& pdf, bool subsets_only = true) {
  const QString file = QString::fromStdString(pdf);
  const ToolRun gs = RunBoth("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", file});
  EXPECT_EQ(gs.out + gs.err, "") << "Ghostscript";
  for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
    const ToolRun r = RunBoth(
        tool, tool == std::string("pdftotext") ? QStringList{file, "-"} : QStringList{file});
    EXPECT_EQ(r.err, "") << tool;
  }
  const ToolRun fonts = RunBoth("pdffonts", {file});
  const QStringList rows = QString::fromStdString(fonts.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), 2) << fonts.out;
  for (int i = 2; i < rows.size(); ++i) {
    const QStringList cols = rows[i].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(cols.size(), 7);
    EXPECT_EQ(cols[cols.size() - 5], "yes") << "embedded: " << rows[i].toStdString();
    if (subsets_only) {
      EXPECT_EQ(cols[cols.size() - 4], "yes") << "subset: " << rows[i].toStdString();
    }
    EXPECT_EQ(cols[cols.size() - 3], "yes") << "ToUnicode: " << rows[i].toStdString();
  }
}

platform::LogFont Font(const char* face, int points, bool underline = false) {
  platform::LogFont f;
  f.lfFaceName = face;
  f.lfHeight = -platform::PointsToLoMetric(points);
  f.lfUnderline = underline ? 1 : 0;
  f.lfStrikeOut = underline ? 1 : 0;
  return f;
}

// One PDF of a single page drawn by `draw` on Folvet's device context.
std::string DrawPdf(const QTemporaryDir& dir, const char* name,
                    const std::function<void(platform::DeviceContext&)>& draw) {
  const std::string path = dir.filePath(name).toStdString();
  pdf::PdfDocument doc;
  EXPECT_TRUE(doc.Open(path).ok());
  PdfDc dc(&doc, kPaper);
  dc.StartPage();
  dc.SetMapMode(platform::MapMode::kLoMetric);
  dc.SetViewportOrg({0, 0});
  draw(dc);
  dc.EndPage();
  EXPECT_TRUE(dc.Finish(name).ok());
  return path;
}

// The same page through the painter's context on Qt's 1200-dpi PDF printer.
std::string DrawQtPdf(const QTemporaryDir& dir, const char* name,
                      const std::function<void(platform::DeviceContext&)>& draw) {
  const std::string path = dir.filePath(name).toStdString();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
  QPainter painter(&printer);
  {
    PrintDc dc(&painter);
    dc.SetMapMode(platform::MapMode::kLoMetric);
    dc.SetViewportOrg({0, 0});
    draw(dc);
  }
  painter.end();
  return path;
}

constexpr int kCell = 19, kLine = 45;  // 1.9 mm cells, 4.5 mm lines, as A4 sets have them

platform::Rect CellRect(int row, int cell, int cells) {
  return {cell * kCell, -row * kLine, (cell + cells) * kCell, -(row + 1) * kLine};
}
double ToPointsX(double lometric) {
  return kPaper.printable_left + lometric / 10.0 * 72.0 / 25.4;
}
double ToPointsDown(double lometric) {
  return kPaper.printable_top - lometric / 10.0 * 72.0 / 25.4;
}

class PdfDcTest : public ::testing::Test {
 protected:
  void SetUp() override { print_testing::App(); }
  QTemporaryDir dir;
};

TEST_F(PdfDcTest, CharactersSitAtTheCentresOfTheirCells) {
  // Words of one or more characters, each character with its own cell count; blank
  // cells between the words. "Ա" (Armenian) is not in IPA Gothic: a fallback draws it.
  const struct Word {
    std::vector<std::pair<const char*, int>> chars;
    std::string text;
  } words[] = {
      {{{"A", 1}, {"b", 1}, {"9", 1}}, "Ab9"},   {{{"日", 2}, {"本", 2}, {"語", 2}}, "日本語"},
      {{{"ｶ", 1}, {"ﾅ", 1}, {"ﾞ", 1}}, "ｶﾅﾞ"},   {{{"Ա", 1}}, "Ա"},
      {{{"(", 1}, {"\\", 1}, {")", 1}}, "(\\)"}, {{{"漢", 2}, {"x", 1}, {"字", 2}}, "漢x字"},
  };
  const int rows = 3;
  auto draw = [&](platform::DeviceContext& dc) {
    dc.SelectFont(Font("ＭＳ ゴシック", 10));
    for (int row = 0; row < rows; ++row) {
      std::vector<platform::CellGlyph> run;
      int cell = row;  // each row starts one cell further right
      for (const Word& w : words) {
        for (const auto& [text, cells] : w.chars) {
          run.push_back({text, CellRect(row, cell, cells)});
          cell += cells;
        }
        cell += 1;
      }
      dc.DrawGlyphRun(run);
    }
  };
  const std::string pdf = DrawPdf(dir, "cells.pdf", draw);
  ExpectReadersAccept(pdf);
  const std::string fonts = RunBoth("pdffonts", {QString::fromStdString(pdf)}).out;
  EXPECT_NE(fonts.find("IPAGothic"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVu"), std::string::npos) << "the fallback font travels too: " << fonts;

  const std::vector<PdfWord> found = PdfWords(pdf);
  const double quarter = kCell / 10.0 * 72.0 / 25.4 / 4;
  for (int row = 0; row < rows; ++row) {
    int cell = row;
    for (const Word& w : words) {
      int cells = 0;
      for (const auto& c : w.chars) cells += c.second;
      const double left = ToPointsX(cell * kCell), right = ToPointsX((cell + cells) * kCell);
      const double top = ToPointsDown(-row * kLine), bottom = ToPointsDown(-(row + 1) * kLine);
      const PdfWord* hit = nullptr;
      for (const PdfWord& f : found) {
        if (f.text == w.text && f.y_min > top - 1 && f.y_max < bottom + 1 &&
            std::abs((f.x_min + f.x_max) / 2 - (left + right) / 2) < quarter) {
          hit = &f;
        }
      }
      EXPECT_NE(hit, nullptr) << "'" << w.text << "' on row " << row;
      if (hit && w.text != "Ա") {
        EXPECT_NEAR(hit->x_min, left, quarter) << w.text;
        EXPECT_NEAR(hit->x_max, right, quarter) << w.text;
      }
      cell += cells + 1;
    }
  }
  // Lines read as they stand: no spaces inside words.
  const std::string text = print_testing::PdfText(pdf);
  EXPECT_NE(text.find("Ab9 日本語 ｶﾅﾞ Ա (\\) 漢x字"), std::string::npos) << text;
}

// Runs of the same characters in turn in two sizes of one face, then in both again:
// every glyph is written in its own size's face, spans the cells of its run and sits
// where it sat the first time, whatever the runs before it used.
TEST_F(PdfDcTest, GlyphRunsAcrossFontChangesKeepTheirOwnFaceAndCells) {
  const struct Row {
    int points;
    int cell;  // cell width in tenths of a millimetre
  } rows[] = {{10, 19}, {14, 27}, {10, 19}, {14, 27}};
  const std::vector<std::string> words[] = {{"A", "b", "(", "9"}, {"日", "本"}, {"ｶ", "ﾅ"}};
  // "日" and "本" take two cells; the half-width "ｶ" and "ﾅ" one.
  const auto cells_of = [](const std::string& c) { return c == "日" || c == "本" ? 2 : 1; };
  const auto draw = [&](platform::DeviceContext& dc) {
    for (std::size_t r = 0; r < std::size(rows); ++r) {
      dc.SelectFont(Font("ＭＳ ゴシック", rows[r].points));
      const int top = -static_cast<int>(r) * 80;
      std::vector<platform::CellGlyph> run;
      int cell = 0;
      for (const auto& word : words) {
        for (const std::string& c : word) {
          const int n = cells_of(c);
          run.push_back({c, {cell * rows[r].cell, top, (cell + n) * rows[r].cell, top - 70}});
          cell += n;
        }
        ++cell;
      }
      dc.DrawGlyphRun(run);
    }
  };
  const std::string pdf = DrawPdf(dir, "sizes.pdf", draw);
  ExpectReadersAccept(pdf);
  const std::vector<PdfWord> found = PdfWords(pdf);
  std::vector<std::vector<PdfWord>> hits(std::size(rows));
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const double quarter = rows[r].cell / 10.0 * 72.0 / 25.4 / 4;
    const double top = ToPointsDown(-static_cast<double>(r) * 80);
    const double bottom = ToPointsDown(-static_cast<double>(r) * 80 - 70);
    int cell = 0;
    for (const auto& word : words) {
      std::string text;
      int cells = 0;
      for (const std::string& c : word) text += c, cells += cells_of(c);
      const double left = ToPointsX(cell * rows[r].cell);
      const double right = ToPointsX((cell + cells) * rows[r].cell);
      const PdfWord* hit = nullptr;
      for (const PdfWord& f : found) {
        if (f.text == text && f.y_min > top - 1 && f.y_max < bottom + 1) hit = &f;
      }
      ASSERT_NE(hit, nullptr) << text;
      EXPECT_NEAR(hit->x_min, left, quarter) << text;
      EXPECT_NEAR(hit->x_max, right, quarter) << text;
      // The glyphs are as tall as their own size makes them.
      EXPECT_NEAR(hit->y_max - hit->y_min, rows[r].points, rows[r].points * 0.3) << text;
      hits[r].push_back(*hit);
      cell += cells + 1;
    }
  }
  // The second run of each size places its glyphs exactly as the first one did.
  for (std::size_t r = 2; r < std::size(rows); ++r) {
    for (std::size_t w = 0; w < std::size(words); ++w) {
      SCOPED_TRACE("row " + std::to_string(r) + " " + hits[r][w].text);
      EXPECT_NEAR(hits[r][w].x_min, hits[r - 2][w].x_min, 0.01);
      EXPECT_NEAR(hits[r][w].x_max, hits[r - 2][w].x_max, 0.01);
    }
  }
}

// What the screen and the preview measure, the print job measures too.
TEST_F(PdfDcTest, MeasuresAsThePainterContextOnAPrinter) {
  platform::LogFont wide = Font("ＭＳ 明朝", 12);
  wide.lfWidth = 30;
  platform::LogFont cell_height = Font("IPAPGothic", 0);
  cell_height.lfHeight = 60;
  platform::LogFont bold = Font("ＭＳ ゴシック", 9);
  bold.lfWeight = 700;
  const platform::LogFont fonts[] = {Font("ＭＳ ゴシック", 10), wide, cell_height, bold};
  const std::string text = "Folvet 日本語 ｶﾅ\tW";

  QTemporaryDir out;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(out.filePath("qt.pdf"));
  QPainter painter(&printer);
  PrintDc qt_dc(&painter);
  pdf::PdfDocument doc;
  ASSERT_TRUE(doc.Open(out.filePath("ours.pdf").toStdString()).ok());
  PdfDc our_dc(&doc, kPaper);
  for (platform::DeviceContext* dc : {static_cast<platform::DeviceContext*>(&qt_dc),
                                      static_cast<platform::DeviceContext*>(&our_dc)}) {
    dc->SetMapMode(platform::MapMode::kLoMetric);
  }
  for (const platform::LogFont& f : fonts) {
    SCOPED_TRACE(f.lfFaceName + " " + std::to_string(f.lfHeight));
    qt_dc.SelectFont(f);
    our_dc.SelectFont(f);
    const platform::TextMetrics a = qt_dc.GetTextMetrics(), b = our_dc.GetTextMetrics();
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.ascent, a.ascent);
    EXPECT_EQ(b.descent, a.descent);
    EXPECT_EQ(b.ave_char_width, a.ave_char_width);
    EXPECT_EQ(our_dc.GetTextExtent(text), qt_dc.GetTextExtent(text));
    platform::Rect ra{10, -20, 10, -20}, rb = ra;
    EXPECT_EQ(our_dc.DrawText(text, &rb, platform::DT_CALCRECT),
              qt_dc.DrawText(text, &ra, platform::DT_CALCRECT));
    EXPECT_EQ(rb, ra);
  }
}

// Font sizes are logical lengths: a font selected before the mapping mode changes is
// measured in the new mode, also when it was measured in the old one already.
TEST_F(PdfDcTest, AFontSelectedBeforeTheMappingChangesTakesTheNewMapping) {
  pdf::PdfDocument doc;
  ASSERT_TRUE(doc.Open(dir.filePath("map.pdf").toStdString()).ok());
  PdfDc changed(&doc, kPaper), fresh(&doc, kPaper);
  const platform::LogFont font = Font("ＭＳ ゴシック", 10);
  changed.SelectFont(font);
  changed.GetTextMetrics();
  changed.SetMapMode(platform::MapMode::kLoMetric);
  fresh.SetMapMode(platform::MapMode::kLoMetric);
  fresh.SelectFont(font);
  const platform::TextMetrics a = changed.GetTextMetrics(), b = fresh.GetTextMetrics();
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.ave_char_width, b.ave_char_width);
  EXPECT_EQ(changed.GetTextExtent("日本語 text"), fresh.GetTextExtent("日本語 text"));
}

// A header band's three fields, the right one `right`, and a block of two lines.
void DrawHeaderFields(platform::DeviceContext& dc, const std::string& right) {
  const platform::Rect band{0, -100, 2000, -145};
  const unsigned single = platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_NOCLIP;
  platform::Rect r = band;
  dc.DrawText("2024/05/06 12:34", &r, single);
  r = band;
  dc.DrawText("メモ 日本語.txt", &r, single | platform::DT_CENTER);
  r = band;
  dc.DrawText(right, &r, single | platform::DT_RIGHT);
  r = {100, -300, 1500, -600};
  dc.DrawText("first line\nsecond ｶﾅ line", &r, platform::DT_CENTER);
}

// The page `draw` draws, on our context and on the painter's: at least `words` words, the
// same ones, each within 0.3 pt of where the painter puts it.
void ExpectWordsWhereThePainterPutsThem(const QTemporaryDir& dir,
                                        const std::function<void(platform::DeviceContext&)>& draw,
                                        std::size_t words) {
  const std::string ours = DrawPdf(dir, "ours.pdf", draw);
  const std::string qt = DrawQtPdf(dir, "qt.pdf", draw);
  ExpectReadersAccept(ours);
  const std::vector<PdfWord> a = PdfWords(qt), b = PdfWords(ours);
  ASSERT_EQ(b.size(), a.size());
  ASSERT_GE(a.size(), words);
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].text);
    EXPECT_EQ(b[i].text, a[i].text);
    EXPECT_NEAR(b[i].x_min, a[i].x_min, 0.3);
    EXPECT_NEAR(b[i].x_max, a[i].x_max, 0.3);
    EXPECT_NEAR(b[i].y_min, a[i].y_min, 0.3);
    EXPECT_NEAR(b[i].y_max, a[i].y_max, 0.3);
  }
}

TEST_F(PdfDcTest, HeaderTextLandsWhereThePainterPutsIt) {
  auto draw = [](platform::DeviceContext& dc) {
    dc.SetBkMode(platform::BkMode::kTransparent);
    dc.SelectFont(Font("ＭＳ ゴシック", 10));
    DrawHeaderFields(dc, "Page 3 of 12");
    dc.SelectFont(Font("IPAPMincho", 14));
    platform::Rect r{0, -700, 1900, -800};
    dc.DrawText("Proportional 明朝 text", &r,
                platform::DT_RIGHT | platform::DT_SINGLELINE | platform::DT_BOTTOM);
  };
  ExpectWordsWhereThePainterPutsThem(dir, draw, 12);
}

// Faces with kerning pairs (DejaVu, Liberation) set their header text as the painter sets
// it: pairs such as "AV" closer, so that the words end where the painter's end.
TEST_F(PdfDcTest, KernedHeaderTextLandsWhereThePainterPutsIt) {
  auto draw = [](platform::DeviceContext& dc) {
    dc.SetBkMode(platform::BkMode::kTransparent);
    dc.SelectFont(Font("DejaVu Sans", 16));
    platform::Rect r{0, -100, 1900, -200};
    dc.DrawText("AVAWAY WAVE To Ta", &r, platform::DT_CENTER | platform::DT_SINGLELINE);
    dc.SelectFont(Font("Liberation Serif", 20));
    r = {0, -300, 1900, -400};
    dc.DrawText("LT AVAYAWAY P. Yo", &r, platform::DT_RIGHT | platform::DT_SINGLELINE);
  };
  ExpectWordsWhereThePainterPutsThem(dir, draw, 8);
}

// Header text comes again on every page, mostly the same: what is drawn again (in the
// same box and font, or in another font, or with another background) lands exactly as on
// a page of its own.
TEST_F(PdfDcTest, TextDrawnAgainOnLaterPagesLandsAsOnAPageOfItsOwn) {
  const auto draw_page = [](platform::DeviceContext& dc, int page) {
    dc.SetBkMode(page == 3 ? platform::BkMode::kOpaque : platform::BkMode::kTransparent);
    dc.SelectFont(Font("ＭＳ ゴシック", page == 2 ? 14 : 10));
    DrawHeaderFields(dc, "Page " + std::to_string(page) + " of 4");
  };
  const std::string path = dir.filePath("pages.pdf").toStdString();
  {
    pdf::PdfDocument doc;
    ASSERT_TRUE(doc.Open(path).ok());
    PdfDc dc(&doc, kPaper);
    dc.SetMapMode(platform::MapMode::kLoMetric);
    for (int page = 1; page <= 4; ++page) {
      dc.StartPage();
      draw_page(dc, page == 4 ? 1 : page);  // the last page as the first
      dc.EndPage();
    }
    ASSERT_TRUE(dc.Finish("pages").ok());
  }
  ExpectReadersAccept(path);
  const std::vector<PdfWord> all = PdfWords(path);
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const int drawn = page == 4 ? 1 : page;
    const std::vector<PdfWord> alone =
        PdfWords(DrawPdf(dir, ("alone" + std::to_string(page) + ".pdf").c_str(),
                         [&](platform::DeviceContext& dc) { draw_page(dc, drawn); }));
    std::vector<PdfWord> here;
    for (const PdfWord& w : all) {
      if (w.page == page - 1) here.push_back(w);
    }
    ASSERT_EQ(here.size(), alone.size());
    for (std::size_t i = 0; i < here.size(); ++i) {
      EXPECT_EQ(here[i].text, alone[i].text);
      EXPECT_NEAR(here[i].x_min, alone[i].x_min, 0.01) << alone[i].text;
      EXPECT_NEAR(here[i].x_max, alone[i].x_max, 0.01) << alone[i].text;
      EXPECT_NEAR(here[i].y_min, alone[i].y_min, 0.01) << alone[i].text;
      EXPECT_NEAR(here[i].y_max, alone[i].y_max, 0.01) << alone[i].text;
    }
  }
}

// A font with other outlines than TrueType (C059 is CFF) travels as drawn glyphs that
// still read as text.
TEST_F(PdfDcTest, FontWithoutTrueTypeOutlinesStillPrintsReadableText) {
  const std::string pdf = DrawPdf(dir, "cff.pdf", [](platform::DeviceContext& dc) {
    dc.SelectFont(Font("C059", 11));
    std::vector<platform::CellGlyph> run;
    const std::string word = "Quick";
    for (std::size_t i = 0; i < word.size(); ++i)
      run.push_back({word.substr(i, 1), CellRect(0, static_cast<int>(i), 1)});
    dc.DrawGlyphRun(run);
    platform::Rect r{0, -100, 1000, -200};
    dc.DrawText("brown fox", &r, platform::DT_LEFT);
  });
  ExpectReadersAccept(pdf, /*subsets_only=*/false);
  const std::string fonts = RunBoth("pdffonts", {QString::fromStdString(pdf)}).out;
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  // A proportional font in fixed cells leaves gaps between narrow letters that read as
  // spaces; the letters themselves come out in order.
  const std::string text = print_testing::PdfText(pdf);
  const std::string letters = QString::fromStdString(text).remove(' ').toStdString();
  EXPECT_NE(letters.find("Quick"), std::string::npos) << text;
  EXPECT_NE(text.find("brown fox"), std::string::npos) << text;
}

// Underline and strike-out of the font and the text colour show on the page: two red
// rules across the text, both for header text and for a line of cells.
TEST_F(PdfDcTest, UnderlineStrikeOutAndColourShow) {
  const std::string pdf = DrawPdf(dir, "deco.pdf", [](platform::DeviceContext& dc) {
    dc.SetTextColor(platform::Rgb(255, 0, 0));
    dc.SelectFont(Font("ＭＳ ゴシック", 20, /*underline=*/true));
    platform::Rect r{0, 0, 1000, -100};
    dc.DrawText("MMMMMMMM", &r, platform::DT_LEFT | platform::DT_SINGLELINE);
    std::vector<platform::CellGlyph> run;
    for (int i = 0; i < 8; ++i) run.push_back({"M", CellRect(4, i * 2, 2)});  // to 30 mm
    dc.DrawGlyphRun(run);
  });
  ExpectReadersAccept(pdf);
  RunBoth("pdftoppm",
          {"-r", "100", "-png", "-singlefile", QString::fromStdString(pdf), dir.filePath("deco")});
  const QImage page(dir.filePath("deco.png"));
  ASSERT_FALSE(page.isNull());
  // Rows where the red covers most of the text's width: rules, not letters.
  auto rules_between = [&page](double top_mm, double bottom_mm) {
    const int x1 = static_cast<int>((5 + 2) / 25.4 * 100),
              x2 = static_cast<int>((5 + 26) / 25.4 * 100);
    int rules = 0;
    bool in_rule = false;
    for (int y = static_cast<int>((5 + top_mm) / 25.4 * 100);
         y < static_cast<int>((5 + bottom_mm) / 25.4 * 100); ++y) {
      int red = 0;
      for (int x = x1; x < x2; ++x) {
        const QColor c = page.pixelColor(x, y);
        red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
      }
      const bool rule = red > (x2 - x1) * 9 / 10;
      rules += rule && !in_rule;
      in_rule = rule;
    }
    return rules;
  };
  EXPECT_EQ(rules_between(0, 10), 2) << "header text";
  EXPECT_EQ(rules_between(18, 28), 2) << "line of cells";
}

}  // namespace
}  // namespace folvet

namespace folvet {
namespace {

// Pages 0 and 1 drawn by `page` twice: page after page on the document's own context
// (`serial`), and on two lanes of it, page 1 first when `page_1_first` (`lanes`, written
// only when the lanes agree).
struct TwoWays {
  std::string serial, lanes;
  bool lanes_agree = false;
};
TwoWays DrawTwoWays(const QTemporaryDir& dir, bool page_1_first,
                    const std::function<void(PdfDc&, long long order)>& page) {
  auto draw = [&page](PdfDc& dc, long long order) {
    dc.StartPage(order);
    dc.SetMapMode(platform::MapMode::kLoMetric);
    dc.SetViewportOrg({0, 0});
    page(dc, order);
    dc.EndPage();
  };
  TwoWays out;
  out.serial = dir.filePath("serial.pdf").toStdString();
  {
    pdf::PdfDocument doc;
    EXPECT_TRUE(doc.Open(out.serial).ok());
    PdfDc dc(&doc, kPaper);
    draw(dc, 0);
    draw(dc, 1);
    EXPECT_FALSE(dc.needs_one_thread());
    EXPECT_TRUE(dc.Finish("job").ok());
  }
  out.lanes = dir.filePath("lanes.pdf").toStdString();
  pdf::PdfDocument doc;
  EXPECT_TRUE(doc.Open(out.lanes).ok());
  PdfDc dc(&doc, kPaper);
  std::unique_ptr<PdfDc> lane0 = dc.NewLane(), lane1 = dc.NewLane();
  if (page_1_first) draw(*lane1, 1);
  draw(*lane0, 0);
  if (!page_1_first) draw(*lane1, 1);
  out.lanes_agree = !dc.needs_one_thread();
  if (!out.lanes_agree) return out;
  dc.AddPage(lane0->TakePage());
  dc.AddPage(lane1->TakePage());
  EXPECT_TRUE(dc.Finish("job").ok());
  return out;
}

// Pages laid out by lanes in any order give the document what a job drawn page after
// page gives it: the glyph's width is the one of the earliest page in job order. When a
// lane has drawn a page with another width than an earlier page turns out to give, the
// context says that the job must be drawn again on one thread.
TEST_F(PdfDcTest, LanesKeepWhatTheEarliestPageDecidedOrSayTheyCannot) {
  const struct {
    int first_cells, second_cells;  // of "A" on pages 0 and 1
    bool page_1_first;              // page 1 is laid out before page 0
    bool agree;
  } cases[] = {
      {1, 1, true, true},
      {2, 1, false, true},  // page 1 takes page 0's width as it stands
      {2, 1, true, false},  // page 1 fitted "A" to one cell before page 0 gave it two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first_cells << c.second_cells << c.page_1_first);
    const TwoWays pdfs = DrawTwoWays(dir, c.page_1_first, [&c](PdfDc& dc, long long order) {
      const int cells = order == 0 ? c.first_cells : c.second_cells;
      dc.SelectFont(Font("ＭＳ ゴシック", 10));
      dc.DrawGlyphRun({{"A", CellRect(0, 0, cells)}, {"日", CellRect(0, cells, 2)}});
    });
    EXPECT_EQ(pdfs.lanes_agree, c.agree);
    if (!c.agree) continue;
    print_testing::ExpectSameObjects(QString::fromStdString(pdfs.serial),
                                     QString::fromStdString(pdfs.lanes));
  }
}

// A picture goes into the file with the page that shows it, under that page's own
// name, whichever context drew the page.
TEST_F(PdfDcTest, PicturesGoWithThePagesThatShowThem) {
  const TwoWays pdfs = DrawTwoWays(dir, true, [](PdfDc& dc, long long order) {
    QImage pixels(order == 0 ? QSize(4, 3) : QSize(5, 2), QImage::Format_RGB32);
    pixels.fill(order == 0 ? Qt::red : Qt::blue);
    dc.StretchBlt({100, -100, 500, -400}, platform::QtPicture(pixels));
  });
  ASSERT_TRUE(pdfs.lanes_agree);
  print_testing::ExpectSameObjects(QString::fromStdString(pdfs.serial),
                                   QString::fromStdString(pdfs.lanes));
  // "page num type width height ...": the 4 x 3 picture on page 1, the 5 x 2 one on page 2.
  const QStringList rows =
      QString::fromStdString(
          RunBoth("pdfimages", {"-list", QString::fromStdString(pdfs.lanes)}).out)
          .split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
  QStringList shown;
  for (int i = 2; i < rows.size(); ++i) {
    const QStringList cols = rows[i].split(' ', Qt::SkipEmptyParts);
    shown << cols[0] + ":" + cols[3] + "x" + cols[4];
  }
  EXPECT_EQ(shown, (QStringList{"1:4x3", "2:5x2"}));
}

}  // namespace
}  // namespace folvet
