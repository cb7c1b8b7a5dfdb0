/*
 * Runs the copy step on a SetupWorld root and then checks three results: the files below the
 * install folder, the log sections written back to Setup.ini, and the messages recorded by the
 * world. A test first writes the ini and the package files, sets dates, answers and refusals, and
 * calls Run, because the step reads them while it works. File dates are set explicitly wherever
 * the overwrite question depends on them. Later tests carry the same state on into
 * FinishInstallFolder and RunPendingMoves, or call the helpers for dates, folders and log merging
 * directly.
 */
#include "setup/copy_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "platform/files.h"
#include "setup/reboot.h"
#include "setup_test_env.h"

namespace {

using setup::Answer;
using setup::ControlId;
using setup::SetupIni;
using setup_test::ReadText;
using setup_test::SetMtime;
using setup_test::SetupWorld;
using setup_test::WriteText;
using setup_test::fs::exists;
namespace fs = setup_test::fs;

// The iterator yields folders as well as files, so a stray empty folder also changes the result. A
// missing root makes it throw. The set makes comparisons independent of the order in which the
// file system lists names.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(root)) files.insert(e.path().string());
  return files;
}

class CopyFilesTest : public ::testing::Test {
 protected:
  // The install folder lies two levels below the root, so a fresh run has to create "opt" as well
  // as "App". The pending-move list and its autostart entry are redirected below the root too,
  // which keeps the tests out of the real login session.
  CopyFilesTest() {
    install = world.root + "/opt/App";
    world.dialog.install_folder = install;
    options.pending.list = world.root + "/state/pending-moves";
    options.pending.autostart = world.root + "/autostart/setup-pending-moves.desktop";
  }
  // Builds a new context on each call, after the test has finished changing the dialog, the ini
  // and the prepared answers. Tests that call it twice keep the same world, including messages
  // already shown.
  void Run() {
    setup::StepContext ctx = world.Context();
    setup::CopyFiles(ctx, options);
  }
  SetupIni Ini() { return SetupIni(world.IniPath()); }
  // Returns the values of a numbered log section in list order and drops their keys. Tests that
  // care about the numbering read Count or a numbered key themselves.
  std::vector<std::string> Logged(const std::string& section) {
    std::vector<std::string> out;
    for (auto& e : Ini().CountedList(section)) out.push_back(e.value);
    return out;
  }

  SetupWorld world;
  std::string install;
  setup::CopyOptions options;
};

TEST_F(CopyFilesTest, CreatesFoldersCopiesFilesAndLogsThemInOrder) {
  // The two lists start differently: MakeDirectory begins at 1, so "never" under 0 is not made,
  // while CopyFile begins at 0. Reading stops at the first missing number, so 4 is not reached
  // after 1 and 2. Backslashes in the entries become folder separators below the install folder.
  world.WriteIni(
      "[Setup]\r\nName=Product\r\n"
      "[MakeDirectory]\r\n0=never\r\n1=doc\r\n2=lib\\plugins\r\n4=gap\r\n"
      "[CopyFile]\r\n0=app.bin\r\n1=doc\\read me.txt\r\n2=lib\\plugins\\p.so\r\n");
  WriteText(world.package + "/app.bin", "APP");
  // An unusual mode and a date long past show that the copy takes both over from the source; a
  // newly created file would have neither.
  chmod((world.package + "/app.bin").c_str(), 0750);
  SetMtime(world.package + "/app.bin", 1000000000);
  WriteText(world.package + "/doc/read me.txt", "README");
  WriteText(world.package + "/lib/plugins/p.so", "SO");
  // Taken after the package files are written, so that the comparison at the end sees nothing but
  // what the step itself added.
  const auto before = FilesBelow(world.root);

  Run();

  EXPECT_EQ(ReadText(install + "/app.bin"), "APP");
  struct stat st;
  ASSERT_EQ(stat((install + "/app.bin").c_str(), &st), 0);
  // The mask removes the file type bits from st_mode and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_EQ(ReadText(install + "/lib/plugins/p.so"), "SO");
  EXPECT_FALSE(exists(install + "/never"));
  EXPECT_FALSE(exists(install + "/gap"));

  // The missing parent "opt" is logged before the install folder; "lib" before "plugins".
  EXPECT_EQ(Logged("MakedDirectory"),
            (std::vector<std::string>{world.root + "/opt", install, install + "/doc",
                                      install + "/lib", install + "/lib/plugins"}));
  EXPECT_EQ(Logged("CopiedFile"),
            (std::vector<std::string>{install + "/app.bin", install + "/doc/read me.txt",
                                      install + "/lib/plugins/p.so"}));
  EXPECT_EQ(Ini().GetInt("CopiedFile", "Count"), 3);
  EXPECT_EQ(Ini().GetString("Root", "Named"), install);
  // The state of the check box is stored as a string: "0" here for a box that was not checked, "2"
  // in the Self test below for one that was.
  EXPECT_EQ(Ini().GetString("Check", "Copy"), "0");
  EXPECT_TRUE(world.messages.shown.empty());

  // Nothing but the install tree and the Setup.ini changed.
  for (const std::string& f : FilesBelow(world.root)) {
    if (before.count(f) || f == world.IniPath()) continue;
    // Searching backwards from position 0 can match at the start alone, so this is a "begins with"
    // test.
    EXPECT_EQ(f.rfind(world.root + "/opt", 0), 0u) << f;
  }
}

