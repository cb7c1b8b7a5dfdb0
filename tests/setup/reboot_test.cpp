/*
 * Checks file moves and deletions that are put off until a later run, and the process starts and
 * reboot requests around them. ScheduleRebootMove appends a record to a list file and writes an
 * autostart entry that runs the program with "reboot-moves"; RunPendingMoves then works through
 * the list and removes both files. The fixture keeps these files under a SetupWorld home. Some
 * tests use the world's recording system, others start real processes through PosixEnv.
 */
#include "setup/reboot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "setup_test_env.h"

namespace {

using setup::PendingMove;
using setup::PendingMoveFiles;
using setup_test::ReadText;
using setup_test::SetupWorld;
using setup_test::WriteText;
namespace fs = setup_test::fs;

class RebootTest : public ::testing::Test {
 protected:
  // The body runs after world has been constructed, so the paths taken from the environment lie
  // under world.home, as the first test confirms.
  RebootTest() { files = PendingMoveFiles::FromEnvironment(); }
  // Contains a blank on purpose, and nothing exists at this path until a test writes it.
  std::string Program() const { return world.root + "/My App/setup"; }

  SetupWorld world;
  PendingMoveFiles files;
};

TEST_F(RebootTest, ListLivesInTheUsersDataAndAutostartFolders) {
  EXPECT_EQ(files.list, world.home + "/.local/share/setup/pending-moves");
  EXPECT_EQ(files.autostart, world.home + "/.config/autostart/setup-pending-moves.desktop");
}

TEST_F(RebootTest, AwkwardNamesAreMovedAndDeletedExactlyAsScheduled) {
  const std::string d = world.root + "/data";
  // These names hold characters that a shell, a key=value format or a line-based list would treat
  // specially. They must come back byte for byte, the line break included.
  const std::string names[] = {"with space", "quote\"s and 'single'", "dollar $HOME $(id)",
                               "a=b=c",      "line\nbreak",           "back\\slash;&|"};
  // Three files per name: a replacement, the old file it must overwrite, and one that is only to
  // be deleted.
  for (const std::string& n : names) {
    WriteText(d + "/" + n + ".new", "NEW " + n);
    WriteText(d + "/" + n, "OLD " + n);
    WriteText(d + "/" + n + ".gone", "x");
  }
  fs::create_directories(d + "/empty folder $x");
  WriteText(d + "/bystander", "keep");

  // Adds two records per name, so name i has its move at index 2i and its deletion at 2i+1. An
  // empty target, written {}, means delete.
  for (const std::string& n : names) {
    ASSERT_TRUE(
        setup::ScheduleRebootMove(files, Program(), d + "/" + n + ".new", d + "/" + n).ok());
    ASSERT_TRUE(setup::ScheduleRebootMove(files, Program(), d + "/" + n + ".gone", {}).ok());
  }
  // An empty folder can be deleted the same way as a file; this is the thirteenth and last record.
  ASSERT_TRUE(setup::ScheduleRebootMove(files, Program(), d + "/empty folder $x", {}).ok());

  // Nothing happens before the carrier runs, and the list holds the records in order.
  std::vector<PendingMove> moves = setup::ReadPendingMoves(files);
  ASSERT_EQ(moves.size(), 2 * std::size(names) + 1);
  EXPECT_EQ(moves[0], (PendingMove{d + "/with space.new", d + "/with space"}));
  // Index 9 is 2*4+1, the deletion for the fifth name, the one with the line break.
  EXPECT_EQ(moves[9], (PendingMove{d + "/line\nbreak.gone", std::nullopt}));
  EXPECT_EQ(ReadText(d + "/with space"), "OLD with space");
  ASSERT_TRUE(fs::exists(files.autostart));

  setup::PendingMovesResult result = setup::RunPendingMoves(files);

  EXPECT_EQ(result.done, static_cast<int>(moves.size()));
  EXPECT_TRUE(result.failed.empty());
  // Compares the whole folder content, so a leftover ".new" or ".gone" file, or a lost bystander,
  // shows up as well.
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(d)) left.insert(e.path().filename().string());
  std::set<std::string> expected(std::begin(names), std::end(names));
  expected.insert("bystander");
  EXPECT_EQ(left, expected);
  for (const std::string& n : names) EXPECT_EQ(ReadText(d + "/" + n), "NEW " + n);
  // Both files go once the list has been worked through; otherwise the next login would start the
  // program again with nothing to do.
  EXPECT_FALSE(fs::exists(files.list));
  EXPECT_FALSE(fs::exists(files.autostart));
  EXPECT_TRUE(setup::ReadPendingMoves(files).empty());
}

