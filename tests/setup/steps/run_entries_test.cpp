/*
 * Checks how the numbered [Go2] entries of a Setup.ini are split, run and reported. The fixture
 * tests write the ini, call RunEntries with a key prefix such as Make or Erase, and compare what
 * the fakes recorded: program starts in system_, message boxes in messages_. Library entries are
 * not faked: a small shared library is compiled and loaded, and a mark file shows that its routine
 * ran. The last two tests call the splitting functions directly and need no fixture.
 */
#include "setup/run_entries.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "step_fixture.h"

namespace setup {
namespace {

class RunEntriesTest : public StepTest {
 protected:
  // Builds a small library with the routine Touch, which appends a line to $GO2_MARK.
  // Returns false (the test then skips) when no compiler is at hand.
  bool BuildLibrary(const std::string& path) {
    const std::string source = root_ + "/touch.cpp";
    WriteText(source,
              "#include <cstdio>\n#include <cstdlib>\n"
              "extern \"C\" void Touch() {\n"
              "  if (FILE* f = std::fopen(std::getenv(\"GO2_MARK\"), \"a\")) {\n"
              "    std::fputs(\"called\\n\", f); std::fclose(f);\n  }\n}\n");
    // The linker does not create a missing output folder, and the shared home is emptied before
    // each test.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string command =
        "c++ -shared -fPIC -o '" + path + "' '" + source + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && Exists(path);
  }
  std::string mark_;
};

TEST_F(RunEntriesTest, LibraryRoutinesAndTheThreeFailureLists) {
  const std::string library = folders_.system_dir + "/libsample.so";
  if (!BuildLibrary(library)) GTEST_SKIP() << "no C++ compiler (c++) to build the test library";
  mark_ = root_ + "/mark";
  // Touch runs inside this process and takes its file path from the environment, so the variable
  // must be set before RunEntries.
  setenv("GO2_MARK", mark_.c_str(), 1);
  // Make2 to Make4 only ask whether the file exists; the marker matches in either case and the
  // third field becomes a note. In Make6 and Make8 "hide" silences the failure, and Make9, with an
  // empty command, leaves no trace.
  WriteIni(
      "[Setup]\nName=Sample\n[Go2]\n"
      "Make0=%system%/libsample.so;Touch\n"
      "Make1=%SYSTEM%/libsample.so;Touch;hide\n"
      "Make2=%system%/libsample.so;#CheckExist;never shown\n"
      "Make3=/nowhere/libgone.so;#checkexist;Install the runtime first\n"
      "Make4=/nowhere/libnote.so;#CheckExist\n"
      "Make5=/nowhere/libload.so;Init\n"
      "Make6=/nowhere/libquiet.so;Init;hide\n"
      "Make7=%system%/libsample.so;Missing\n"
      "Make8=%system%/libsample.so;AlsoMissing;hide\n"
      "Make9=;Touch\n");
  RunEntries(*context_, "Make");
  // Make0 and Make1 each add one line: "hide" suppresses messages, not the call.
  EXPECT_EQ(ReadText(mark_), "called\ncalled\n");
  // Failures are gathered into one box per kind, not one per entry: load failures, missing files,
  // missing routines.
  ASSERT_EQ(messages_.shown.size(), 3u);
  EXPECT_EQ(messages_.shown[0].text, "Could not load library.\n\n/nowhere/libload.so\n\n");
  EXPECT_EQ(messages_.shown[1].text,
            "Here is not library.\n\n/nowhere/libgone.so\n -> Install the runtime first\n"
            "/nowhere/libnote.so\n");
  EXPECT_EQ(messages_.shown[2].text, "Could not find entry.\n\n" + library + "\n -> Missing\n");
  for (const auto& shown : messages_.shown) {
    EXPECT_EQ(shown.caption, "Sample");
    EXPECT_EQ(shown.icon, Icon::kWarning);
  }
}

TEST_F(RunEntriesTest, ProgramsStartDetachedWithTheirShowMode) {
  setenv("GO2_GREETING", "hello", 1);
  WriteIni(
      "[Root]\nNamed=/opt/Sample\n[Go2]\n"
      "Erase0=\"%root%/my tool\" --clean \"two words\";;max\n"
      "Erase1=%root%/plain %GO2_GREETING% %NOT_SET% 50%;;min\n"
      "Erase2=/opt/Sample/bare;;hide\n"
      "Erase3=\"/opt/Sample/unclosed;;\n"
      "Erase4=/opt/Sample/x;;HIDE\n");
  RunEntries(*context_, "Erase");
  ASSERT_EQ(system_.starts.size(), 5u);
  EXPECT_EQ(system_.starts[0].argv,
            (std::vector<std::string>{"/opt/Sample/my tool", "--clean", "two words"}));
  EXPECT_EQ(system_.starts[0].show, kShowMaximized);
  // A known variable is replaced, while an unknown one and the lone percent sign in "50%" stay as
  // written.
  EXPECT_EQ(system_.starts[1].argv,
            (std::vector<std::string>{"/opt/Sample/plain", "hello", "%NOT_SET%", "50%"}));
  EXPECT_EQ(system_.starts[1].show, 6);
  EXPECT_EQ(system_.starts[2].show, kShowHide);
  // Without a closing quote the rest of the command becomes the program.
  EXPECT_EQ(system_.starts[3].argv, std::vector<std::string>{"/opt/Sample/unclosed"});
  EXPECT_EQ(system_.starts[3].show, 5);
  EXPECT_EQ(system_.starts[4].show, kShowHide);
  EXPECT_FALSE(system_.starts[0].deferred);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(RunEntriesTest, FailedStartIsReportedUnlessHidden) {
  system_.start_result = false;
  WriteIni("[Go2]\nMake0=\"/opt/Sample/tool\" -x;;\nMake1=/opt/Sample/quiet;;hide\nMake2=;;\n");
  RunEntries(*context_, "Make");
  ASSERT_EQ(messages_.shown.size(), 2u);
  EXPECT_EQ(messages_.shown[0].text, "Could not execute.");
  // The caption is the program part alone, quotes kept and "-x" left out.
  EXPECT_EQ(messages_.shown[0].caption, "\"/opt/Sample/tool\"");
  // An entry without any field starts nothing, and says so.
  EXPECT_EQ(messages_.shown[1].text, "Could not execute.");
  // The fake also records starts that fail, so Make0 and Make1 count; Make2 has no program and
  // never gets that far.
  EXPECT_EQ(system_.starts.size(), 2u);
}

TEST(SplitGo2Entry, MissingFieldsAreEmpty) {
  const struct {
    const char* text;
    const char* command;
    const char* entry;
    const char* mode;
  } cases[] = {
      {"prog a b", "prog a b", "", ""},
      {"lib;Init", "lib", "Init", ""},
      {"lib;Init;hide;more", "lib", "Init", "hide;more"},
      {";;", "", "", ""},
  };
  for (const auto& c : cases) {
    // Only the first two semicolons split, so "lib;Init;hide;more" leaves "hide;more" as the mode.
    Go2Entry go = SplitGo2Entry(c.text);
    EXPECT_EQ(go.command, c.command) << c.text;
    EXPECT_EQ(go.entry, c.entry) << c.text;
    EXPECT_EQ(go.mode, c.mode) << c.text;
  }
}

TEST(SplitProgramCommand, QuotedProgramKeepsItsQuotes) {
  EXPECT_EQ(SplitProgramCommand("\"a b\" -x y").program, "\"a b\"");
  EXPECT_EQ(SplitProgramCommand("\"a b\" -x y").parameters, "-x y");
  EXPECT_EQ(SplitProgramCommand("\"a b\"").parameters, "");
  // A missing closing quote is added to the program.
  EXPECT_EQ(SplitProgramCommand("\"a b").program, "\"a b\"");
  EXPECT_EQ(SplitProgramCommand("a b c").program, "a");
  EXPECT_EQ(SplitProgramCommand("a b c").parameters, "b c");
}

}  // namespace
}  // namespace setup