TEST_F(CopyFilesTest, EmptyOrMissingSetupIniStillRecordsTheInstallFolder) {
  fs::create_directories(install);  // an existing install folder is logged as entry 0
  Run();
  EXPECT_EQ(Logged("MakedDirectory"), std::vector<std::string>{install});
  // Count is 1 although no file was copied. It therefore does not prove that an entry exists; the
  // list itself has to be read.
  EXPECT_EQ(Ini().GetInt("CopiedFile", "Count"), 1);
  EXPECT_TRUE(Ini().RecordsInstallation());
}

// Date of the destination relative to the source, which the test sets to 2000000000.
enum class Dest { kAbsent, kOlder, kSame, kNewer };

struct EntryCase {
  const char* name;
  // Characters put before the file name in the ini entry. As the table shows, "&" keeps a
  // destination that is not older, "?" overwrites without asking, "!" copies without logging, and
  // "*" leaves a failure out of the message.
  const char* prefix;
  Dest dest;
  bool source_missing;
  std::optional<Answer> answer;  // the answer to the overwrite question, if asked
  bool expect_asked;
  bool expect_copied;
  // Separate from expect_copied because "!" copies a file without logging it. A file that was kept
  // is not logged either.
  bool expect_logged;
  bool expect_failure_listed;
};

// Joins the fixture with the parameter interface, so the TEST_P body can use both Run and
// GetParam.
class CopyEntryTest : public CopyFilesTest, public ::testing::WithParamInterface<EntryCase> {};

// Sets up one source and one destination as the row describes, runs the step once, and checks
// question, copy, log and failure message independently of each other.
TEST_P(CopyEntryTest, FollowsThePrefixAndDateRules) {
  const EntryCase& c = GetParam();
  world.WriteIni(std::string("[CopyFile]\n0=") + c.prefix + "f.txt\n");
  const std::string src = world.package + "/f.txt";
  const std::string dst = install + "/f.txt";
  // When the source is missing, the package has no f.txt and the copy must fail. No destination is
  // expected then either, so its content is not compared.
  if (!c.source_missing) {
    WriteText(src, "NEW");
    SetMtime(src, 2000000000);
  }
  if (c.dest != Dest::kAbsent) {
    WriteText(dst, "OLD");
    // The dates stay clear of the current time, so the result does not depend on when the test
    // runs. The largest, 2100000000, still fits a signed 32-bit time (at most 2147483647).
    SetMtime(dst, c.dest == Dest::kOlder  ? 1000000000
                  : c.dest == Dest::kSame ? 2000000000
                                          : 2100000000);
  }
  if (c.answer) world.messages.answers.push_back(*c.answer);

  Run();

  bool asked = false, failure_listed = false;
  // Sorts the messages by a piece of their text. Whatever kind a message is, it must name the
  // destination on a line of its own; rows that expect silence do not enter the loop.
  for (const auto& m : world.messages.shown) {
    if (m.text.find("New file exist") != std::string::npos) asked = true;
    if (m.text.find("Could not copy") != std::string::npos) failure_listed = true;
    EXPECT_NE(m.text.find(dst + "\r\n"), std::string::npos);
  }
  EXPECT_EQ(asked, c.expect_asked);
  EXPECT_EQ(failure_listed, c.expect_failure_listed);
  if (!c.source_missing) {
    // Compares two truth values: a destination that still holds "OLD" is right when no copy was
    // expected.
    EXPECT_EQ(ReadText(dst) == "NEW", c.expect_copied);
  }
  EXPECT_EQ(Logged("CopiedFile"),
            c.expect_logged ? std::vector<std::string>{dst} : std::vector<std::string>{});
  EXPECT_EQ(Ini().GetInt("CopiedFile", "Count"), 1);
}

