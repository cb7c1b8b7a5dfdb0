#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(Cp932ClassesTest, RangeEdges) {
  struct Case {
    unsigned char byte;
    bool lead, trail, kana, printable;
  };
  const Case cases[] = {
      {0x1F, false, false, false, false}, {0x20, false, false, false, true},
      {0x3F, false, false, false, true},  {0x40, false, true, false, true},
      {0x7E, false, true, false, true},   {0x7F, false, false, false, false},
      {0x80, false, true, false, false},  {0x81, true, true, false, false},
      {0x9F, true, true, false, false},   {0xA0, false, true, false, false},
      {0xA1, false, true, true, false},   {0xDF, false, true, true, false},
      {0xE0, true, true, false, false},   {0xFC, true, true, false, false},
      {0xFD, false, false, false, false}, {0xFF, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp932::IsLeadByte(c.byte), c.lead);
    EXPECT_EQ(Cp932CodePage().IsLeadByte(c.byte), c.lead);
    EXPECT_EQ(cp932::IsTrailByte(c.byte), c.trail);
    EXPECT_EQ(cp932::IsSingleByteKana(c.byte), c.kana);
    EXPECT_EQ(cp932::IsPrintableAscii(c.byte), c.printable);
  }
}

TEST(Cp932CodePageTest, CharLengthAndCellsKeepPairsTogether) {
  const CodePage& cp = Cp932CodePage();
  // "A", "あ" (82 A0), half-width "ｱ" (B1), a lead byte with a non-trail byte, a lone
  // lead byte at the very end.
  const std::string text = "A\x82\xA0\xB1\x88\x20\x82";
  struct Case {
    std::size_t pos, length;
  };
  const Case cases[] = {{0, 1}, {1, 2}, {3, 1}, {4, 2}, {6, 1}, {7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(cp.CharLength(text, c.pos), c.length);
    EXPECT_EQ(cp.CellWidth(text, c.pos), static_cast<int>(c.length));
  }
}

TEST(Cp932CodePageTest, CharToUtf8) {
  const CodePage& cp = Cp932CodePage();
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"A", "A"},
      {"\x82\xA0", "あ"},
      {"\x95\x5C", "表"},  // trail byte that is also a backslash
      {"\xB1", "ｱ"},
      {"\x87\x40", "①"},
      {"\x80", "\xEF\xBF\xBD"},  // unassigned single byte
      {"\xFD", "\xEF\xBF\xBD"},
      {"\x85\x40", "\xEF\xBF\xBD"},  // unassigned double-byte code
      {"\x82\x20", "\xEF\xBF\xBD"},  // lead byte with a byte that cannot trail
      {"\x82", "\xEF\xBF\xBD"},      // lead byte cut off at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(cp.CharToUtf8(c.bytes, 0), c.utf8);
  }
  EXPECT_EQ(cp.CharToUtf8("x\x8A\xBFy", 1), "漢");
}

TEST(Cp932CodePageTest, StringConversions) {
  const CodePage& cp = Cp932CodePage();
  EXPECT_EQ(cp.ToUtf8("\x8A\xBF\x8E\x9A abc \xB1\xB2"), "漢字 abc ｱｲ");
  // A damaged pair costs one character; the byte behind it is still read.
  EXPECT_EQ(cp.ToUtf8("\x82 A\x82"), "\xEF\xBF\xBD A\xEF\xBF\xBD");
  EXPECT_EQ(cp.ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));

  EXPECT_EQ(cp.FromUtf8("漢字 abc ｱｲ"), "\x8A\xBF\x8E\x9A abc \xB1\xB2");
  // Not in CP932 (euro sign, emoji) and invalid UTF-8: one "?" each, the rest kept.
  EXPECT_EQ(cp.FromUtf8("a€b😀c"), "a?b?c");
  EXPECT_EQ(cp.FromUtf8("a\xFF"
                        "b\xE3\x81"),
            "a?b?");
  EXPECT_EQ(cp.FromUtf8("a\xE3\x81"
                        "b\x80\x80"
                        "c"),
            "a?b?c");
  EXPECT_EQ(cp.FromUtf8(""), "");
  const std::string long_text(10000, 'x');
  EXPECT_EQ(cp.FromUtf8(long_text + "あ"), long_text + "\x82\xA0");
}

TEST(Cp932CodePageTest, RoundTripOfEveryDoubleByteCharacter) {
  const CodePage& cp = Cp932CodePage();
  int converted = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!cp932::IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!cp932::IsTrailByte(static_cast<unsigned char>(trail))) continue;
      const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = cp.CharToUtf8(bytes, 0);
      ASSERT_EQ(cp.ToUtf8(bytes), utf8);
      if (utf8 == "\xEF\xBF\xBD") continue;
      ++converted;
      // Codes with duplicates (NEC and IBM extensions) come back as one canonical code,
      // which converts to the same character.
      ASSERT_EQ(cp.ToUtf8(cp.FromUtf8(utf8)), utf8) << lead << " " << trail;
    }
  }
  EXPECT_GT(converted, 7000);  // JIS X 0208 alone has more than 6800 characters
}

TEST(Cp932CodePageTest, ConvertsFromSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 500; ++i) {
        if (Cp932CodePage().FromUtf8("表示") != "\x95\x5C\x8E\xA6") ++failures[t];
        if (Cp932CodePage().ToUtf8("\x95\x5C\x8E\xA6") != "表示") ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

TEST(Utf8Test, CharLength) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", 1},
      {"é", 2},
      {"あ", 3},
      {"😀", 4},
      {"\xE3\x81", 1},      // cut off
      {"\x80", 1},          // stray continuation byte
      {"\xC0\xAF", 1},      // overlong
      {"\xED\xA0\x80", 1},  // surrogate
      {"\xF5\x80\x80\x80", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8CharLength(c.text, 0), c.length);
  }
}

TEST(Utf8Test, CutNeverSplitsACharacter) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"abc", 2, "ab"},
      {"abc", 0, ""},    {"aあ", 3, "a"},   {"aあ", 4, "aあ"},
      {"ああ", 5, "あ"}, {"😀x", 3, ""},     {"a\xFF\xFE", 2, "a\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.limit));
    EXPECT_EQ(CutUtf8(c.text, c.limit), c.expected);
  }
}

}  // namespace
}  // namespace platform
