/*
 * Checks how text is measured, converted and recognised as UTF-8. The cell width of single code
 * points comes first, then the UTF-8 code page, which groups a character with its marks into a
 * cluster and gives its bytes and cells, then the detection that chooses between UTF-8 and code
 * page 932 from the first bytes of a document. Broken and cut-off sequences run through all three
 * parts, since each has its own rule for them. Most tests walk a table of cases, with a trace that
 * tells which row failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/east_asian_width.h"

namespace platform {
namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

// The function takes any number, valid or not: a surrogate (0xD800) and a value past U+10FFFF
// count as one cell and are not refused.
TEST(EastAsianWidthTest, CellsOfCharacters) {
  struct Case {
    char32_t cp;
    int cells;
  };
  const Case cases[] = {
      {U'A', 1},    {U' ', 1},     {0x00E9, 1},   // é precomposed
      {0x00AD, 1},                                // soft hyphen is visible
      {0x3042, 2},  {0x6F22, 2},   {0x3000, 2},   // あ, 漢, ideographic space
      {0x30FC, 2},  {0x3001, 2},                  // ー, 、
      {0xFF21, 2},  {0xFF71, 1},                  // Ａ full-width, ｱ half-width
      {0x25CB, 1},  {0x2026, 1},                  // ○ and … are ambiguous: 1
      {0x0301, 0},  {0x3099, 0},   {0x302A, 0},   // combining marks
      {0x200B, 0},  {0x200D, 0},   {0xFE0F, 0},   // zero-width space, joiner, selector
      {0xFEFF, 0},                                // a BOM inside the text
      {0x1160, 0},  {0x1100, 2},                  // Hangul jamo: vowel joins, lead wide
      {0x1F600, 2}, {0x20000, 2},  {0xE0100, 0},  // beyond the BMP
      {0xD800, 1},  {0x10FFFF, 1}, {0x110000, 1},
  };
  for (const Case& c : cases) {
    // Cast to a plain number so that the trace shows the code point as digits.
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(EastAsianCellWidth(c.cp), c.cells);
  }
}

// The generated table must stay sorted and disjoint for the search, and the quick table
// of the BMP must agree with it at every range edge.
TEST(EastAsianWidthTest, TableIsOrderedAndLookupsAgreeAtEveryEdge) {
  using east_asian_width_detail::kWidthRangeCount;
  using east_asian_width_detail::kWidthRanges;
  // An empty or badly cut table would let the loop below pass without checking much.
  ASSERT_GT(kWidthRangeCount, 100u);
  for (std::size_t i = 0; i < kWidthRangeCount; ++i) {
    const auto& r = kWidthRanges[i];
    SCOPED_TRACE(static_cast<unsigned>(r.first));
    ASSERT_LE(r.first, r.last);
    // The table lists the exceptions only, 0 or 2 cells; a code point in no range has width 1.
    ASSERT_TRUE(r.cells == 0 || r.cells == 2);
    if (i > 0) {
      // Strictly less: if two ranges shared a code point, the result would depend on which one the
      // search hits first.
      ASSERT_LT(kWidthRanges[i - 1].last, r.first);
    }
    EXPECT_EQ(EastAsianCellWidth(r.first), r.cells);
    EXPECT_EQ(EastAsianCellWidth(r.last), r.cells);
    // Ranges may touch, for example a 0-cell range followed directly by a 2-cell one. Then first -
    // 1 belongs to the range before and is not 1 cell wide, so the check needs a real gap.
    const bool gap_before = i == 0 || kWidthRanges[i - 1].last + 1 < r.first;
    // Nothing lies below code point 0, and subtracting there would leave the valid range.
    if (gap_before && r.first > 0) {
      EXPECT_EQ(EastAsianCellWidth(r.first - 1), 1);
    }
  }
}

TEST(Utf8CodePageTest, ClustersAndCells) {
  const CodePage& cp = Utf8CodePage();
  struct Case {
    const char* name;
    std::string text;
    std::size_t pos, length;
    int cells;
  };
  // "a" and 40 combining acutes of two bytes each, 81 bytes in all. 40 must stay above
  // kMaxZeroWidthPerCluster, or the text would end before the limit is reached.
  const std::string marks40 = [] {
    std::string s = "a";
    for (int i = 0; i < 40; ++i) s += "\xCC\x81";
    return s;
  }();
  // A broken sequence takes the lead and the bytes that could still continue it: E3 81 before "x"
  // is 2 bytes. ED A0 and F4 90 stop after 1, because the second byte is not allowed after that
  // lead. The joiner row is 4 bytes of emoji plus 3 of joiner; the second emoji starts a new
  // cluster. Past the end the length is still 1, so a loop that adds it to its position moves on.
  const Case cases[] = {
      {"ascii", "ab", 0, 1, 1},
      {"precomposed e acute", "\xC3\xA9x", 0, 2, 1},
      {"e with combining acute", "e\xCC\x81x", 0, 3, 1},
      {"hiragana", "\xE3\x81\x82x", 0, 3, 2},
      {"ka with combining voiced mark", "\xE3\x81\x8B\xE3\x82\x99x", 0, 6, 2},
      {"half-width katakana", "\xEF\xBD\xB1", 0, 3, 1},
      {"emoji beyond the BMP", "\xF0\x9F\x98\x80", 0, 4, 2},
      {"joiner stays with the emoji before it", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 0,
       7, 2},
      {"variation selector", "\xE2\x9C\x8C\xEF\xB8\x8F", 0, 6, 1},
      {"mark without a base", "\xCC\x81x", 0, 2, 0},
      {"marks stop growing a cluster", marks40, 0, 1 + 2 * kMaxZeroWidthPerCluster, 1},
      {"broken: lead then ASCII", "\xE3\x81x", 0, 2, 1},
      {"broken: lone continuation", "\x80x", 0, 1, 1},
      {"broken: overlong", "\xC0\xAF", 0, 1, 1},
      {"broken: surrogate", "\xED\xA0\x80", 0, 1, 1},
      {"broken: beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 1, 1},
      {"cut off at the end", "x\xE3\x81", 1, 2, 1},
      {"lead byte at the very end", "x\xE3", 1, 1, 1},
      {"position past the end", "x", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.CharLength(c.text, c.pos), c.length);
    EXPECT_EQ(cp.CellWidth(c.text, c.pos), c.cells);
    // No row expects -1, so a Measure that leaves the output untouched is noticed.
    int cells = -1;
    EXPECT_EQ(cp.Measure(c.text, c.pos, cells), c.length);
    EXPECT_EQ(cells, c.cells);
  }
}

TEST(Utf8CodePageTest, LeadBytesBeginMultiByteCharacters) {
  const CodePage& cp = Utf8CodePage();
  EXPECT_STREQ(cp.Name(), "UTF-8");
  // An int, because an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // C0 and C1 could only begin overlong forms, and F5 upwards would lie beyond U+10FFFF.
    EXPECT_EQ(cp.IsLeadByte(static_cast<unsigned char>(b)), b >= 0xC2 && b <= 0xF4);
  }
}

TEST(Utf8CodePageTest, Conversions) {
  const CodePage& cp = Utf8CodePage();
  // A character with its marks converts as one; a broken sequence is one U+FFFD.
  EXPECT_EQ(cp.CharToUtf8("e\xCC\x81x", 0), "e\xCC\x81");
  EXPECT_EQ(cp.CharToUtf8("\xE3\x81x", 0), kFffd);
  // FF is no character, yet the mark after it still belongs to its cluster: the byte is replaced
  // and the mark is kept.
  EXPECT_EQ(cp.CharToUtf8("\xFF\xCC\x81", 0), kFffd + "\xCC\x81");
  // At the end there is nothing to convert, although CharLength reports 1 for such a position.
  EXPECT_EQ(cp.CharToUtf8("ab", 2), "");

  EXPECT_EQ(cp.ToUtf8("漢字 abc ｱ"), "漢字 abc ｱ");
  // E3 81 is one begun character and gives one U+FFFD; the two stray 80 bytes give one each; the
  // E3 at the end gives the last. The literal is split so that "b" and "c" are not read as further
  // hex digits.
  EXPECT_EQ(cp.ToUtf8("a\xE3\x81"
                      "b\x80\x80"
                      "c\xE3"),
            "a" + kFffd + "b" + kFffd + kFffd + "c" + kFffd);
  // In this direction a broken sequence turns into "?", not U+FFFD.
  EXPECT_EQ(cp.FromUtf8("日本\xE3\x81"
                        "z"),
            "日本?z");
  EXPECT_EQ(cp.FromUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// A mark in front decides at once, even before broken bytes. Without one, the sample must be free
// of broken sequences and hold at least one complete multi-byte character, so plain ASCII and an
// empty file say no. In the row cut off by the sample's end, "é" takes 2 bytes and the filler the
// sample size less 3, so E3 is the last byte inside the sample and must not count as broken.
TEST(Utf8DetectionTest, WhichFilesAreUtf8) {
  const std::string ascii_sample(kCodePageSampleBytes, 'a');
  struct Case {
    const char* name;
    std::string head;
    bool utf8;
  };
  const Case cases[] = {
      {"byte order mark", std::string(kUtf8Bom) + "abc", true},
      {"byte order mark alone", std::string(kUtf8Bom), true},
      {"byte order mark before broken bytes", std::string(kUtf8Bom) + "\x82\xA0", true},
      {"Japanese without a mark", "日本語のテキスト\n", true},
      {"one multi-byte character late in the sample", ascii_sample.substr(100) + "é", true},
      {"ASCII only", "plain text\r\n", false},
      {"empty", "", false},
      {"Shift-JIS hiragana", "\x82\xA0\x82\xA2\x82\xA4", false},
      // Half-width katakana "ﾃｽﾄ" in Shift-JIS: C3 BD is valid UTF-8, C4 then a blank is not.
      {"Shift-JIS valid for a few bytes", "\xC3\xBD\xC4 ok", false},
      {"Latin-1", "caf\xE9 au lait", false},
      {"broken late in the sample", "é" + ascii_sample.substr(200) + "\x82\xA0", false},
      {"broken only after the sample", "é" + ascii_sample + "\x82\xA0", true},
      {"character cut off by the sample's end",
       "é" + ascii_sample.substr(0, kCodePageSampleBytes - 3) + "\xE3\x81\x82", true},
      {"file ending inside a character", "é\xE3\x81", true},
      {"only a cut-off character", "ab\xE3\x81", false},
      {"overlong encoding", "\xC0\xAF\xC0\xAF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8Document(c.head), c.utf8);
    const CodePage& chosen = DetectDocumentCodePage(c.head);
    // Addresses are compared, as the code pages are shared objects. Whatever is not recognised as
    // UTF-8 gets code page 932, Latin-1 included.
    EXPECT_EQ(&chosen, c.utf8 ? &Utf8CodePage() : &Cp932CodePage());
  }
}

// Asks another question than IsUtf8Document: ASCII and empty input pass here. Tab, line ends and
// the 0x1A byte are accepted, other control bytes such as form feed, escape, NUL and DEL are not.
// A sequence cut off at the very end is forgiven, one broken in the middle is not.
TEST(Utf8DetectionTest, TextTest) {
  struct Case {
    const char* name;
    std::string head;
    bool text;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"Japanese lines", "日本語\r\n\tテキスト\n", true},
      {"end-of-file byte", "abc\x1A", true},
      {"byte order mark", std::string(kUtf8Bom) + "abc", true},
      {"C1 control as a character", "a\xC2\x85z", true},
      {"cut off at the end of the sample", "abc\xE3\x81", true},
      {"form feed", "page\x0Cnext", false},
      {"escape", "\x1B[0m", false},
      {"NUL", std::string("a\0b", 3), false},
      {"DEL", "a\x7F", false},
      {"broken sequence", "a\xE3\x81z", false},
      {"lone continuation", "a\x80z", false},
      {"Shift-JIS", "\x82\xA0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8Text(c.head), c.text);
  }
}

TEST(Utf8DetectionTest, UnicodeTextBecomesBytesThatReadBackAsUtf8) {
  // The sample is filled with "a" and ends 10 bytes before the Japanese begins, so detection would
  // see nothing but ASCII.
  const std::string late_japanese = std::string(kCodePageSampleBytes + 10, 'a') + "日本";
  EXPECT_EQ(Utf8DocumentBytes("abc\r\n"), "abc\r\n");  // ASCII reads the same either way
  EXPECT_EQ(Utf8DocumentBytes("日本\r\n語"), "日本\r\n語");
  // Japanese only after the sample: the mark in front is what tells the reader.
  EXPECT_EQ(Utf8DocumentBytes(late_japanese), std::string(kUtf8Bom) + late_japanese);
  // Closes the circle: the bytes written are recognised again by the detection.
  EXPECT_TRUE(IsUtf8Document(Utf8DocumentBytes(late_japanese)));
}

}  // namespace
}  // namespace platform
