/*
 * Checks the text that goes in a sheet's header and footer, from single % codes up to the six
 * configured fields. Tables of cases fill a FormatInputs, hand it to ExpandFormat with a format
 * and compare the whole result; size formatting and the length cap have tests of their own. The
 * last tests go through GetHeaderFooterText and ToLocalTime, whose results depend on the process's
 * time zone, so a fixture pins TZ to UTC around each of them and then puts the old setting back.
 */
#include "folvet/sheet/header_footer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/codepage.h"

namespace folvet {
namespace {

// Takes the month as 1 to 12 but stores it zero-based, so March goes in as 3 and is kept as 2. The
// weekday (0 is Sunday) is not derived from the date, so a new case has to pass the matching one.
LocalTime At(int year, int month1, int day, int weekday, int hour, int minute, int second) {
  LocalTime t;
  t.year = year, t.month = month1 - 1, t.day = day, t.weekday = weekday;
  t.hour = hour, t.minute = minute, t.second = second;
  return t;
}

struct ExpandCase {
  const char* text;
  LocalTime time;
  const char* expected;
};

// Month, day, hour, minute and second are all single digits, so padded and unpadded codes give
// different text: 09 from %H, 9 from %h.
const LocalTime kFriday5March1999 = At(1999, 3, 5, 5, 9, 4, 3);
// Noon and midnight are the edges of the 12-hour clock: %G gives 00 for both hour 12 and hour 0,
// and only the am/pm codes tell them apart.
const LocalTime kHalfPastNoon = At(2001, 11, 23, 5, 12, 30, 7);
const LocalTime kFivePastMidnight = At(2001, 11, 23, 5, 0, 5, 0);
const LocalTime kWednesdayEvening = At(2024, 1, 3, 3, 23, 59, 59);

TEST(ExpandFormat, DateAndTimeCodes) {
  const ExpandCase cases[] = {
      {"%Y/%M/%D", kFriday5March1999, "1999/03/05"},
      {"%y.%m.%d", kFriday5March1999, "99.3.5"},
      {"%H:%T:%S", kFriday5March1999, "09:04:03"},
      {"%h:%t:%s", kFriday5March1999, "9:4:3"},
      {"%H:%T:%S", kHalfPastNoon, "12:30:07"},
      {"%G", kHalfPastNoon, "00"},
      {"%A", kHalfPastNoon, "午後"},
      {"%g%b", kHalfPastNoon, "0pm"},
      {"%B %a", kHalfPastNoon, "PM p.m."},
      {"%h", kFivePastMidnight, "0"},
      {"%A", kFivePastMidnight, "午前"},
      {"%a %B %b %G", kFivePastMidnight, "a.m. AM am 00"},
      {"%G %g", kWednesdayEvening, "11 11"},
      {"%y", At(2005, 1, 1, 6, 0, 0, 0), "05"},
      {"%O %o %P %p", kFriday5March1999, "MARCH March MAR Mar"},
      {"%O %p", At(2000, 12, 1, 5, 0, 0, 0), "DECEMBER Dec"},
      {"%W %V %w %U %u", kWednesdayEvening, "水 WED Wed WEDNESDAY Wednesday"},
      {"%W%W", At(2024, 1, 7, 0, 0, 0, 0), "日日"},
      {"%W", At(2024, 1, 6, 6, 0, 0, 0), "土"},
      {"日付 %Y年%m月", kFriday5March1999, "日付 1999年3月"},  // text around codes is kept
  };
  for (const ExpandCase& c : cases) {
    FormatInputs in;
    in.time = c.time;
    EXPECT_EQ(ExpandFormat(c.text, in), c.expected) << c.text;
  }
}

// page counts from zero and %n adds one, so page 2 gives "Page 3"; pages is a plain count that %N
// shows unchanged.
struct PageCase {
  const char* text;
  const char* path;
  int page, pages;
  std::uint64_t size;
  const char* expected;
};

// An unknown code disappears together with its %, and so does a % at the very end. %% is consumed
// as a pair from the left: %%N gives a literal %N, and %%% gives one % while the leftover is
// dropped.
TEST(ExpandFormat, SheetPathSizeAndOddCodes) {
  const PageCase cases[] = {
      {"Page %n of %N", "/x/a.txt", 2, 5, 0, "Page 3 of 5"},
      {"%N", "/x/a.txt", 0, 0, 0, "0"},  // a document without lines
      {"%%N", "/x/a.txt", 0, 7, 0, "%N"},
      {"100%", "/x/a.txt", 0, 1, 0, "100"},
      {"%Q%x", "/x/a.txt", 0, 1, 0, ""},
      {"a%", "", 0, 1, 0, "a"},
      {"%", "", 0, 1, 0, ""},
      {"%f", "/home/user/doc/report.final.txt", 0, 1, 0, "report.final.txt"},
      {"%F", "/home/user/doc/report.txt", 0, 1, 0, "/home/user/doc/report.txt"},
      {"%f", "/home/user/dir/", 0, 1, 0, ""},
      {"%f", "plain", 0, 1, 0, "plain"},
      {"[%F|%f|%L|%l]", "", 0, 1, 1234, "[|||]"},  // no path: none of these give anything
      {"%L bytes (%l)", "/x/a.txt", 0, 1, 1234567, "1,234,567 bytes (1.2M)"},
      {"%L %l", "/x/a.txt", 0, 1, 0, "0 0"},
      {"%%%", "/x/a.txt", 0, 1, 0, "%"},
      // A "%" before a character of several bytes drops that whole character.
      {"a%日b", "/x/a.txt", 0, 1, 0, "ab"},
      {"%é%n", "/x/a.txt", 0, 1, 0, "1"},
      {"%\xF0\x9F\x98\x80|%\xEF\xBD\xB1|", "/x/a.txt", 0, 1, 0, "||"},
      {"%日", "/x/a.txt", 0, 1, 0, ""},
  };
  for (const PageCase& c : cases) {
    FormatInputs in;
    in.path = c.path;
    in.page = c.page;
    in.pages = c.pages;
    in.size = c.size;
    EXPECT_EQ(ExpandFormat(c.text, in), c.expected) << c.text;
  }
}

// Short sizes step by 1000, not 1024, and are cut rather than rounded: 98,765,432 gives 98M. One
// decimal is kept while a single digit stands before the unit, so 1234 gives 1.2K but 12345 gives
// 12K.
TEST(ExpandFormat, SizeCodes) {
  const std::tuple<std::uint64_t, const char*, const char*> cases[] = {
      {0, "0", "0"},
      {999, "999", "999"},
      {1000, "1,000", "1.0K"},
      {1234, "1,234", "1.2K"},
      {12345, "12,345", "12K"},
      {123456, "123,456", "123K"},
      {1234567, "1,234,567", "1.2M"},
      {98765432, "98,765,432", "98M"},
      {1234567890, "1,234,567,890", "1.2G"},
      {12345678901ULL, "12,345,678,901", "12G"},
      {1000000000000ULL, "1,000,000,000,000", "1.0T"},
      {18446744073709551615ULL, "18,446,744,073,709,551,615", "18E"},
  };
  for (const auto& [size, with_commas, short_form] : cases) {
    EXPECT_EQ(FormatSizeWithCommas(size), with_commas);
    EXPECT_EQ(FormatShortSize(size), short_form) << size;
  }
}

TEST(ExpandFormat, LongResultsAreCutOnACharacterBoundary) {
  std::string path = "/";
  for (int i = 0; i < 400; ++i) path += "あ";  // 1201 bytes
  FormatInputs in;
  in.path = path;
  const std::string out = ExpandFormat("%F%F%F", in);
  EXPECT_LE(out.size(), kMaxExpandedBytes);
  // Two copies of the path, 2402 bytes, are enough to compare with, because the cut falls inside
  // the first.
  EXPECT_EQ(out, platform::CutUtf8(path + path, kMaxExpandedBytes));
  // The slash and 346 three-byte characters make 1039 bytes; one more would need 1042. This count
  // therefore holds only while kMaxExpandedBytes is 1039 to 1041.
  EXPECT_EQ(out.size(), 1 + 346 * 3u);

  const std::string long_text(5000, 'x');
  EXPECT_EQ(ExpandFormat(long_text, in).size(), kMaxExpandedBytes);
}

class HeaderFooterText : public testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before setenv runs, since the pointer from getenv may not survive a
    // change to the environment.
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) old_tz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", old_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Keeps an unset TZ apart from an empty one, so that TearDown removes the variable instead of
  // leaving it set to an empty string.
  bool had_tz_ = false;
  std::string old_tz_;
};