// An equal date counts as newer: SameDateAsks gets the question, and "&" keeps the file. In
// AllPrefixes "&" wins over "?", since the newer file is neither asked about nor overwritten.
const EntryCase kEntryCases[] = {
    {"Fresh", "", Dest::kAbsent, false, {}, false, true, true, false},
    {"Older", "", Dest::kOlder, false, {}, false, true, true, false},
    {"NewerAnsweredNo", "", Dest::kNewer, false, Answer::kNo, true, false, false, false},
    {"NewerAnsweredYes", "", Dest::kNewer, false, Answer::kYes, true, true, true, false},
    {"SameDateAsks", "", Dest::kSame, false, Answer::kNo, true, false, false, false},
    {"KeepNewerSame", "&", Dest::kSame, false, {}, false, false, false, false},
    {"KeepNewerOlder", "&", Dest::kOlder, false, {}, false, true, true, false},
    {"NoQuestionNewer", "?", Dest::kNewer, false, {}, false, true, true, false},
    {"NotLogged", "!", Dest::kAbsent, false, {}, false, true, false, false},
    {"NotLoggedAsked", "!", Dest::kNewer, false, Answer::kYes, true, true, false, false},
    {"Failure", "", Dest::kAbsent, true, {}, false, false, false, true},
    {"FailureIgnored", "*", Dest::kAbsent, true, {}, false, false, false, false},
    {"AllPrefixes", "!&?*", Dest::kNewer, false, {}, false, false, false, false},
};

// The row's name becomes part of the test name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Prefixes, CopyEntryTest, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The destinations "a" and "c" are newer than their sources, while "b" does not exist. One box
// asks about both newer files, and "b" is copied whatever the answer is.
TEST_F(CopyFilesTest, QuestionListsEveryNewerFileOnceWithTheConfiguredDefault) {
  world.WriteIni("[Setup]\nName=Product\n[CopyFile]\nDefaultNo=1\n0=a\n1=b\n2=c\n");
  for (const char* n : {"a", "b", "c"}) {
    WriteText(world.package + "/" + n, "NEW");
    SetMtime(world.package + "/" + n, 1000000000);
  }
  WriteText(install + "/a", "OLD");
  WriteText(install + "/c", "OLD");
  SetMtime(install + "/a", 1100000000);
  SetMtime(install + "/c", 1100000000);

  Run();  // nobody answers: the default button, No

  ASSERT_EQ(world.messages.shown.size(), 1u);
  const auto& m = world.messages.shown[0];
  EXPECT_EQ(m.text, "New file exist...\r\n\r\n" + install + "/a\r\n" + install + "/c\r\n" +
                        "\r\nOverwrite?");
  EXPECT_EQ(m.caption, "Product");
  EXPECT_EQ(m.buttons, setup::Buttons::kYesNo);
  EXPECT_EQ(m.default_answer, Answer::kNo);
  EXPECT_EQ(ReadText(install + "/a"), "OLD");
  EXPECT_EQ(Logged("CopiedFile"), std::vector<std::string>{install + "/b"});
  EXPECT_GE(world.dialog.host_repaints, 1);
}

