#include "platform/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Strings, CaseFoldingTouchesOnlyAsciiLetters) {
  // "Ａ" (full-width A) in UTF-8 and a Shift-JIS "ア" whose second byte is 'A':
  // the lead bytes must stay, and 0xC1 must not turn into 0xE1 as a Latin-1
  // locale would have it.
  EXPECT_EQ(Lower("ReadMe.TXT"), "readme.txt");
  EXPECT_EQ(Lower("\xEF\xBC\xA1"), "\xEF\xBC\xA1");
  EXPECT_EQ(Lower("\x83"
                  "A\xC1"),
            "\x83"
            "a\xC1");
  EXPECT_EQ(Lower("@[`{"), "@[`{");
}

TEST(Strings, ComparisonsWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
    bool starts;
  };
  const Case cases[] = {
      {"Setup", "setup", true, true}, {"%SYSTEM%\\x", "%system%", false, true},
      {"set", "setup", false, false},  // a prefix longer than the text
      {"", "", true, true},           {"abc", "", false, true},
      {"\xC1", "\xE1", false, false},  // not letters outside ASCII
      {"[", "{", false, false},        // 0x5B and 0x7B differ by 0x20 but are not letters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.starts) << c.a << " / " << c.b;
  }
  EXPECT_TRUE(EndsWith("app.desktop", ".desktop"));
  EXPECT_FALSE(EndsWith("app.DESKTOP", ".desktop"));
  EXPECT_FALSE(EndsWith("op", ".desktop"));
}

TEST(Strings, TrimTakesBlanksOrWholeLineEnds) {
  EXPECT_EQ(Trim(" \tkey = v \t"), "key = v");
  EXPECT_EQ(Trim("value\r\n"), "value\r\n");  // only blanks by default
  EXPECT_EQ(Trim("  [Group]\r\n", kSpaces), "[Group]");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\xE3\x80\x80x\xE3\x80\x80"),
            "\xE3\x80\x80x\xE3\x80\x80");  // ideographic space stays
}

}  // namespace
}  // namespace platform