TEST_F(HeaderFooterText, PicksTheFieldAndUsesTheFilesLastWriteTime) {
  CDeviceSet set;
  set.HeaderLeft = "HL %n";
  set.HeaderCenter = "HC %N";
  set.HeaderRight = "HR %f";
  set.FooterLeft = "%Y/%M/%D";
  set.FooterCenter = "%H:%T:%S %W";
  set.FooterRight = "%l";
  FileStatus file;
  file.path = "/tmp/notes.txt";
  file.mtime = 920637007;  // 1999-03-05 12:30:07 UTC, a Friday
  file.size = 45678;

  const char* expected[] = {"HL 2", "HC 9", "HR notes.txt", "1999/03/05", "12:30:07 金", "45K"};
  // Fields 0 to 2 are the header's left, center and right, 3 to 5 the footer's. The zero-based
  // page 1 shows as 2.
  for (int field = 0; field < 6; ++field) {
    EXPECT_EQ(GetHeaderFooterText(set, field, file, 1, 9), expected[field]) << field;
  }
  EXPECT_EQ(GetHeaderFooterText(set, 6, file, 1, 9), "");
  EXPECT_EQ(GetHeaderFooterText(set, -1, file, 1, 9), "");
}

TEST_F(HeaderFooterText, LocalTimeBreaksDownTheInstant) {
  const LocalTime t = ToLocalTime(0);
  EXPECT_EQ(std::make_tuple(t.year, t.month, t.day, t.weekday, t.hour, t.minute, t.second),
            std::make_tuple(1970, 0, 1, 4, 0, 0, 0));
}

}  // namespace
}  // namespace folvet