TEST_F(CopyFilesTest, JapaneseTextsWhenTheLocaleIsJapanese) {
  setup::SetLanguageOverride(setup::Language::kJapanese);
  // The package has no file called "missing", so the failure message appears. Its text says that
  // the files below could not be copied and that processing continues.
  world.WriteIni("[CopyFile]\n0=missing\n");
  Run();
  ASSERT_EQ(world.messages.shown.size(), 1u);
  EXPECT_EQ(world.messages.shown[0].text, "以下のファイルはコピーできませんでした\r\n\r\n" +
                                              install + "/missing\r\n\r\n処理は継続します");
  EXPECT_EQ(world.messages.shown[0].icon, setup::Icon::kWarning);
}

TEST_F(CopyFilesTest, ReadOnlyDestinationFailsWithoutRebootAndIsReplacedWithIt) {
  for (int reboot : {0, 1}) {
    // Both rounds share one world, so the message of the first round must go before the second is
    // counted.
    world.messages.shown.clear();
    world.WriteIni("[CopyFile]\nReboot=" + std::to_string(reboot) + "\n0=f\n");
    WriteText(world.package + "/f", "NEW");
    WriteText(install + "/f", "OLD");
    // An old destination keeps the overwrite question away; a message can then mean nothing but a
    // failed copy.
    SetMtime(install + "/f", 1000000000);
    chmod((install + "/f").c_str(), 0444);
    Run();
    EXPECT_EQ(ReadText(install + "/f"), reboot ? "NEW" : "OLD") << reboot;
    EXPECT_EQ(world.messages.shown.size(), reboot ? 0u : 1u) << reboot;
    // Even with Reboot=1 the read-only file is replaced at once, so no restart is requested.
    EXPECT_FALSE(world.flags.reboot_to_replace);
    // Makes the file writable again, so that WriteText can put "OLD" back in the next round.
    chmod((install + "/f").c_str(), 0644);
  }
}

TEST_F(CopyFilesTest, LockedDestinationIsReplacedAtTheNextLogin) {
  world.WriteIni("[CopyFile]\nReboot=1\n0=bin\\tool\n");
  WriteText(world.package + "/bin/tool", "NEW");
  fs::create_directories(install + "/bin");
  WriteText(install + "/bin/tool", "OLD");
  SetMtime(install + "/bin/tool", 1000000000);
  // Makes the world's system refuse a copy to this path, which stands for a file in use.
  world.system.copy_refused.insert(install + "/bin/tool");
  world.WriteIni("[MakeDirectory]\n1=bin\n[CopyFile]\nReboot=1\n0=bin\\tool\n");

  Run();

  EXPECT_EQ(ReadText(install + "/bin/tool"), "OLD");
  EXPECT_TRUE(world.flags.reboot_to_replace);
  EXPECT_TRUE(world.messages.shown.empty());
  // The log names the final path, not the temporary one, although the old content is still there
  // at this point.
  EXPECT_EQ(Logged("CopiedFile"), std::vector<std::string>{install + "/bin/tool"});
  auto moves = setup::ReadPendingMoves(options.pending);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].target, install + "/bin/tool");
  // The new content waits beside its target under a name beginning with RBT, and the pending list
  // connects the two paths.
  EXPECT_EQ(fs::path(moves[0].source).parent_path(), install + "/bin");
  EXPECT_EQ(fs::path(moves[0].source).filename().string().rfind("RBT", 0), 0u);
  EXPECT_EQ(ReadText(moves[0].source), "NEW");

  setup::StepContext ctx = world.Context();
  // Must follow Run: the flag set there makes this step start the installed program with "reboot",
  // deferred. Without the flag nothing is started, as the last test of the fixture shows.
  setup::FinishInstallFolder(ctx);
  ASSERT_EQ(world.system.starts.size(), 1u);
  EXPECT_EQ(world.system.starts[0].argv, (std::vector<std::string>{install + "/setup", "reboot"}));
  EXPECT_TRUE(world.system.starts[0].deferred);

  setup::RunPendingMoves(options.pending);
  EXPECT_EQ(ReadText(install + "/bin/tool"), "NEW");
  EXPECT_FALSE(exists(moves[0].source));
}

