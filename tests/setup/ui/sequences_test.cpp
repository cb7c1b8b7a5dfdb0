// The install and uninstall sequences over a fake dialog: their order of status texts
// and pauses, which boxes decide what, and the state they leave.
#include <gtest/gtest.h>

#include "setup/messages.h"
#include "setup/sequences.h"
#include "ui_env.h"

namespace {

using setup::ControlId;
using setup::Msg;
using setup::Text;
using setup_test::ReadText;
using setup_test::WriteText;

// Stands in for the dialog's controls. Hides and disables are kept in call order, and waits are
// added up instead of slept, so the sequences run without delay: waits of 100 and 200 would leave
// waited at 300.
class RecordingControls : public setup::SequenceControls {
 public:
  void Hide(ControlId id) override { hidden.push_back(id); }
  void Disable(ControlId id) override { disabled.push_back(id); }
  void Wait(int milliseconds) override { waited += milliseconds; }
  std::vector<ControlId> hidden, disabled;
  int waited = 0;
};

class SequencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = world_.root + "/apps/Demo";
    WriteText(world_.package + "/a.txt", "payload");
    // The sequence takes the target from the dialog's folder field, not from the ini, so the fake
    // needs it before any run.
    world_.dialog.install_folder = install_;
  }
  setup_ui_test::UiWorld world_;
  RecordingControls controls_;
  std::string install_;
};

// The ini offers a shortcut, and a menu folder under Change as the menu browser leaves it; only
// the Desktop box is checked.
TEST_F(SequencesTest, InstallRunsItsStepsInOrderAndLeavesTheStateAlone) {
  world_.WriteIni(
      "[Setup]\nName=Demo\n[Root]\nName=Demo\n[CopyFile]\n0=a.txt\n[Desktop]\n"
      "Name=Demo\nPath=a.txt\n[Menu]\nChange=/menus/Demo\n");
  world_.dialog.checked[ControlId::kDesktop] = true;
  setup::StepContext ctx = world_.Context();
  setup::RunInstallSequence(ctx, controls_);

  // The whole list is compared, so an extra, missing or swapped status text fails as well.
  EXPECT_EQ(world_.dialog.statuses,
            (std::vector<std::string>{Text(Msg::kStatusCopying), Text(Msg::kStatusSystemSetup),
                                      Text(Msg::kStatusInstallDone)}));
  EXPECT_EQ(world_.dialog.paused,
            (std::vector<ControlId>{ControlId::kInstallFolder, ControlId::kMenu,
                                    ControlId::kDesktop, ControlId::kStartup, ControlId::kExt,
                                    ControlId::kSendTo, ControlId::kInstallerGroup}));
  EXPECT_EQ(controls_.hidden, (std::vector<ControlId>{ControlId::kCopy, ControlId::kDeleteAfter}));
  EXPECT_EQ(controls_.disabled.size(), 9u);
  // The sum equals the one final pause, which shows that the sequence asks for no other wait
  // through the controls.
  EXPECT_EQ(controls_.waited, setup::kFinalStatusMs);
  EXPECT_EQ(world_.flags.state, setup::SetupState::kFresh);

  EXPECT_EQ(ReadText(install_ + "/a.txt"), "payload");
  EXPECT_EQ(ReadText(install_ + "/Setup.ini").empty(), false);  // the uninstaller's copy
  // The install turns the requested folder into the recorded one: the value of Change moves to
  // Named and the key Change goes away, so a later run does not see it as a new request.
  EXPECT_EQ(ctx.ini.GetString("Menu", "Named"), "/menus/Demo");
  EXPECT_FALSE(ctx.ini.Has("Menu", "Change"));
  // The checked Desktop box made its shortcut; the unchecked Startup box made none.
  EXPECT_TRUE(ctx.ini.Has("LastGo", "Desktop"));
  EXPECT_FALSE(ctx.ini.Has("LastGo", "Startup"));
}

TEST_F(SequencesTest, AnInstalledCopySkipsTheCopyStep) {
  // Named together with a CopiedFile count marks this ini as that of an installed copy. CopyFile
  // still lists a.txt, so only that state can keep the copy step from running.
  world_.WriteIni("[Root]\nName=Demo\nNamed=" + install_ +
                  "\n[CopyFile]\n0=a.txt\n[CopiedFile]\nCount=1\n");
  setup::StepContext ctx = world_.Context();
  setup::RunInstallSequence(ctx, controls_);
  EXPECT_EQ(world_.dialog.statuses.front(), Text(Msg::kStatusSystemSetup));
  // The file was never put into the install folder, so its absence proves that nothing was copied.
  EXPECT_FALSE(setup_test::fs::exists(install_ + "/a.txt"));
}

TEST_F(SequencesTest, UninstallRemovesWhatTheInstallMadeAndMarksTheRun) {
  world_.WriteIni(
      "[Setup]\nName=Demo\n[Root]\nName=Demo\n[CopyFile]\n0=a.txt\n[Desktop]\n"
      "Name=Demo\nPath=a.txt\n");
  world_.dialog.checked[ControlId::kDesktop] = true;
  {
    // The block ends the install's context before the uninstall builds its own, as two separate
    // runs of the program would.
    setup::StepContext ctx = world_.Context();
    setup::RunInstallSequence(ctx, controls_);
  }
  // The install logs the path of the shortcut under LastGo. It is read back through a new context,
  // and the assertion below makes sure that there is something for the uninstall to remove.
  const std::string shortcut = world_.Context().ini.GetString("LastGo", "Desktop");
  ASSERT_TRUE(setup_test::fs::exists(shortcut));

  // The uninstall runs on the copy in the install folder, as the installed program does.
  setup_ui_test::UiWorld& w = world_;
  // A new fake drops the statuses, pauses and checked boxes of the install, which would otherwise
  // mix with those of the uninstall.
  w.dialog = setup::FakeDialog();
  w.dialog.install_folder = install_;
  RecordingControls controls;
  // The values are positional and must follow the order StepContext expects. Ini, program path and
  // folder point to the installed copy, while registry, folders and flags are those the install
  // used.
  setup::StepContext ctx{setup::SetupIni(install_ + "/Setup.ini"),
                         install_ + "/setup",
                         install_,
                         *w.registry,
                         w.folders,
                         w.flags,
                         w.dialog,
                         w.messages,
                         w.system};
  setup::RunUninstallSequence(ctx, controls);
  EXPECT_EQ(w.dialog.statuses, (std::vector<std::string>{Text(Msg::kStatusUninstallBegins),
                                                         Text(Msg::kStatusDeletingFiles),
                                                         Text(Msg::kStatusUninstallDone)}));
  // Desktop is missing from the pauses because the uninstall hides that box instead, and the
  // install folder comes last.
  EXPECT_EQ(w.dialog.paused,
            (std::vector<ControlId>{ControlId::kMenu, ControlId::kStartup, ControlId::kExt,
                                    ControlId::kSendTo, ControlId::kInstallFolder}));
  EXPECT_EQ(controls.hidden, (std::vector<ControlId>{ControlId::kDesktop}));
  // Unlike the install, the uninstall changes the state, and callers can tell from the flags that
  // it ran.
  EXPECT_EQ(w.flags.state, setup::SetupState::kUninstalled);
  EXPECT_FALSE(setup_test::fs::exists(shortcut));
  EXPECT_FALSE(setup_test::fs::exists(install_ + "/a.txt"));
}

}  // namespace
