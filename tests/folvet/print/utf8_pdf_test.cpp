// A Japanese text saved once as Shift-JIS and once as UTF-8 prints the same PDF: the same
// words at the same places (read back with pdftotext -bbox).
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PdfWord;
using print_testing::PdfWords;
using print_testing::PrintFixture;

// Prints the document at `path` and gives the words of its PDF, leaving out the footer's
// file name (the two copies live in different folders).
std::vector<PdfWord> PrintedWords(PrintFixture& f, const std::string& path) {
  const std::vector<std::string> before = f.Pdfs();
  CFolvetView* view = f.Open(path);
  EXPECT_NE(view, nullptr);
  if (view == nullptr) return {};
  f.PrintQuiet(*view);
  std::vector<PdfWord> words;
  for (const std::string& pdf : f.Pdfs()) {
    if (std::find(before.begin(), before.end(), pdf) != before.end()) continue;
    for (const PdfWord& w : PdfWords(pdf)) {
      if (w.text.find("memo") == std::string::npos) words.push_back(w);
    }
  }
  return words;
}

TEST(Utf8Pdf, ShiftJisAndUtf8CopiesPrintAlike) {
  PrintFixture f;
  ASSERT_TRUE(f.Start({"/A4Port2"}));
  // Kana, kanji, full-width and half-width forms, tabs, and lines longer than a column.
  std::string utf8;
  for (int k = 0; k < 40; ++k) {
    utf8 += "吾輩は猫である。名前はまだ無い。\tどこで生れたかとんと見当がつかぬ。\r\n";
    utf8 += "ｶﾀｶﾅ\tＡＢＣ abc\t漢字かな交じり文、句読点。\r\n\r\n";
  }
  const std::string sjis = platform::Cp932CodePage().FromUtf8(utf8);
  ASSERT_EQ(sjis.find('?'), std::string::npos);
  QDir(f.dir.path()).mkpath("sjis");
  QDir(f.dir.path()).mkpath("utf8");
  const std::vector<PdfWord> a = PrintedWords(f, f.Write("sjis/memo.txt", sjis));
  const std::vector<PdfWord> b = PrintedWords(f, f.Write("utf8/memo.txt", utf8));
  ASSERT_GT(a.size(), 200u);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "word " << i << " " << a[i].text);
    EXPECT_EQ(b[i].text, a[i].text);
    EXPECT_EQ(b[i].page, a[i].page);
    EXPECT_NEAR(b[i].x_min, a[i].x_min, 0.05);
    EXPECT_NEAR(b[i].y_min, a[i].y_min, 0.05);
    EXPECT_NEAR(b[i].x_max, a[i].x_max, 0.05);
  }
}

}  // namespace
}  // namespace folvet