TEST_F(CopyFilesTest, UnschedulableReplacementIsReportedAsAFailure) {
  world.WriteIni("[CopyFile]\nReboot=1\n0=tool\n");
  WriteText(world.package + "/tool", "NEW");
  WriteText(install + "/tool", "OLD");
  SetMtime(install + "/tool", 1000000000);
  world.system.copy_refused.insert(install + "/tool");
  // A plain file takes the place of the folder. Nothing can be created below it, whatever rights
  // the user running the test has.
  WriteText(world.root + "/blocker", "");
  options.pending.list = world.root + "/blocker/pending-moves";  // cannot be written
  Run();
  EXPECT_FALSE(world.flags.reboot_to_replace);
  ASSERT_EQ(world.messages.shown.size(), 1u);
  EXPECT_NE(world.messages.shown[0].text.find(install + "/tool\r\n"), std::string::npos);
  EXPECT_TRUE(Logged("CopiedFile").empty());
  EXPECT_EQ(FilesBelow(install), std::set<std::string>{install + "/tool"});  // no RBT left
  EXPECT_EQ(ReadText(install + "/tool"), "OLD");
}

TEST_F(CopyFilesTest, SelfIsCopiedAndAlwaysLoggedWhenCopyIsChecked) {
  // Self keeps nothing but the file name, so dist\Install.sh lands directly in the install folder.
  // Numbered entries keep their folders.
  world.WriteIni("[CopyFile]\nSelf=dist\\Install.sh\n");
  WriteText(world.package + "/dist/Install.sh", "#!/bin/sh\n");
  world.dialog.checked[ControlId::kCopy] = true;
  world.dialog.checked[ControlId::kDeleteAfter] = true;
  Run();
  EXPECT_EQ(ReadText(install + "/Install.sh"), "#!/bin/sh\n");
  EXPECT_EQ(Logged("CopiedFile"), std::vector<std::string>{install + "/Install.sh"});
  EXPECT_EQ(Ini().GetString("Check", "Copy"), "2");
  EXPECT_EQ(Ini().GetString("Check", "Del"), "2");

  // The check boxes are still set and the new ini starts without a log. The file does not exist in
  // the package, yet its destination is logged.
  world.WriteIni("[CopyFile]\nSelf=gone.sh\n");
  Run();
  EXPECT_EQ(Logged("CopiedFile"), std::vector<std::string>{install + "/gone.sh"});
}

TEST(CopyFileReplacingTest, FailedCopyLeavesTheDestinationAndNoTemporaryFile) {
  SetupWorld world;
  const std::string dst = world.root + "/d/f";
  WriteText(dst, "OLD");
  EXPECT_EQ(platform::CopyFileReplacing(world.root + "/missing", dst).code(),
            platform::StatusCode::kNotFound);
  EXPECT_EQ(platform::CopyFileReplacing(world.root + "/d", dst).code(),  // a folder
            platform::StatusCode::kInvalid);
  EXPECT_EQ(ReadText(dst), "OLD");
  EXPECT_EQ(FilesBelow(world.root + "/d"), std::set<std::string>{dst});

  WriteText(world.root + "/src", "NEW");
  // Created after the listing above, which would otherwise contain this folder as well.
  fs::create_directories(world.root + "/d/sub");
  EXPECT_EQ(platform::CopyFileReplacing(world.root + "/src", world.root + "/d/sub").code(),
            platform::StatusCode::kInvalid);
  EXPECT_TRUE(fs::is_directory(world.root + "/d/sub"));
}

TEST(CompareFileDatesTest, ComparesLastWriteTimes) {
  SetupWorld world;
  const std::string a = world.root + "/a", b = world.root + "/b";
  WriteText(a, "");
  WriteText(b, "");
  SetMtime(a, 1000);
  SetMtime(b, 2000);
  // The destination comes first and the source second; the sign describes the source. With 1000
  // against 2000 the source is older, giving -1.
  EXPECT_EQ(setup::CompareFileDates(b, a), -1);  // source a older than destination b
  EXPECT_EQ(setup::CompareFileDates(a, b), 1);
  EXPECT_EQ(setup::CompareFileDates(a, a), 0);
  // 2 lies outside the three orderings and reports that one of the files, on either side, has no
  // date to read.
  EXPECT_EQ(setup::CompareFileDates(world.root + "/none", a), 2);
  EXPECT_EQ(setup::CompareFileDates(a, world.root + "/none"), 2);
}