TEST_F(RebootTest, FailedOperationsAreReportedAndDroppedWithoutStoppingTheRest) {
  const std::string d = world.root + "/d";
  WriteText(d + "/a", "a");
  WriteText(d + "/full/x", "x");
  // The source does not exist, so this move fails first; the deletion scheduled last must still be
  // carried out.
  setup::ScheduleRebootMove(files, Program(), d + "/missing", d + "/t");
  setup::ScheduleRebootMove(files, Program(), d + "/full", {});  // not empty: stays
  setup::ScheduleRebootMove(files, Program(), d + "/a", {});
  setup::PendingMovesResult result = setup::RunPendingMoves(files);
  EXPECT_EQ(result.done, 1);
  ASSERT_EQ(result.failed.size(), 2u);
  // Failures keep the order of the list, so the folder, scheduled second, is at index 1. Its
  // content is untouched because deletion is not recursive.
  EXPECT_EQ(result.failed[1].source, d + "/full");
  EXPECT_FALSE(fs::exists(d + "/a"));
  EXPECT_TRUE(fs::exists(d + "/full/x"));
  // Failed records are not kept for another try.
  EXPECT_FALSE(fs::exists(files.list));
}

TEST_F(RebootTest, RelativePathsAreStoredAbsolute) {
  const std::string old_cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is restored before the checks. Paths
  // must be resolved when they are scheduled, because the later run starts from some other folder.
  fs::current_path(world.root);
  setup::ScheduleRebootMove(files, "setup", "sub/a", std::string("b"));
  fs::current_path(old_cwd);
  auto moves = setup::ReadPendingMoves(files);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], (PendingMove{world.root + "/sub/a", world.root + "/b"}));
  // The program path is made absolute too, for the same reason: "setup" alone would depend on
  // where the session starts it.
  EXPECT_NE(ReadText(files.autostart).find("Exec=" + world.root + "/setup reboot-moves\n"),
            std::string::npos);
}

TEST_F(RebootTest, EmptyPathsAreRefused) {
  EXPECT_FALSE(setup::ScheduleRebootMove(files, Program(), "", {}).ok());
  // An empty string as target is not the same as no target. It is refused rather than taken as a
  // request to delete "/a".
  EXPECT_FALSE(setup::ScheduleRebootMove(files, Program(), "/a", std::string()).ok());
  EXPECT_FALSE(fs::exists(files.list));
}

