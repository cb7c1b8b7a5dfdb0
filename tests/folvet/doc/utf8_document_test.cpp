// UTF-8 documents: which files read as UTF-8, their text test, cutting and tab stops by
// cells, and the same sheet as a Shift-JIS copy of the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "folvet/doc/folvet_doc.h"
#include "folvet/sheet/sheet_geometry.h"
#include "folvet/sheet/sheet_renderer.h"
#include "platform/codepage.h"
#include "platform/recording_dc.h"

namespace folvet {
namespace {

using testing_support::Lines;
using testing_support::WithWidth;
using Strings = std::vector<std::string>;

const std::string kBom(platform::kUtf8Bom);

struct Loaded {
  Strings lines;
  std::string code_page;
  int sheets = 0;
};

Loaded LoadDoc(const std::string& bytes, const CDeviceSet& set,
               std::vector<std::size_t> pieces = {}) {
  CFolvetDoc doc;
  testing_support::PieceSource source(bytes, std::move(pieces));
  EXPECT_TRUE(doc.ReadDocument(source, FileStatus{}, set).ok());
  return {Lines(doc), doc.code_page().Name(), doc.m_nSheets};
}

TEST(Utf8Document, CodePageAndTextTestDecideHowAFileReads) {
  std::string late_form_feed = kBom;
  for (int i = 0; i < 26; ++i) late_form_feed += "aaaaaaaaa\n";  // 260 bytes
  late_form_feed += "\x0c日本\n";
  Strings late_form_feed_lines(26, "aaaaaaaaa");
  late_form_feed_lines.push_back("\x0c日本");
  const struct {
    const char* what;
    std::string bytes;
    const char* code_page;
    Strings lines;
  } cases[] = {
      {"byte order mark: not part of the first line",
       kBom + "abc\n日本\n",
       "UTF-8",
       {"abc", "日本"}},
      {"only a byte order mark", kBom, "UTF-8", {}},
      {"Japanese without a mark", "日本語\r\nかな\n", "UTF-8", {"日本語", "かな"}},
      {"ASCII only reads as before", "abc\r\n", "CP932", {"abc"}},
      {"Shift-JIS reads as before", "\x93\xfa\x96\x7b\n", "CP932", {"\x93\xfa\x96\x7b"}},
      {"half-width kana in Shift-JIS that start like UTF-8",
       "\xC3\xBD\xC4 ok\n",
       "CP932",
       {"\xC3\xBD\xC4 ok"}},
      {"form feed after the text test stays in its line", late_form_feed, "UTF-8",
       late_form_feed_lines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded got = LoadDoc(c.bytes, WithWidth(99));
    EXPECT_EQ(got.code_page, c.code_page);
    EXPECT_EQ(got.lines, c.lines);
  }
}

// The first bytes that are not ASCII decide, however much ASCII comes before them: in
// the first read, further on in pieces, and (in a file) beyond the read buffer.
TEST(Utf8Document, CodePageFoundAfterLongAscii) {
  std::string ascii;
  for (int i = 0; i < 500; ++i) ascii += "ascii line\n";  // 5,500 bytes
  const std::string utf8 = ascii + "日本語\tと\n";
  const std::string sjis = ascii + "\x93\xfa\x96\x7b\n";
  for (const std::vector<std::size_t>& pieces : {std::vector<std::size_t>{}, {100}, {4096, 7}}) {
    SCOPED_TRACE(pieces.empty() ? 0 : pieces[0]);
    Loaded got = LoadDoc(utf8, WithWidth(99), pieces);
    EXPECT_EQ(got.code_page, "UTF-8");
    ASSERT_EQ(got.lines.size(), 501u);
    EXPECT_EQ(got.lines[500], "日本語  と");  // the tab stop counts two cells per character
    got = LoadDoc(sjis, WithWidth(99), pieces);
    EXPECT_EQ(got.code_page, "CP932");
    ASSERT_EQ(got.lines.size(), 501u);
    EXPECT_EQ(got.lines[500], "\x93\xfa\x96\x7b");
  }

  testing_support::TempDir dir;
  std::string big;
  while (big.size() < (std::size_t{5} << 20)) big += ascii;
  const std::size_t ascii_lines = big.size() / 11;
  const std::string path = dir.Write("late.txt", big + "日本語\tと\n");
  for (std::uint64_t parallel : {std::uint64_t{1} << 20, UINT64_MAX}) {
    CFolvetDoc doc;
    doc.SetParallelRead(parallel, 2);
    ASSERT_TRUE(doc.OnOpenDocument(path, WithWidth(99)).ok());
    EXPECT_STREQ(doc.code_page().Name(), "UTF-8");
    ASSERT_EQ(doc.m_lines.size(), ascii_lines + 1);
    EXPECT_EQ(doc.m_lines[ascii_lines], "日本語  と");
  }
}

// A file that fails the text test is dumped exactly as before, the mark's bytes included,
// and the dump is drawn in Shift-JIS (its half-width kana bytes show as themselves).
TEST(Utf8Document, BinaryFilesDumpAsBefore) {
  const HexDumpFormatter sjis_dump(platform::Cp932CodePage());
  for (const std::string& bytes :
       {kBom + "日本\x0c\xB1", kBom + "a\xE3\x81z", std::string("é\x1b[0m")}) {
    SCOPED_TRACE(bytes);
    std::string row;
    sjis_dump.FormatRow(0, bytes, row);
    const Loaded got = LoadDoc(bytes, WithWidth(99));
    EXPECT_EQ(got.code_page, "CP932");
    EXPECT_EQ(got.lines, (Strings{HexDumpFormatter::Heading(), "", row}));
  }
}

TEST(Utf8Document, CutsAndTabStopsCountCells) {
  const struct {
    const char* what;
    std::string line;
    int cpl;
    Strings lines;
  } cases[] = {
      {"wide character across the column edge", "abcdefghiあ", 10, {"abcdefghi", "あ"}},
      {"line of exactly CPL cells", "あいうえお", 10, {"あいうえお"}},
      {"one cell more", "あいうえおa", 10, {"あいうえお", "a"}},
      {"half-width kana take one cell", "ｱｲｳｴｵｶｷｸｹｺｻ", 10, {"ｱｲｳｴｵｶｷｸｹｺ", "ｻ"}},
      {"combining mark stays on a full line",
       "abcdefghij\xCC\x81k",
       10,
       {"abcdefghij\xCC\x81", "k"}},
      {"wide base with its voiced mark moves whole",
       "abcdefghiか\xE3\x82\x99",
       10,
       {"abcdefghi", "か\xE3\x82\x99"}},
      {"tab after one wide character", "あ\tx", 10, {"あ  x"}},
      {"tab after two wide characters", "あい\tx", 10, {"あい    x"}},
      {"tab after a wide character at an odd column", "aあ\tx", 10, {"aあ x"}},
      {"tab after a mark counts only the base", "e\xCC\x81\tx", 10, {"e\xCC\x81   x"}},
      {"empty line", "", 10, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mark makes the file UTF-8 whatever the line holds.
    EXPECT_EQ(LoadDoc(kBom + c.line + "\n", WithWidth(c.cpl, 50, 4)).lines, c.lines);
  }
  // A broken sequence past the text test is one character of one cell.
  const std::string late_broken = kBom + std::string(300, '\n') + "abcdefghi\xE3" + "b\n";
  const Strings broken = LoadDoc(late_broken, WithWidth(10)).lines;
  EXPECT_EQ(Strings(broken.end() - 2, broken.end()), (Strings{"abcdefghi\xE3", "b"}));
  // A tab at the very start counts from column 0, not from behind the mark.
  EXPECT_EQ(LoadDoc(kBom + "\tx\n", WithWidth(10, 50, 4)).lines, (Strings{"    x"}));
}

TEST(Utf8Document, CrLfAndLfFilesAndEmptyLinesAgree) {
  const std::string lf = "日本語の文章\n\nかな\tカナ\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const Loaded a = LoadDoc(lf, WithWidth(8, 2));
  const Loaded b = LoadDoc(crlf, WithWidth(8, 2));
  EXPECT_EQ(a.lines, (Strings{"日本語の", "文章", "", "かな    ", "カナ"}));
  EXPECT_EQ(b.lines, a.lines);
  EXPECT_EQ(a.sheets, 3);
  EXPECT_EQ(b.sheets, 3);
}

// Reading in small pieces goes through the streaming path: characters, marks after a
// one-byte base and broken sequences may all be split between two reads.
TEST(Utf8Document, ReadingInPiecesAgreesWithWholeLines) {
  std::string text = kBom;
  const char* tokens[] = {"a", "あ", "\t",   "e\xCC\x81", "か\xE3\x82\x99", "\xF0\x9F\x98\x80",
                          "ｱ", " ",  "\r\n", "\n",        "漢字",           "\xE3\x81"};
  unsigned seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Broken sequences (the last token) only past the text test.
    const unsigned count = sizeof(tokens) / sizeof(tokens[0]) - (text.size() < 300 ? 1 : 0);
    text += tokens[(seed >> 16) % count];
  }
  for (int cpl : {2, 3, 7, 80}) {
    const Loaded whole = LoadDoc(text, WithWidth(cpl, 50, 4));
    ASSERT_EQ(whole.code_page, "UTF-8");
    for (std::size_t piece : {1, 2, 3, 5, 7}) {
      SCOPED_TRACE(::testing::Message() << "cpl " << cpl << " piece " << piece);
      EXPECT_EQ(LoadDoc(text, WithWidth(cpl, 50, 4), {piece}).lines, whole.lines);
    }
  }
}

TEST(Utf8Document, ClipboardTextReadsBackTheSame) {
  // Japanese after more ASCII than the code page sample: only the mark tells.
  const std::string text = std::string(5000, 'x') + "\r\n日本\r\n語";
  const Loaded got = LoadDoc(platform::Utf8DocumentBytes(text), WithWidth(99));
  ASSERT_EQ(got.code_page, "UTF-8");
  ASSERT_EQ(got.lines.size(), 53u);
  EXPECT_EQ(got.lines[51], "日本");
  EXPECT_EQ(got.lines[52], "語");
}

struct Glyph {
  std::string text;
  platform::Rect cell;
  bool operator==(const Glyph& o) const {
    return text == o.text && cell.left == o.cell.left && cell.top == o.cell.top &&
           cell.right == o.cell.right && cell.bottom == o.cell.bottom;
  }
};

std::vector<Glyph> DrawFirstSheet(const std::string& bytes, const CDeviceSet& set) {
  CFolvetDoc doc;
  testing_support::PieceSource source(bytes, {});
  EXPECT_TRUE(doc.ReadDocument(source, FileStatus{}, set).ok());
  platform::RecordingDc dc;
  const FileStatus file;
  RenderSheet(dc, set, SheetGeometry::Compute(set), SheetSource{&doc.m_lines, &file}, 0,
              doc.code_page());
  std::vector<Glyph> glyphs;
  for (const platform::DcCall& call : dc.CallsOf(platform::DcCall::Kind::kGlyph)) {
    glyphs.push_back({call.text, call.rect});
  }
  return glyphs;
}

TEST(Utf8Document, SameSheetAsTheShiftJisCopy) {
  // Hiragana, katakana, kanji, full-width and half-width forms, tabs and a line longer
  // than a column, so cuts and tab stops fall after wide characters.
  const std::string utf8 =
      "吾輩は猫である。名前はまだ無い。\tどこで生れたかとんと見当がつかぬ。\r\n"
      "\r\n"
      "ｶﾀｶﾅ\tＡＢＣ abc\t漢字かな交じり文、句読点。\r\n"
      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n";
  const std::string sjis = platform::Cp932CodePage().FromUtf8(utf8);
  ASSERT_EQ(sjis.find('?'), std::string::npos);
  CDeviceSet set = testing_support::A4Port2();  // two columns of 38 cells
  set.HorzSize = 200, set.VertSize = 287;
  const std::vector<Glyph> from_sjis = DrawFirstSheet(sjis, set);
  const std::vector<Glyph> from_utf8 = DrawFirstSheet(utf8, set);
  ASSERT_GT(from_sjis.size(), 80u);
  EXPECT_EQ(from_utf8, from_sjis);
}

// Each character sits in its own cells: marks drawn with their base, a wide character
// over two cells, a broken sequence as U+FFFD in one cell (two for a lone lead byte that
// ends the line, as in Shift-JIS).
TEST(Utf8Document, DrawsEachClusterInItsCells) {
  CDeviceSet set = testing_support::A4Port();
  set.HorzSize = 200, set.VertSize = 287;
  DisplayLines lines;
  lines.push_back("e\xCC\x81あ\xE3x\xE3");
  platform::RecordingDc dc;
  const FileStatus file;
  const SheetGeometry g = SheetGeometry::Compute(set);
  RenderSheet(dc, set, g, SheetSource{&lines, &file}, 0, platform::Utf8CodePage());
  const std::vector<platform::DcCall> glyphs = dc.CallsOf(platform::DcCall::Kind::kGlyph);
  const LinePlacement p = g.Place(0);
  const struct {
    std::string text;
    int first_cell, cells;
  } want[] = {{"e\xCC\x81", 0, 1},
              {"あ", 1, 2},
              {"\xEF\xBF\xBD", 3, 1},
              {"x", 4, 1},
              {"\xEF\xBF\xBD", 5, 2}};
  ASSERT_EQ(glyphs.size(), std::size(want));
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(glyphs[i].text, want[i].text);
    EXPECT_EQ(glyphs[i].rect.left, p.x0 + want[i].first_cell * g.cw);
    EXPECT_EQ(glyphs[i].rect.right, p.x0 + (want[i].first_cell + want[i].cells) * g.cw);
  }
}

}  // namespace
}  // namespace folvet