TEST(MakeDirectoryLoggedTest, LogsParentsFirstAndNothingWhenCreationFails) {
  SetupWorld world;
  SetupIni ini(world.IniPath());
  // Numbering starts at the given 3: x, y and z take 3, 4 and 5, and the next free number, 6, is
  // returned. The trailing slash adds no entry.
  EXPECT_EQ(setup::MakeDirectoryLogged(ini, world.root + "/x/y/z/", 3), 6);
  EXPECT_TRUE(fs::is_directory(world.root + "/x/y/z"));
  EXPECT_EQ(ini.GetString("MakedDirectory", "3"), world.root + "/x");
  EXPECT_EQ(ini.GetString("MakedDirectory", "5"), world.root + "/x/y/z");

  WriteText(world.root + "/file", "");
  // A plain file blocks the path, so "sub" cannot be made. Number 0 goes to the existing root and
  // 1 is returned as the next free number.
  EXPECT_EQ(setup::MakeDirectoryLogged(ini, world.root + "/file/sub", 0), 1);  // parent looked at
  EXPECT_EQ(ini.GetString("MakedDirectory", "0"), world.root);
}

TEST(MergeLogSectionTest, AppendsWhatTheWorkingLogLacks) {
  SetupWorld world;
  SetupIni installed(world.root + "/installed.ini");
  SetupIni working(world.IniPath());
  WriteText(installed.path(), "[CopiedFile]\n0=/p/A\n1=/p/B\nCount=2\n");
  WriteText(working.path(), "[CopiedFile]\n0=/p/B\n1=/p/C\nCount=2\n");
  // Reads the first ini and changes the second. Entries of the working log keep their places,
  // "/p/B" is not repeated, and "/p/A" is appended as number 2, which raises Count to 3.
  setup::MergeLogSection(installed, working, "CopiedFile");
  std::vector<std::string> merged;
  for (auto& e : working.CountedList("CopiedFile")) merged.push_back(e.value);
  EXPECT_EQ(merged, (std::vector<std::string>{"/p/B", "/p/C", "/p/A"}));
  EXPECT_EQ(working.GetInt("CopiedFile", "Count"), 3);

  // An installed Setup.ini without the section (or missing) changes nothing.
  setup::MergeLogSection(SetupIni(world.root + "/none.ini"), working, "CopiedFile");
  EXPECT_EQ(working.GetInt("CopiedFile", "Count"), 3);
}

TEST_F(CopyFilesTest, FinishInstallFolderPlacesTheUninstallerWithMergedLogs) {
  WriteText(world.package + "/setup", "PROGRAM");
  chmod((world.package + "/setup").c_str(), 0755);
  WriteText(world.package + "/B", "b");
  world.WriteIni("[CopyFile]\n0=B\n");
  // Stands for an earlier installation that logged "A". Its log must survive although this run
  // copies "B" alone.
  WriteText(install + "/Setup.ini", "[CopiedFile]\n0=" + install + "/A\nCount=1\n");
  Run();

  setup::StepContext ctx = world.Context();
  setup::FinishInstallFolder(ctx);

  EXPECT_EQ(ReadText(install + "/setup"), "PROGRAM");
  EXPECT_EQ(access((install + "/setup").c_str(), X_OK), 0);
  SetupIni installed(install + "/Setup.ini");
  EXPECT_EQ(installed.GetString("CopiedFile", "0"), install + "/B");
  EXPECT_EQ(installed.GetString("CopiedFile", "1"), install + "/A");
  EXPECT_EQ(installed.GetInt("CopiedFile", "Count"), 2);
  // The merged log is written to both places, so the two Setup.ini files end up identical.
  EXPECT_EQ(ReadText(install + "/Setup.ini"), ReadText(world.IniPath()));
  EXPECT_TRUE(world.system.starts.empty());

  // Run again from the install folder: copying onto itself keeps both files whole.
  world.package = install;
  setup::StepContext again = world.Context();
  // Source and destination are now the same files. Merging the log with itself must add no
  // duplicates, so Count stays at 2.
  setup::FinishInstallFolder(again);
  EXPECT_EQ(ReadText(install + "/setup"), "PROGRAM");
  EXPECT_EQ(installed.GetInt("CopiedFile", "Count"), 2);
}

}  // namespace
