// Text classification, tab expansion, line cutting and line splitting of documents.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "folvet/doc/folvet_doc.h"

namespace folvet {
namespace {

using testing_support::Load;
using testing_support::WithWidth;
using Strings = std::vector<std::string>;

// The cases set the rule for the window: control bytes, DEL and 0x80 make a file binary only
// within the first 256 bytes, and a lead byte there needs a valid trail byte behind it. The one
// exception is a lead byte in the very last place, whose partner lies outside the window and so
// can't count against the file.
TEST(IsTextFile, JudgesTheFirst256Bytes) {
  const std::string ascii_line = "The quick brown fox\r\n";
  std::string sjis_ending_in_lead(255, 'a');
  sjis_ending_in_lead += '\x82';  // byte 256 is a lead byte: no failure
  sjis_ending_in_lead += '\x01';  // byte 257 is never looked at
  // The 256 fillers take indexes 0 to 255, so the form feed lands on index 256, the first one
  // outside the window. One filler fewer would turn the expected answer round.
  std::string late_form_feed(256, 'a');
  late_form_feed += '\x0c';

  const struct {
    const char* what;
    std::string head;
    bool text;
  } cases[] = {
      {"empty file", "", true},
      {"ASCII with CR LF, tab and EOF mark", ascii_line + "\tx\x1a", true},
      {"Shift-JIS pairs and half-width kana", "\x82\xa0\x88\x9f \xb1\xdf", true},
      {"form feed", "page 1\x0cpage 2", false},
      {"escape", "\x1b[1m", false},
      {"NUL", std::string("a\0b", 3), false},
      {"DEL", "a\x7f", false},
      {"0x80 alone", "a\x80", false},
      {"lead byte then a non-trail byte", "\x82\x20", false},
      {"lead byte then a tab", "\x82\t", false},
      {"byte after a pair is not tested", "\x82\xa0\x01", true},
      {"lead byte at byte 256", sjis_ending_in_lead, true},
      {"form feed after byte 256", late_form_feed, true},
  };
  // One document judges all heads in turn, so a verdict must not depend on those given before it.
  CFolvetDoc doc;
  for (const auto& c : cases) EXPECT_EQ(doc.IsTextFile(c.head), c.text) << c.what;
}

// The number of spaces is the tab size less the column's remainder: "ab" stands at column 2, so 4
// - 2 gives two spaces. At column 4 the remainder is 0 and a full four spaces follow, so a tab is
// never dropped for already being on a stop.
TEST(ExpandTabs, MovesToTheNextStopBeyondTheColumn) {
  const struct {
    std::string in;
    int tab;
    std::string out;
  } cases[] = {
      {"ab\tc", 4, "ab  c"},
      {"abcd\te", 4, "abcd    e"},
      {"\t", 4, "    "},
      {"abc\t\tx", 4, "abc     x"},
      {"\x82\tX", 4, "\x82\tX"},          // a tab after a lead byte is its second byte
      {"\x82\xa0\tx", 4, "\x82\xa0  x"},  // a double-byte character counts two columns
      {"a\tb", 1, "a b"},
      {"ab\x82", 4, "ab\x82"},  // a lead byte at the end is copied alone
      {"", 8, ""},
  };
  CFolvetDoc doc;
  for (const auto& c : cases) EXPECT_EQ(doc.ExpandTabs(c.in, c.tab), c.out) << c.in;
}

// A cut moves one byte back when the byte behind it would be the second half of a pair. With nine
// x before the pair, its halves are bytes 10 and 11, so the first line ends at 9 bytes; with eight
// x the pair ends exactly at byte 10 and stays. An empty line still gives one display line, or
// blank lines would vanish from the sheet.
TEST(AddWrappedLine, CutsAtTheColumnWidthWithoutSplittingACharacter) {
  const std::string dbcs = "\x88\x9f";  // one double-byte character
  const struct {
    const char* what;
    std::string line;
    Strings lines;
  } cases[] = {
      {"25 bytes", std::string(25, 'x'), {std::string(10, 'x'), std::string(10, 'x'), "xxxxx"}},
      {"exactly 10", std::string(10, 'x'), {std::string(10, 'x')}},
      {"11", std::string(11, 'x'), {std::string(10, 'x'), "x"}},
      {"empty", "", {""}},
      {"pair in bytes 10-11", std::string(9, 'x') + dbcs + "y", {std::string(9, 'x'), dbcs + "y"}},
      {"pair in bytes 9-10", std::string(8, 'x') + dbcs + "y", {std::string(8, 'x') + dbcs, "y"}},
      {"lone lead at the end", std::string(10, 'x') + "\x82", {std::string(10, 'x'), "\x82"}},
      {"pairs only",
       dbcs + dbcs + dbcs + dbcs + dbcs + dbcs,
       {dbcs + dbcs + dbcs + dbcs + dbcs, dbcs}},
      {"NUL is an ordinary byte", std::string("ab\0cd", 5), {std::string("ab\0cd", 5)}},
  };
  for (const auto& c : cases) {
    // Each case gets its own document, so the lines compared are those of this one call.
    CFolvetDoc doc;
    doc.AddWrappedLine(c.line, 10);
    EXPECT_EQ(testing_support::Lines(doc), c.lines) << c.what;
  }
}

// A line end closes a line and does not open another, so "a\nbb\n" gives two lines and an empty
// file none. In "a\r\r\nb" the first CR ends "a" and the CR LF pair then ends an empty line, while
// LF CR counts as two ends. The tab case shows that expansion comes before cutting: 4 spaces and
// 80 z make 84 cells, cut into 80 and 4.
TEST(ReadDocument, SplitsLinesAtTheirEnds) {
  const struct {
    const char* what;
    std::string bytes;
    Strings lines;
  } cases[] = {
      {"empty file", "", {}},
      {"LF", "a\nbb\n", {"a", "bb"}},
      {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
      {"last line without terminator", "a\nbb", {"a", "bb"}},
      {"empty lines", "\n\na\n\n", {"", "", "a", ""}},
      {"lone CR ends a line and keeps the next byte", "a\rb\r", {"a", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},
      {"control bytes after the test window stay",
       std::string(300, 'a') + "\x0c\x1b" + "\n",
       {std::string(80, 'a'), std::string(80, 'a'), std::string(80, 'a'),
        std::string(60, 'a') + "\x0c\x1b"}},
      {"tab expanded, then cut",
       "\t" + std::string(80, 'z'),
       {"    " + std::string(76, 'z'), "zzzz"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.bytes, testing_support::A4Port()), c.lines) << c.what;
  }
}

TEST(ReadDocument, BytesPastTheTextTestStayInTheirLines) {
  // 256 bytes of plain text first, so the file is text whatever follows.
  const std::string head = std::string(255, 'p') + "\n";
  // The 255 letters are cut at 80 cells: three full lines make 240, which leaves 15.
  const Strings head_lines = {std::string(80, 'p'), std::string(80, 'p'), std::string(80, 'p'),
                              std::string(15, 'p')};
  const struct {
    const char* what;
    // The tail with a NUL is built with an explicit length, since a plain literal would end at the
    // NUL. In the lead byte cases the line end wins: 0x82 does not take the LF or CR as its second
    // byte, or the two lines would run together.
    std::string tail;
    Strings lines;
  } cases[] = {
      {"NUL inside a line", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"lead byte before a line end is alone", "ab\x82\nc", {"ab\x82", "c"}},
      {"lead byte before CR LF", "ab\x82\r\nc", {"ab\x82", "c"}},
      {"form feed and escape", "\x0cx\x1b", {"\x0cx\x1b"}},
  };
  for (const auto& c : cases) {
    Strings expected = head_lines;
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Load(head + c.tail, testing_support::A4Port()), expected) << c.what;
  }
}

TEST(ReadDocument, CrLfAndLfFilesGiveTheSameLinesAndSheetCounts) {
  std::string lf, crlf;
  for (int i = 0; i < 129; ++i) {
    lf += "line " + std::to_string(i) + "\n";
    crlf += "line " + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(Load(lf, testing_support::A4Port()), Load(crlf, testing_support::A4Port()));

  const struct {
    int lines;
    int sheets;
  } counts[] = {{0, 0}, {1, 1}, {64, 1}, {128, 2}, {129, 3}};
  // The sheet count is the line count divided by 64, rounded up: 128 lines fill two sheets and the
  // 129th needs a third. No lines means no sheet.
  for (const auto& c : counts) {
    std::string text;
    for (int i = 0; i < c.lines; ++i) text += "x\n";
    CFolvetDoc doc;
    testing_support::PieceSource source(text, {});
    ASSERT_TRUE(doc.ReadDocument(source, FileStatus{}, testing_support::A4Port()).ok());
    EXPECT_EQ(doc.m_nSheets, c.sheets) << c.lines << " lines with 64 per sheet";
  }
}

// The straightforward reading of the rules: split the file into lines, expand each
// line's tabs, then cut it. The document reads in pieces of any size and must agree.
Strings ReferenceLines(const std::string& bytes, int tab, int cpl) {
  // The helper supplies the tab expansion and holds the finished lines, so that both sides of the
  // comparison come out through the same Lines call. Splitting and cutting are worked out here,
  // apart from the reader.
  CFolvetDoc helper;
  Strings source_lines;
  std::string cur;
  // Tells a last line without an end from nothing after the last end: "a\nb" leaves it true and
  // "b" is kept, "a\n" leaves it false and no empty line is added.
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b == '\n' || b == '\r') {
      source_lines.push_back(cur);
      cur.clear();
      open = false;
      // Skips the LF of a CR LF so the pair ends one line. After a lone CR the next byte is left
      // for the next turn.
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += b;
      open = true;
    }
  }
  if (open) source_lines.push_back(cur);
  for (const std::string& line : source_lines) {
    // Cutting by the marks: a lead byte marks the byte after it as its trail.
    const std::string x = helper.ExpandTabs(line, tab);
    if (x.size() <= static_cast<std::size_t>(cpl)) {
      helper.m_lines.push_back(x);
      continue;
    }
    std::vector<bool> trail(x.size(), false);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(x[i]);
      // The step over the trail byte matters because a trail can itself lie in the lead range. In
      // 0x88 0x9F the 0x9F would otherwise count as a lead and mark the byte after it.
      if (platform::cp932::IsLeadByte(b) && i + 1 < x.size()) trail[++i] = true;
    }
    std::size_t off = 0;
    // More than cpl bytes must remain, which keeps the trail lookup in range and leaves a last
    // piece that is never empty. For nine x, a pair and "y" at cpl 10, index 10 is a trail, so 9
    // bytes are taken and the other 3 form the last line. cpl must be at least 2: at 1 a trail
    // would give n = 0 and the loop would not advance.
    while (off + cpl < x.size()) {
      const std::size_t n = trail[off + cpl] ? cpl - 1 : cpl;
      helper.m_lines.push_back(std::string_view(x).substr(off, n));
      off += n;
    }
    helper.m_lines.push_back(std::string_view(x).substr(off));
  }
  return testing_support::Lines(helper);
}

TEST(ReadDocument, ReadingInPiecesAgreesWithTheWholeLineRules) {
  // The fixed seed repeats the same 80 texts on every run, so the round number in a failure
  // message is enough to find the text again.
  std::mt19937 rng(20240611);
  // Text tokens throughout; past the 256 bytes of the text test also bytes that would
  // make a file binary there (NUL, form feed, a lead byte before a line end or a tab).
  const std::vector<std::string> text_tokens = {"a",  "bc",   " ",        "\t",       "\n",
                                                "\r", "\r\n", "\x82\xa0", "\x88\x9f", "\xb1"};
  const std::vector<std::string> late_tokens = {std::string(1, '\0'), "\x0c", "\x82", "\x82\t",
                                                "\xfc\x40"};
  const std::vector<std::vector<std::size_t>> piece_plans = {{},        {1},         {2},   {3},
                                                             {1, 2, 7}, {255, 1, 2}, {4096}};
  for (int round = 0; round < 80; ++round) {
    std::string bytes;
    const std::size_t n = rng() % 900;
    while (bytes.size() < n) {
      // Late bytes start only past index 260, clear of the 256 that are tested. Rounds with a
      // small n therefore hold text tokens alone.
      if (bytes.size() > 260 && rng() % 4 == 0) {
        bytes += late_tokens[rng() % late_tokens.size()];
      } else {
        bytes += text_tokens[rng() % text_tokens.size()];
      }
    }
    const int tab = 1 + static_cast<int>(rng() % 9);
    // Widths run from 2 to 13. Two is the least that holds a double-byte character, and
    // ReferenceLines relies on it.
    const int cpl = 2 + static_cast<int>(rng() % 12);
    const Strings expected = ReferenceLines(bytes, tab, cpl);
    // A text that failed this test would be loaded as a hex dump, and comparing it with the
    // reference lines would mean nothing.
    ASSERT_TRUE(CFolvetDoc().IsTextFile(bytes));
    for (const auto& plan : piece_plans) {
      CFolvetDoc doc;
      testing_support::PieceSource source(bytes, plan);
      ASSERT_TRUE(doc.ReadDocument(source, FileStatus{}, WithWidth(cpl, 50, tab)).ok());
      ASSERT_EQ(testing_support::Lines(doc), expected)
          << "round " << round << " tab " << tab << " cpl " << cpl << " pieces "
          << (plan.empty() ? 0 : plan[0]);
    }
  }
}

TEST(ReadDocument, TextOfDoubleByteCharactersAcrossPieceBoundaries) {
  // Every piece boundary falls inside a pair somewhere in this text.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\x82\xa0\x82\xa2 \x88\x9f\t";
  text += "\r\n";
  const Strings whole = Load(text, WithWidth(11));
  for (std::size_t piece = 1; piece <= 5; ++piece) {
    EXPECT_EQ(Load(text, WithWidth(11), {piece}), whole) << piece;
  }
  // The limit is an upper bound because 11 is odd: a cut that would split a pair falls one byte
  // earlier and leaves a line of 10.
  for (const std::string& line : whole) EXPECT_LE(line.size(), 11u);
}

TEST(ReadDocument, ClampedLayoutDecidesTheWidth) {
  CDeviceSet col_zero = testing_support::A4Port();
  col_zero.Col = 0;  // clamped to 10 cells; the margins then leave two
  CDeviceSet no_room = testing_support::A4Port();
  no_room.SpaceLeft = 900;
  const std::string text = "\x82\xa0\x82\xa0xyz\n";
  // Both layouts come down to two cells, so each pair fills a line by itself and "xyz" is cut
  // after "xy".
  for (const CDeviceSet& set : {col_zero, no_room}) {
    EXPECT_EQ(Load(text, set), (Strings{"\x82\xa0", "\x82\xa0", "xy", "z"}));
  }
}

}  // namespace
}  // namespace folvet

