/*
 * Checks the reading and writing of INI files by putting exact bytes on disk, calling the Ini
 * functions and comparing either the values they return or the bytes they leave. Each test gets a
 * folder and a path of its own from the fixture, and a second fixture built on it repeats its
 * tests with LF and with CRLF line ends. Single writes are expected in the file at once, while
 * writes inside an IniBatch are expected there only after a flush or the end of the batch. Where
 * permission bits matter, the calls run through RunAsUnprivileged and report back as one number.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "other_user.h"
#include "reg_test_support.h"

namespace platform {
namespace {

using regtest::ReadText;
using regtest::WriteFile;

// Replaces each '\n' by `eol`, so that expected bytes are written down once in LF form: "a\nb\n"
// with "\r\n" gives "a\r\nb\r\n". The text must not hold CRs of its own, since "\r\n" would come
// out as "\r\r\n".
std::string WithLineEnd(std::string text, const std::string& eol) {
  if (eol == "\n") return text;
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

// GoogleTest builds a new fixture object for each test, so no test finds a Setup.ini left by
// another; CreatesMissingFileAndWritesIntegers depends on that.
class IniTest : public ::testing::Test {
 protected:
  regtest::TempFolder folder_;
  // Built from folder_, so it has to stay declared after it: members are initialized in the order
  // of declaration.
  const std::string path_ = folder_ / "Setup.ini";
};

TEST_F(IniTest, AccessRules) {
  // [Setup] appears twice with [Other] in between, and both blocks must read as one section:
  // "Later" is found in the second block, while "Dup" gives the first of its three values.
  // "orphan" stands before any header and so belongs to no section.
  WriteFile(path_,
            "; comment=not a key\n"
            "orphan=before any section\n"
            "  [ Setup ]  \n"
            "  Title  =  My Product  \n"
            "Quoted=\"  spaced  \"\n"
            "Single='x'\n"
            "Mismatched=\"x'\n"
            "Lone=\"\n"
            "Empty=\n"
            "Blank=   \n"
            "EmptyQuotes=\"\"\n"
            "Long=abcdefghij\n"
            "Kana=ああああ\n"
            "NoEquals\n"
            "Dup=first\n"
            "dup=second\n"
            "[Other]\n"
            "Title=other\n"
            "[setup]\n"
            "Later=continued\n"
            "Dup=third\n");
  struct Case {
    const char* section;
    const char* key;
    // Counts bytes, not characters. Each あ takes 3 bytes in UTF-8, so a limit of 7 holds two of
    // them (6 bytes) and drops the third, which would need 9.
    std::size_t limit;
    const char* expected;
  };
  // Quotes go only when the same mark both opens and closes the value, so "x' and a lone " stay as
  // they are. The blanks inside a quoted value survive, those around an unquoted one do not.
  const Case cases[] = {
      {"Setup", "Title", kIniDefaultLimit, "My Product"},
      {"SETUP", "title", kIniDefaultLimit, "My Product"},  // names ignore case
      {"Setup", "Quoted", kIniDefaultLimit, "  spaced  "},
      {"Setup", "Single", kIniDefaultLimit, "x"},
      {"Setup", "Mismatched", kIniDefaultLimit, "\"x'"},
      {"Setup", "Lone", kIniDefaultLimit, "\""},
      {"Setup", "Empty", kIniDefaultLimit, "dflt"},  // empty reads as absent
      {"Setup", "Blank", kIniDefaultLimit, "dflt"},
      {"Setup", "EmptyQuotes", kIniDefaultLimit, "dflt"},
      {"Setup", "Missing", kIniDefaultLimit, "dflt"},
      {"Missing", "Title", kIniDefaultLimit, "dflt"},
      {"Setup", "Long", 4, "abcd"},
      {"Setup", "Kana", 7, "ああ"},   // cut on a character boundary
      {"Setup", "Missing", 2, "df"},  // the default is cut too
      {"Setup", "NoEquals", kIniDefaultLimit, "dflt"},
      {"Setup", "Dup", kIniDefaultLimit, "first"},
      {"Setup", "Later", kIniDefaultLimit, "continued"},
      {"Other", "Title", kIniDefaultLimit, "other"},
      {"Setup", "orphan", kIniDefaultLimit, "dflt"},
      {"Setup", "; comment", kIniDefaultLimit, "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(IniReadString(path_, c.section, c.key, "dflt", c.limit), c.expected);
    // A key with an empty value counts as not there, just as for reading. The test on "Missing" is
    // needed for the row with limit 2: its expected "df" differs from "dflt" although the key is
    // absent.
    EXPECT_EQ(IniHasKey(path_, c.section, c.key),
              std::string(c.expected) != "dflt" && std::string(c.key) != "Missing");
  }
}

TEST_F(IniTest, Integers) {
  WriteFile(path_,
            "[N]\nPlain=42\nBlanks=  7  \nTrailing=12abc\nQuoted=\"3\"\nWord=yes\nNeg=-5\n"
            "Empty=\nHuge=99999999999999\n");
  // The default of -1 tells two cases apart: a missing or empty value gives the default, while
  // text without leading digits, such as "yes", gives 0. Reading stops at the first character that
  // is no digit, so "12abc" gives 12 and the minus sign of "-5" gives 0. A number too large for an
  // int is held at 2147483647.
  struct Case {
    const char* key;
    int expected;
  };
  const Case cases[] = {{"Plain", 42}, {"Blanks", 7},   {"Trailing", 12},
                        {"Quoted", 3}, {"Word", 0},     {"Neg", 0},
                        {"Empty", -1}, {"Missing", -1}, {"Huge", 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IniReadInt(path_, "n", c.key, -1), c.expected);
  }
}

TEST_F(IniTest, SectionListing) {
  WriteFile(path_, "[A]\nx=1\n; c\nY = \"2\" \nx=dup\n[b]\n[a]\nz=3\n");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The blocks [A] and [a] are listed as one section in file order. Keys keep the spelling they
  // have in the file, quotes are taken off the values, and the second "x" is left out because the
  // first one wins.
  EXPECT_EQ(IniReadSection(path_, "a"), (Pairs{{"x", "1"}, {"Y", "2"}, {"z", "3"}}));
  EXPECT_EQ(IniReadSection(path_, "none"), Pairs{});
  // A section with several blocks is named once, in the spelling of its first header.
  EXPECT_EQ(IniSectionNames(path_), (std::vector<std::string>{"A", "b"}));
}

// The parameter is the line end under test. Texts are written with LF in the cases and pass
// through Text() both for the file and for the expected bytes, so the two cannot differ in their
// line ends.
class IniWriteTest : public IniTest, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string Text(const std::string& lf_text) { return WithLineEnd(lf_text, GetParam()); }
};

// Each write must leave every byte it does not own as it was, in the file's own line ends.
TEST_P(IniWriteTest, WritesKeepEveryOtherByte) {
  // The blanks after "Old", the comment, the empty line and the section behind it are there to be
  // damaged by a careless write.
  const std::string original =
      "; Product script\n"
      "\n"
      "[Setup]\n"
      "Title = Old  \n"
      "; trailing comment\n"
      "\n"
      "[Files]\n"
      "File1=a.txt\n";
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;  // null: delete the key
    std::string expected;
  };
  // A replaced value keeps the key's spelling and the blanks around '=', but the blanks behind the
  // old value go with it. A new key is placed right behind Title, before the comment and empty
  // line that close the section, and a new section goes to the end of the file. Deleting a key
  // that is not there succeeds and changes nothing.
  const Case cases[] = {
      {"replace", "setup", "TITLE", "New",
       "; Product script\n\n[Setup]\nTitle = New\n"
       "; trailing comment\n\n[Files]\nFile1=a.txt\n"},
      {"empty value", "Setup", "Title", "",
       "; Product script\n\n[Setup]\nTitle = \n"
       "; trailing comment\n\n[Files]\nFile1=a.txt\n"},
      {"add key", "Setup", "Named", "/opt/x",
       "; Product script\n\n[Setup]\nTitle = Old  \nNamed=/opt/x\n"
       "; trailing comment\n\n[Files]\nFile1=a.txt\n"},
      {"add section", "Root", "Named", "/opt/x",
       "; Product script\n\n[Setup]\nTitle = Old  \n"
       "; trailing comment\n\n[Files]\nFile1=a.txt\n[Root]\nNamed=/opt/x\n"},
      {"delete key", "SETUP", "title", nullptr,
       "; Product script\n\n[Setup]\n; trailing comment\n\n[Files]\nFile1=a.txt\n"},
      {"delete missing key", "Setup", "None", nullptr, original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path_, Text(original));
    // A null value chooses the delete; an empty string is a real write and leaves "Title = " in
    // the file.
    Status status = c.value ? IniWriteString(path_, c.section, c.key, c.value)
                            : IniDeleteKey(path_, c.section, c.key);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(ReadText(path_), Text(c.expected));
  }

  WriteFile(path_, Text(original));
  // Deleting a section takes everything from its header up to the next header, the trailing
  // comment and empty line included. The comment above the header stays.
  ASSERT_TRUE(IniDeleteSection(path_, "setup").ok());
  EXPECT_EQ(ReadText(path_), Text("; Product script\n\n[Files]\nFile1=a.txt\n"));
}

TEST_P(IniWriteTest, ByteOrderMarkIsKeptAndIgnored) {
  const std::string bom = "\xEF\xBB\xBF";
  WriteFile(path_, bom + Text("[Setup]\nTitle=x\n"));
  // Were the mark taken as text, the first line would not start with '[' and the header would be
  // missed, so this read would give the empty default.
  EXPECT_EQ(IniReadString(path_, "Setup", "Title", ""), "x");
  ASSERT_TRUE(IniWriteString(path_, "Setup", "Title", "y").ok());
  ASSERT_TRUE(IniWriteString(path_, "New", "K", "v").ok());
  EXPECT_EQ(ReadText(path_), bom + Text("[Setup]\nTitle=y\n[New]\nK=v\n"));

  // With nothing but the mark in the file there is no line end to copy, so the new lines end in LF
  // for both parameters.
  WriteFile(path_, bom);
  ASSERT_TRUE(IniWriteString(path_, "S", "K", "v").ok());
  EXPECT_EQ(ReadText(path_), bom + "[S]\nK=v\n");
}

// The generator supplies names because GoogleTest allows only letters, digits and underscores in
// them, which rules out the line ends themselves.
INSTANTIATE_TEST_SUITE_P(LineEnds, IniWriteTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return info.param == "\n" ? "LF" : "CRLF"; });

TEST_F(IniTest, LastLineWithoutLineEnd) {
  // The unfinished last line must get its line end before a new line follows, or the two would
  // join into "k=1n=2". The end used is the one the file already has, here CRLF.
  WriteFile(path_, "[A]\r\nk=1");
  ASSERT_TRUE(IniWriteString(path_, "A", "n", "2").ok());
  EXPECT_EQ(ReadText(path_), "[A]\r\nk=1\r\nn=2\r\n");
  WriteFile(path_, "[A]\nk=1");
  ASSERT_TRUE(IniWriteString(path_, "B", "n", "2").ok());
  EXPECT_EQ(ReadText(path_), "[A]\nk=1\n[B]\nn=2\n");
  // Replacing the value of an unfinished last line adds no line end, since nothing follows it.
  WriteFile(path_, "[A]\nk=1");
  ASSERT_TRUE(IniWriteString(path_, "A", "k", "22").ok());
  EXPECT_EQ(ReadText(path_), "[A]\nk=22");
}

// A line ends at CR, LF or CR LF wherever it is: a lone CR is never part of a value or
// a name, whether a write has added a line behind it or not.
TEST_F(IniTest, LoneCarriageReturnEndsALine) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  };
  // The last row has a header without its closing bracket, which still opens section A, and the CR
  // must not become part of that name. Its empty key marks it as a check of section names only.
  const Case reads[] = {
      {"[A]\rk=1\r", "A", "k", "1"},
      {"[A]\r\nk=1\r", "A", "k", "1"},
      {"[A]\nk=1\rj=2\n", "A", "j", "2"},
      {"[A]\nk=1\rj=2\n", "A", "k", "1"},
      {"[A\r", "A", "", ""},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.file);
    WriteFile(path_, c.file);
    if (*c.key != '\0') {
      EXPECT_EQ(IniReadString(path_, c.section, c.key, "none"), c.value);
    }
    EXPECT_EQ(IniSectionNames(path_), std::vector<std::string>{c.section});
  }
  // A write behind such a line leaves its value alone and adds no second section.
  WriteFile(path_, "[A]\nk=1\r");
  // Only the values are compared here, so the test leaves open which line end the write puts
  // behind the old line.
  ASSERT_TRUE(IniWriteString(path_, "A", "n", "2").ok());
  EXPECT_EQ(IniReadString(path_, "A", "k", ""), "1");
  EXPECT_EQ(IniReadString(path_, "A", "n", ""), "2");
  // If the CR counted as part of the header's name, the write would not find [A] and would add a
  // second one.
  WriteFile(path_, "[A]\r");
  ASSERT_TRUE(IniWriteString(path_, "A", "n", "2").ok());
  EXPECT_EQ(IniSectionNames(path_), std::vector<std::string>{"A"});
  EXPECT_EQ(IniReadString(path_, "A", "n", ""), "2");
  // Replacing the value before a lone CR keeps the CR as the line's end.
  WriteFile(path_, "[A]\rk=1\rj=2");
  ASSERT_TRUE(IniWriteString(path_, "A", "k", "3").ok());
  EXPECT_EQ(ReadText(path_), "[A]\rk=3\rj=2");
}

TEST_F(IniTest, DuplicatesFirstWinsAndDeleteRemovesAll) {
  WriteFile(path_, "[A]\nk=1\n[B]\n[a]\nK=2\n");
  // A write changes the first occurrence, which is the one reads return; the "K=2" in the later
  // block stays hidden.
  ASSERT_TRUE(IniWriteString(path_, "a", "k", "9").ok());
  EXPECT_EQ(ReadText(path_), "[A]\nk=9\n[B]\n[a]\nK=2\n");
  // Both occurrences have to go: with only the first removed, the hidden "K=2" would become the
  // value. The headers stay even when their sections are empty.
  ASSERT_TRUE(IniDeleteKey(path_, "A", "k").ok());
  EXPECT_EQ(ReadText(path_), "[A]\n[B]\n[a]\n");
  EXPECT_EQ(IniReadString(path_, "A", "k", "gone"), "gone");

  WriteFile(path_, "[A]\nk=1\n[B]\nj=2\n[a]\nK=2\n");
  // Both blocks of the section go, the one before [B] and the one after it.
  ASSERT_TRUE(IniDeleteSection(path_, "a").ok());
  EXPECT_EQ(ReadText(path_), "[B]\nj=2\n");
}

TEST_F(IniTest, CreatesMissingFileAndWritesIntegers) {
  // The first write creates the file and its section, with LF since there is no line end to
  // follow; the second adds to the same section.
  ASSERT_TRUE(IniWriteInt(path_, "Setup", "Count", -3).ok());
  ASSERT_TRUE(IniWriteInt(path_, "Setup", "Other", 12).ok());
  EXPECT_EQ(ReadText(path_), "[Setup]\nCount=-3\nOther=12\n");
  EXPECT_EQ(IniReadInt(path_, "Setup", "Other", 0), 12);
  // With no batch open there is nothing held back, and the flush still counts as a success.
  EXPECT_TRUE(IniFlush(path_).ok());
  // Deleting from a file that is not there changes nothing and creates nothing.
  const std::string missing = folder_ / "none.ini";
  EXPECT_TRUE(IniDeleteKey(missing, "A", "b").ok());
  EXPECT_TRUE(IniDeleteSection(missing, "A").ok());
  EXPECT_EQ(regtest::ListFolder(folder_.path()), std::vector<std::string>{"Setup.ini"});
}

TEST_F(IniTest, KeepsPermissionBits) {
  WriteFile(path_, "[A]\nk=1\n");
  // 0640 is not what a new file usually gets, so a write that puts a new file in place of the old
  // one has to carry the mode over to pass.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(IniWriteString(path_, "A", "k", "2").ok());
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(regtest::ListFolder(folder_.path()), std::vector<std::string>{"Setup.ini"});
}

TEST_F(IniTest, RefusesTextThatWouldReadBackDifferently) {
  const std::string original = "[A]\nk=1\n";
  WriteFile(path_, original);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Each row would be read back as something else: a line break ends the value early, ']' ends the
  // section name, '=' splits the key in the wrong place, a leading '[' makes a header, a leading
  // ';' a comment, and a leading blank is trimmed off. Empty names are refused as well.
  const Case cases[] = {
      {"A", "k", "1\n[Evil]\nx=y"},
      {"A", "k", "1\r"},
      {"A\n", "k", "v"},
      {"A]", "k", "v"},
      {"", "k", "v"},
      {"A", "", "v"},
      {"A", "a=b", "v"},
      {"A", "[x", "v"},
      {"A", ";x", "v"},
      {"A", " k", "v"},
      // A section header's name is read trimmed, so these could never be found again
      // (and every later write would add another section).
      {" A", "k", "v"},
      {"A ", "k", "v"},
      {"\tA", "k", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
    EXPECT_FALSE(IniWriteString(path_, c.section, c.key, c.value).ok());
    // A refusal has to come before the file is touched.
    EXPECT_EQ(ReadText(path_), original);
  }
}

TEST_F(IniTest, UnreadableOrUnwritableFiles) {
  // A folder in place of the file: reads give defaults, writes fail.
  const std::string folder_path = folder_ / "dir.ini";
  ASSERT_EQ(mkdir(folder_path.c_str(), 0755), 0);
  EXPECT_EQ(IniReadString(folder_path, "A", "k", "d"), "d");
  EXPECT_EQ(IniReadInt(folder_path, "A", "k", 5), 5);
  EXPECT_TRUE(IniReadSection(folder_path, "A").empty());
  EXPECT_FALSE(IniWriteString(folder_path, "A", "k", "v").ok());
  // Unlike a file that is not there, where a delete succeeds because nothing needs doing, a path
  // that cannot be read as a file makes the delete fail.
  EXPECT_FALSE(IniDeleteKey(folder_path, "A", "k").ok());

  // A file in a folder that does not exist.
  EXPECT_FALSE(IniWriteString(folder_ / "no/such/file.ini", "A", "k", "v").ok());
}

// Permission bits are the point here, so as root the checks run as another user.
TEST_F(IniTest, ReadOnlyAndUnreadableFiles) {
  // Replacing a file by rename needs write permission on the folder, not on the file. With the
  // folder open to all, the writes below can fail only because the file's own mode is respected.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);  // the folder would allow a rename
  const std::string locked = folder_ / "locked.ini";
  WriteFile(locked, "[A]\nk=1\n");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  // The body may run in a forked child, whose failed expectations would be lost to this process.
  // So each call gets its own bit in the result, and a result of 2, for example, means that only
  // the write went wrong.
  EXPECT_EQ(filestest::RunAsUnprivileged([&] {
              return (IniReadString(locked, "A", "k", "d") == "1" ? 0 : 1) |
                     (IniWriteString(locked, "A", "k", "2").ok() ? 2 : 0) |
                     (IniDeleteSection(locked, "A").ok() ? 4 : 0);
            }),
            0);
  EXPECT_EQ(ReadText(locked), "[A]\nk=1\n");

  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  EXPECT_EQ(filestest::RunAsUnprivileged([&] {
              return (IniReadString(locked, "A", "k", "d") == "d" ? 0 : 1) |
                     (IniReadInt(locked, "A", "k", 7) == 7 ? 0 : 2) |
                     (IniWriteString(locked, "A", "k", "2").ok() ? 4 : 0);
            }),
            0);
  // When the tests do not run as root, the mode binds this process too, so it must be opened again
  // before ReadText.
  ASSERT_EQ(chmod(locked.c_str(), 0644), 0);
  EXPECT_EQ(ReadText(locked), "[A]\nk=1\n");
}

// Files are parsed once and kept; whatever another writer does to the file in between
// (at once, in the same tick of the file clock, keeping its size) the next read sees.
TEST_F(IniTest, ChangesByOtherWritersAreSeen) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* expected;
  };
  const std::string other = folder_ / "other.ini";
  // The order matters, as each change starts from what the one before it left. The first keeps the
  // size at 8 bytes, so neither size nor a coarse file time would show it.
  const Case cases[] = {
      {"rewritten in place, same size", [&] { WriteFile(path_, "[A]\nk=2\n"); }, "2"},
      {"replaced by rename",
       [&] {
         WriteFile(other, "[A]\nk=3\n");
         ASSERT_EQ(rename(other.c_str(), path_.c_str()), 0);
       },
       "3"},
      {"grown", [&] { WriteFile(path_, "[A]\nk=44\n"); }, "44"},
      {"removed", [&] { ASSERT_EQ(unlink(path_.c_str()), 0); }, "none"},
      {"back again", [&] { WriteFile(path_, "[A]\nk=5\n"); }, "5"},
  };
  WriteFile(path_, "[A]\nk=1\n");
  // This read makes the library parse and keep the file; without it the first change would be met
  // by a fresh parse and prove nothing.
  ASSERT_EQ(IniReadString(path_, "A", "k", "none"), "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(IniReadString(path_, "A", "k", "none"), c.expected);
  }
  // Our own write, then another writer's of the same size at once.
  ASSERT_TRUE(IniWriteString(path_, "A", "k", "6").ok());
  // What the library keeps after its own write must not hide this change either.
  WriteFile(path_, "[A]\nk=7\n");
  EXPECT_EQ(IniReadString(path_, "A", "k", "none"), "7");
  // The write has to start from the file as it is now: working from the kept "k=6" would undo the
  // other writer's 7.
  ASSERT_TRUE(IniWriteString(path_, "A", "j", "8").ok());
  EXPECT_EQ(ReadText(path_), "[A]\nk=7\nj=8\n");
}

// Inside a batch the file stays as it was until the flush, reads see the batch's own
// writes, and what is written in the end is byte for byte what single writes give.
TEST_P(IniWriteTest, BatchWritesOnceWithTheSameBytes) {
  // The last line has no line end, so the edits also cover finishing it before new lines are
  // added.
  const std::string original = Text("; log\n[Setup]\nName = x\n\n[Other]\nK=v");
  const std::string single = folder_ / "single.ini";
  auto edits = [&](const std::string& path) {
    ASSERT_TRUE(IniWriteString(path, "Setup", "Name", "y").ok());
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(
          IniWriteString(path, "CopiedFile", std::to_string(i), "/f" + std::to_string(i)).ok());
    }
    ASSERT_TRUE(IniWriteInt(path, "CopiedFile", "Count", 40).ok());
    ASSERT_TRUE(IniWriteString(path, "other", "New", "n").ok());
    ASSERT_TRUE(IniDeleteKey(path, "CopiedFile", "7").ok());
  };
  WriteFile(single, original);
  edits(single);
  // An ASSERT inside the lambda leaves only the lambda, so the test has to ask for the failure
  // itself.
  ASSERT_FALSE(HasFatalFailure());

  WriteFile(path_, original);
  {
    IniBatch batch(path_);
    edits(path_);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ReadText(path_), original);
    EXPECT_EQ(IniReadString(path_, "copiedfile", "39", ""), "/f39");
    EXPECT_EQ(IniReadString(path_, "CopiedFile", "7", "gone"), "gone");
    // Numbered reading stops at the first gap: key 7 is deleted, so keys 0 to 6 give 7 values
    // although 8 to 39 exist.
    EXPECT_EQ(IniReadNumbered(path_, "CopiedFile", "", 0).size(), 7u);
    ASSERT_TRUE(batch.Flush().ok());
    EXPECT_EQ(ReadText(path_), ReadText(single));
    // The batch goes on after a flush. This write is held back again and reaches the file when the
    // batch ends with the block, which the last comparison checks.
    ASSERT_TRUE(IniWriteString(path_, "Setup", "After", "flush").ok());
    EXPECT_EQ(ReadText(path_), ReadText(single));
  }
  ASSERT_TRUE(IniWriteString(single, "Setup", "After", "flush").ok());
  EXPECT_EQ(ReadText(path_), ReadText(single));
}

// A batch's file that cannot be written: the writes are taken, the flush says so, and
// nothing of them is read back afterwards as if it had been written.
TEST_F(IniTest, BatchFlushReportsAFileThatCannotBeWritten) {
  const std::string nowhere = folder_ / "no/such/file.ini";
  {
    IniBatch batch(nowhere);
    EXPECT_TRUE(IniWriteString(nowhere, "A", "k", "v").ok());
    EXPECT_EQ(IniReadString(nowhere, "A", "k", ""), "v");
    EXPECT_FALSE(batch.Flush().ok());
    // After the failed flush the write itself may be taken or refused; what must not happen is
    // that write and flush both report success.
    EXPECT_FALSE(IniWriteString(nowhere, "A", "k", "v").ok() && IniFlush(nowhere).ok());
  }
  EXPECT_EQ(IniReadString(nowhere, "A", "k", "none"), "none");
}

// A file that is there but cannot be read is never replaced by a batch's few keys.
TEST_F(IniTest, BatchNeverReplacesAFileItCouldNotRead) {
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
  const std::string hidden = folder_ / "hidden.ini";
  WriteFile(hidden, "[A]\nk=1\n");
  // Mode 0222 allows writing but not reading, so an attempt to write would go through while the
  // old contents stay unknown.
  ASSERT_EQ(chmod(hidden.c_str(), 0222), 0);
  EXPECT_EQ(filestest::RunAsUnprivileged([&] {
              IniBatch batch(hidden);
              const bool written = IniWriteString(hidden, "B", "j", "2").ok();
              // The write must be taken and the flush must fail. The batch then ends as the body
              // returns, still inside the child, so the check of the file also covers what its
              // destructor does.
              return written && !batch.Flush().ok() ? 0 : 1;
            }),
            0);
  ASSERT_EQ(chmod(hidden.c_str(), 0644), 0);
  EXPECT_EQ(ReadText(hidden), "[A]\nk=1\n");
}

TEST_F(IniTest, NumberedKeys) {
  // The numbers decide the order, not the place in the file, and F3 is found in the section's
  // second block. F5 belongs to [M] and must not join the list.
  WriteFile(path_, "[L]\nF1=a\nf2=\"b\"\nF4=d\n[l]\nF3=c\nF0=z\n[M]\nF5=e\n");
  EXPECT_EQ(IniReadNumbered(path_, "L", "F", 1), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(IniReadNumbered(path_, "L", "F", 0, 1),
            (std::vector<std::string>{"z", "a", "b", "c", "d"}));
  // An empty value ends the list like a missing key, so "c" is never reached.
  WriteFile(path_, "[L]\n0=a\n1=\n2=c\n");
  EXPECT_EQ(IniReadNumbered(path_, "L", "", 0), std::vector<std::string>{"a"});
  EXPECT_TRUE(IniReadNumbered(path_, "None", "", 0).empty());
}

}  // namespace
}  // namespace platform
