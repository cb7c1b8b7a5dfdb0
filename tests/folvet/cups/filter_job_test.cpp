// The CUPS filter's job: its arguments, CUPS's option text and the paper names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "folvet/cups/filter_job.h"

namespace folvet {
namespace {

using ::testing::ElementsAreArray;
using Options = std::vector<std::pair<std::string, std::string>>;

// Tables of input and expected result drive the option and paper parsers on their own, and the
// last test passes the same kinds of text through ParseFilterArguments as its fifth argument. An
// option without a value becomes "true", or "false" when it starts with "no", and quotes or a
// backslash keep a space inside a value. An unclosed quote runs to the end of the text instead of
// failing. Bad arguments give no job and a message in error.
TEST(CupsOptionsTest, ParsesAsCupsDoes) {
  const struct {
    const char* text;
    Options options;
  } cases[] = {
      {"", {}},
      {"folvet-set=A4Port2 media=A4", {{"folvet-set", "A4Port2"}, {"media", "A4"}}},
      {"  job-uuid=urn:uuid:1  \t landscape ", {{"job-uuid", "urn:uuid:1"}, {"landscape", "true"}}},
      {"nocollate", {{"collate", "false"}}},
      {"folvet-set=\"My Set\" title='a b'", {{"folvet-set", "My Set"}, {"title", "a b"}}},
      {"a=x\\ y b=\"q\\\"uote\"", {{"a", "x y"}, {"b", "q\"uote"}}},
      {"folvet-set=日本語 x=", {{"folvet-set", "日本語"}, {"x", ""}}},
      {"a=\"unclosed", {{"a", "unclosed"}}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(ParseCupsOptions(c.text), ElementsAreArray(c.options)) << c.text;
}

// Short names ignore case, and A4Rotated still gives 210 x 297, so the sides are not swapped. A
// custom size without a unit is in points: 612 / 72 * 25.4 = 215.9 mm.
TEST(PaperNameTest, NamedAndSelfDescribingSizes) {
  const struct {
    const char* name;
    double width, height;  // 0: no size
  } cases[] = {
      {"A4", 210, 297},
      {"a4", 210, 297},
      {"A4.Fullbleed", 210, 297},
      {"A4Rotated", 210, 297},
      {"Letter", 215.9, 279.4},
      {"B5", 182, 257},
      {"iso_a5_148x210mm", 148, 210},
      {"na_letter_8.5x11in", 215.9, 279.4},
      {"jis_b4_257x364mm", 257, 364},
      {"Custom.100x200mm", 100, 200},
      {"Custom.612x792", 215.9, 279.4},
      {"Custom.10x20cm", 100, 200},
      {"Plain", 0, 0},
      {"iso_a4_210xmm", 0, 0},
      {"Custom.-5x10mm", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const std::optional<PaperMm> paper = PaperFromName(c.name);
    if (c.width == 0) {
      EXPECT_FALSE(paper) << c.name;
      continue;
    }
    ASSERT_TRUE(paper) << c.name;
    EXPECT_NEAR(paper->width, c.width, 0.01) << c.name;
    EXPECT_NEAR(paper->height, c.height, 0.01) << c.name;
  }
  // The carriage return after Letter must not become part of the name. Below, a line starting with
  // "*%" is a PPD comment and sets no default.
  const std::optional<PaperMm> ppd =
      PpdDefaultPaper("*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize\n*DefaultPageSize: Letter\r\n");
  ASSERT_TRUE(ppd);
  EXPECT_NEAR(ppd->width, 215.9, 0.01);
  EXPECT_FALSE(PpdDefaultPaper("*%DefaultPageSize: A4\n"));
}

TEST(FilterArgumentsTest, JobOptionsAndErrors) {
  std::string error;
  // The media option is a list: Plain has no size, so the paper comes from the next entry, 148 mm
  // wide.
  std::optional<FilterJob> job =
      ParseFilterArguments({"42", "alice", "notes.txt", "2",
                            "media=Plain,iso_a5_148x210mm folvet-set=A4Port2", "/spool/d42"},
                           &error);
  ASSERT_TRUE(job) << error;
  EXPECT_EQ(job->job_id, "42");
  EXPECT_EQ(job->title, "notes.txt");
  EXPECT_EQ(job->copies, 2);
  EXPECT_EQ(job->file, "/spool/d42");
  EXPECT_EQ(job->set_name, "A4Port2");
  ASSERT_TRUE(job->paper);
  EXPECT_EQ(job->paper->width, 148);

  job = ParseFilterArguments({"1", "u", "t", "1", ""}, &error);
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->file.empty()) << "standard input";
  EXPECT_TRUE(job->set_name.empty());
  EXPECT_FALSE(job->paper) << "the queue's default";

  // Too few or too many arguments are answered with the program's name, a bad value with the value
  // or the option. In the last row the option text holds two backslashes, which unescape to one in
  // the set name.
  const struct {
    std::vector<std::string> args;
    const char* in_error;
  } bad[] = {
      {{"1", "u", "t", "1"}, "folvettopdf"},
      {{"1", "u", "t", "1", "", "f", "extra"}, "folvettopdf"},
      {{"1", "u", "t", "0", ""}, "0"},
      {{"1", "u", "t", "two", ""}, "two"},
      {{"1", "u", "t", "1.5", ""}, "1.5"},
      {{"1", "u", "t", "1", "folvet-set="}, "folvet-set"},
      {{"1", "u", "t", "1", "folvet-set=a\\\\b"}, "folvet-set"},
  };
  for (const auto& c : bad) {
    // Cleared so that a message left by the previous row cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(ParseFilterArguments(c.args, &error)) << c.in_error;
    EXPECT_NE(error.find(c.in_error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace folvet