namespace folvet {
namespace {

// A code page whose wide characters are three bytes in two cells (as UTF-8 CJK text
// is), to hold the cutting to cells rather than bytes.
class WideCodePage : public platform::CodePage {
 public:
  const char* Name() const override { return "WIDE-TEST"; }
  bool IsLeadByte(unsigned char b) const override { return b == 0xE0; }
  std::size_t CharLength(std::string_view text, std::size_t pos) const override {
    if (static_cast<unsigned char>(text[pos]) != 0xE0) return 1;
    // The length stops at the end of the text, so a character cut off there gives 1 or 2 bytes and
    // CellWidth then counts it as one cell.
    return std::min<std::size_t>(3, text.size() - pos);
  }
  int CellWidth(std::string_view text, std::size_t pos) const override {
    return CharLength(text, pos) == 3 ? 2 : 1;
  }
  std::string CharToUtf8(std::string_view, std::size_t) const override { return "?"; }
  std::string ToUtf8(std::string_view bytes) const override { return std::string(bytes); }
  std::string FromUtf8(std::string_view utf8) const override { return std::string(utf8); }
};

TEST(OtherCodePages, CutAndExpandByCellsNotBytes) {
  static const WideCodePage wide;
  const std::string w = "\xe0\x81\x82";  // one character, three bytes, two cells
  CFolvetDoc doc(wide);
  // The character takes two cells, so two spaces reach column 4. Counting its three bytes would
  // give only one.
  EXPECT_EQ(doc.ExpandTabs(w + "\tx", 4), w + "  x");
  // The first line holds 1 + 2 + 1 = 4 cells in five bytes and the second 2 + 2 cells in six. The
  // lone 0xE0 at the end has one cell, which no longer fits, so it starts a third line.
  doc.AddWrappedLine("a" + w + "b" + w + w + "\xe0", 4);
  EXPECT_EQ(testing_support::Lines(doc), (Strings{"a" + w + "b", w + w, "\xe0"}));

  CFolvetDoc streamed(wide);
  // Reads of two bytes split all three wide characters: the first read ends in "a" and 0xE0, the
  // next brings the other two bytes. The tab stands after three cells and adds one space, which
  // fills the first line.
  testing_support::PieceSource source("a" + w + "\t" + w + w + "\n", {2});
  ASSERT_TRUE(streamed.ReadDocument(source, FileStatus{}, WithWidth(4)).ok());
  EXPECT_EQ(testing_support::Lines(streamed), (Strings{"a" + w + " ", w + w}));
}

}  // namespace
}  // namespace folvet
