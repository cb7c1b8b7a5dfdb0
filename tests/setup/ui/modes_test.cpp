// Command-line modes, the chosen-folder naming rule, and what the program does after
// its dialog: self-removal, the restart question.
#include <gtest/gtest.h>

#include "setup/modes.h"
#include "ui_env.h"

namespace {

using setup::Answer;
using setup::ProgramMode;

// CommandLineText joins the arguments after the program name, and ModeFromCommandLine compares
// that whole text, case included. An extra word, a trailing space or a capital letter therefore
// gives kNormal, so a near miss never starts an uninstall or a removal.
TEST(Modes, CommandLineTextSelectsTheModeExactly) {
  struct Case {
    std::vector<const char*> args;
    ProgramMode mode;
  };
  const Case cases[] = {
      {{}, ProgramMode::kNormal},
      {{"uninstall"}, ProgramMode::kUninstall},
      {{"Uninstall"}, ProgramMode::kNormal},
      {{"uninstall", "now"}, ProgramMode::kNormal},
      {{"uninstall "}, ProgramMode::kNormal},
      {{"remove"}, ProgramMode::kRemove},
      {{"REMOVE"}, ProgramMode::kNormal},
      {{"reboot"}, ProgramMode::kReboot},
      {{"reboot-moves"}, ProgramMode::kRebootMoves},
      {{"anything"}, ProgramMode::kNormal},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string text = setup::CommandLineText(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(setup::ModeFromCommandLine(text), c.mode) << text;
  }
  // Arguments are joined with one space and no quoting, so "a b" followed by "c" reads the same as
  // three separate words.
  const char* two[] = {"setup", "a b", "c"};
  EXPECT_EQ(setup::CommandLineText(3, two), "a b c");
}

TEST(Modes, ChosenFolderGetsTheNameUnlessItEndsWithIt) {
  struct Case {
    std::string chosen, name, result;
  };
  // The name is left off only when its first occurrence is also the end of the path. In "/MyApp"
  // it starts at 3, which is 6 - 3, so the path stays. In "/App/x/App" it is first found at 1, not
  // at 10 - 3 = 7, so the name is added again. An empty name adds nothing, and a trailing slash is
  // not doubled.
  const Case cases[] = {
      {"/tools", "App", "/tools/App"},
      {"/tools/App", "App", "/tools/App"},
      {"/tools/", "App", "/tools/App"},
      {"/MyApp", "App", "/MyApp"},              // ends with the name
      {"/App/tools", "App", "/App/tools/App"},  // the name elsewhere
      {"/App/x/App", "App", "/App/x/App/App"},  // its first occurrence is not at the end
      {"/tools", "", "/tools"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::JoinChosenFolder(c.chosen, c.name), c.result) << c.chosen;
  }
}

// Each test gets its own world, so flags, recorded starts and shown boxes begin afresh; within one
// test they carry over from call to call.
class ExitChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Name written here is the caption expected on the restart question.
    world_.WriteIni("[Setup]\nName=Demo\n");
    program_ = world_.package + "/setup";
  }
  setup_ui_test::UiWorld world_;
  std::string program_;
};

TEST_F(ExitChecksTest, OnlyAnUninstallEndsWithSelfRemoval) {
  for (setup::SetupState state : {setup::SetupState::kFresh, setup::SetupState::kInstalled}) {
    world_.flags.state = state;
    EXPECT_EQ(setup::RunExitChecks(world_.flags, world_.Context().ini, program_, world_.messages,
                                   world_.system),
              0);
  }
  // Checked after both passes, so a start recorded in either state fails the test.
  EXPECT_TRUE(world_.system.starts.empty());
  EXPECT_TRUE(setup_test::fs::exists(world_.IniPath()));

  world_.flags.state = setup::SetupState::kUninstalled;
  EXPECT_EQ(setup::RunExitChecks(world_.flags, world_.Context().ini, program_, world_.messages,
                                 world_.system),
            0);
  EXPECT_FALSE(setup_test::fs::exists(world_.IniPath()));  // in the trash
  ASSERT_EQ(world_.system.starts.size(), 1u);
  // The follow-up run gets "remove", the exact text that selects kRemove.
  EXPECT_EQ(world_.system.starts[0].argv, (std::vector<std::string>{program_, "remove"}));
  EXPECT_TRUE(world_.system.starts[0].deferred);
  EXPECT_TRUE(world_.messages.shown.empty());
}

TEST_F(ExitChecksTest, AProgramFileAlreadyGoneRemovesItsFolderAtOnce) {
  // With no program file left there is nothing to start again, so the folder has to go within this
  // same call.
  setup_test::fs::remove(program_);
  world_.flags.state = setup::SetupState::kUninstalled;
  setup::RunExitChecks(world_.flags, world_.Context().ini, program_, world_.messages,
                       world_.system);
  EXPECT_TRUE(world_.system.starts.empty());
  EXPECT_FALSE(setup_test::fs::exists(world_.package));
}

TEST_F(ExitChecksTest, LeftoversWaitingForARestartAskAndNoIsTheDefault) {
  world_.flags.state = setup::SetupState::kUninstalled;
  world_.flags.reboot_to_delete = true;
  for (Answer answer : {Answer::kNo, Answer::kYes}) {
    // The answers are set anew on each pass, while shown boxes and restart requests add up: two
    // boxes, but one request.
    world_.messages.answers = {answer};
    setup::RunExitChecks(world_.flags, world_.Context().ini, program_, world_.messages,
                         world_.system);
  }
  ASSERT_EQ(world_.messages.shown.size(), 2u);
  const auto& box = world_.messages.shown[0];
  EXPECT_EQ(box.text, "Some files will delete\nafter reboot.\n\nReboot now?");
  EXPECT_EQ(box.caption, "Demo");
  EXPECT_EQ(box.buttons, setup::Buttons::kYesNo);
  EXPECT_EQ(box.default_answer, Answer::kNo);
  EXPECT_EQ(world_.system.reboot_requests, 1);
  // A pending restart takes the place of self-removal: no "remove" run is started and Setup.ini
  // stays where it is.
  EXPECT_TRUE(world_.system.starts.empty());
  EXPECT_TRUE(setup_test::fs::exists(world_.IniPath()));
}

TEST_F(ExitChecksTest, RemoveAndRebootRunsWaitFirst) {
  EXPECT_EQ(setup::RunRemoveMode(world_.system, program_), 0);
  EXPECT_EQ(world_.system.slept_ms, setup::kFollowUpDelayMs);
  EXPECT_FALSE(setup_test::fs::exists(program_));
  EXPECT_TRUE(setup_test::fs::exists(world_.package));  // Setup.ini is still in it

  // Cleared so that the delay left by the remove run cannot satisfy the check on the reboot run.
  world_.system.slept_ms = 0;
  world_.messages.answers = {Answer::kYes};
  EXPECT_EQ(setup::RunRebootMode(world_.messages, world_.system, world_.Context().ini), 0);
  EXPECT_EQ(world_.system.slept_ms, setup::kFollowUpDelayMs);
  ASSERT_EQ(world_.messages.shown.size(), 1u);
  EXPECT_EQ(world_.messages.shown[0].text,
            "Some files will be enabled\nafter reboot.\n\nReboot now?");
  EXPECT_EQ(world_.system.reboot_requests, 1);
}

}  // namespace