TEST_F(RebootTest, AutostartEntryQuotesTheProgramAndValidates) {
  // The blank forces quotes around the path. The dollar sign and inner quotes each get one
  // backslash from the quoting, which the string escape doubles, so the file shows two before
  // each. "%" is doubled because a single one would start a field code.
  const std::string program = world.root + "/My $App \"x\"/set%up";
  ASSERT_TRUE(setup::ScheduleRebootMove(files, program, world.root + "/f", {}).ok());
  const std::string text = ReadText(files.autostart);
  // Desktop Entry quoting, then the string-value escape of the backslashes; "%" doubled.
  const std::string quoted = "\"" + world.root + "/My \\\\$App \\\\\"x\\\\\"/set%%up\"";
  EXPECT_NE(text.find("Exec=" + quoted + " reboot-moves\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);

  // The expectations above have already run, so skipping here leaves out only the check by the
  // external tool.
  if (system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed";
  }
  std::string cmd = "desktop-file-validate '" + files.autostart + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // The output is read to its end before pclose waits for the tool, and it includes stderr, so a
  // failure prints the tool's own explanation.
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

TEST_F(RebootTest, ProgramPathWithALineBreakGetsNoAutostartEntry) {
  // An entry in a desktop file is a single line, so such a program path is refused and no
  // autostart file is written.
  EXPECT_FALSE(
      setup::ScheduleRebootMove(files, world.root + "/bad\nname", world.root + "/f", {}).ok());
  EXPECT_FALSE(fs::exists(files.autostart));
}

// Waits for a file a started process writes.
std::string WaitForFile(const std::string& path) {
  // Polls for up to 200 * 25 ms, five seconds. The ".done" file is created after the output is
  // written, so seeing it means the text is complete; on a timeout whatever is there is read.
  for (int i = 0; i < 200 && !fs::exists(path + ".done"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return ReadText(path);
}

TEST_F(RebootTest, DeferredProcessRunsDetachedAtNice19FromTheRoot) {
  const std::string out = world.root + "/out";
  // In /proc/self/stat the sixth field is the session and the nineteenth the nice value. "read" is
  // a shell builtin, so "self" is the shell and not a child. The argument after the script arrives
  // as $0, the output path.
  const std::string script =
      "read -r _ _ _ _ _ sid _ _ _ _ _ _ _ _ _ _ _ _ nice _ < /proc/self/stat;"
      " echo \"$nice $sid $$ $(pwd) $WINDOW_SHOW_COMMAND\" > \"$0\"; touch \"$0.done\"";
  ASSERT_TRUE(
      platform::PosixEnv().StartDeferred({"/bin/sh", "-c", script, out}, setup::kShowNormal));
  std::istringstream fields(WaitForFile(out));
  std::string nice, sid, pid, cwd, show;
  // The order must match the echo in the script. Splitting at blanks works because the expected
  // folder is "/".
  fields >> nice >> sid >> pid >> cwd >> show;
  EXPECT_EQ(nice, "19");
  EXPECT_NE(sid, std::to_string(getsid(0)));  // a session of its own, not ours
  EXPECT_NE(pid, sid);                        // and not its leader, so it never takes a terminal
  EXPECT_EQ(cwd, "/");
  EXPECT_EQ(show, "1");
}

TEST_F(RebootTest, DetachedStartReportsAProgramThatCannotStart) {
  platform::PosixEnv env;
  // The caller must learn about a failed start although the process is detached. The three cases
  // are a missing program, an empty argument list and a missing working folder.
  EXPECT_FALSE(env.StartDetached({world.root + "/no such program"}, setup::kShowDefault, ""));
  EXPECT_FALSE(env.StartDetached({}, setup::kShowDefault, ""));
  EXPECT_FALSE(env.StartDetached({"/bin/true"}, setup::kShowDefault, world.root + "/none"));
}

TEST_F(RebootTest, RemoveSelfDeletesTheProgramThenItsFolderWhenEmpty) {
  WriteText(Program(), "bin");
  EXPECT_EQ(setup::RemoveSelf(Program()), 0);
  EXPECT_FALSE(fs::exists(fs::path(Program()).parent_path()));

  // Second round with a foreign file in the folder: the program goes, the folder stays, and the
  // result is still 0 because a folder in use is no error.
  WriteText(Program(), "bin");
  WriteText(world.root + "/My App/user notes.txt", "mine");
  EXPECT_EQ(setup::RemoveSelf(Program()), 0);
  EXPECT_FALSE(fs::exists(Program()));
  EXPECT_TRUE(fs::exists(world.root + "/My App/user notes.txt"));
}

TEST_F(RebootTest, RelaunchAndRebootGoThroughTheEnv) {
  // world.system records starts and reboot requests, so the test can inspect the arguments. The
  // removal has to be a deferred start of the same program with "remove".
  setup::RelaunchForRemoval(world.system, Program());
  ASSERT_EQ(world.system.starts.size(), 1u);
  EXPECT_EQ(world.system.starts[0].argv, (std::vector<std::string>{Program(), "remove"}));
  EXPECT_TRUE(world.system.starts[0].deferred);
  setup::RebootWindows(world.system);
  EXPECT_EQ(world.system.reboot_requests, 1);
}

TEST_F(RebootTest, RealRebootRequestIsRecordedWhenTheLogSwitchIsSet) {
  const std::string log = world.root + "/reboot.log";
  // Set before any request is made, so that the real environment writes a line to the log. It is
  // unset afterwards because later tests share the process environment.
  setenv("SETUP_REBOOT_LOG", log.c_str(), 1);
  platform::PosixEnv env;
  EXPECT_TRUE(setup::RebootWindows(env));
  EXPECT_TRUE(env.RequestReboot());
  unsetenv("SETUP_REBOOT_LOG");
  // One line comes from RebootWindows and one from the direct call, which shows that both take the
  // same route and that the log is appended to.
  EXPECT_EQ(ReadText(log), "reboot\nreboot\n");
}

}  // namespace
