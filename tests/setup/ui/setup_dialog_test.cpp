// The setup dialog driven as a user would: how it adapts to Setup.ini (rows that
// collapse, installed and version-up states, automatic runs) and what its buttons do.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "setup/messages.h"
#include "setup/qt/readme_dialog.h"
#include "setup/uninstall.h"
#include "ui_env.h"

namespace {

using setup::ControlId;
using setup::SetupDialog;
using setup_test::ReadText;
using setup_test::WriteText;

// The dialog's Control() and ControlText() take plain integers, and a scoped enum does not convert
// by itself.
int Id(ControlId id) {
  return static_cast<int>(id);
}

// Dialogs opened in one test share one world and one Setup.ini. Each Open with a text replaces the
// file, so a dialog used for comparison can stay open, but its ini is no longer on disk.
class SetupDialogTest : public ::testing::Test {
 protected:
  std::unique_ptr<SetupDialog> Open(const std::string& ini) {
    world_.WriteIni(ini);
    return Open();
  }
  // Opens on the Setup.ini as it is, or without one. An automatic run is not awaited here: tests
  // call Settle() to let it happen and can look at the untouched dialog before that.
  std::unique_ptr<SetupDialog> Open() {
    auto dialog = std::make_unique<SetupDialog>(world_.Run(), world_.hooks);
    dialog->show();
    return dialog;
  }
  QWidget* W(SetupDialog& d, ControlId id) { return d.Control(Id(id)); }
  // Asks whether the control itself was hidden, which also works for a dialog that has not been
  // shown.
  bool Visible(SetupDialog& d, ControlId id) { return !W(d, id)->isHidden(); }
  int Y(SetupDialog& d, ControlId id) { return W(d, id)->y(); }

  setup_ui_test::UiWorld world_;
};

// State 1 offers a box unchecked, so with 1 everywhere no row collapses. This is the full layout
// the other tests measure against.
const char kAllOffered[] = "[Check]\nMenu=1\nDesktop=1\nStartup=1\nExt=1\nSend=1\nCopy=1\nDel=1\n";

// Compares two layouts instead of fixed coordinates, so fonts and styles do not matter: with a row
// of 20, a box at 100 in the full dialog has to be at 80 here.
TEST_F(SetupDialogTest, MenuNotOfferedMovesTheOtherFourBoxesUpAndTheDialogOneRowLower) {
  auto full = Open(kAllOffered);
  auto menu_off = Open("[Check]\nMenu=0\nDesktop=1\nStartup=1\nExt=1\nSend=1\nCopy=1\nDel=1\n");
  const int row = full->row_height();
  // With a row height of zero the comparisons below would hold even if nothing moved.
  ASSERT_GT(row, 0);
  EXPECT_FALSE(Visible(*menu_off, ControlId::kMenu));
  for (ControlId id :
       {ControlId::kDesktop, ControlId::kStartup, ControlId::kExt, ControlId::kSendTo}) {
    EXPECT_EQ(Y(*menu_off, id), Y(*full, id) - row) << Id(id);
    EXPECT_TRUE(Visible(*menu_off, id)) << Id(id);
  }
  EXPECT_EQ(menu_off->height(), full->height() - row);
  EXPECT_EQ(Y(*menu_off, ControlId::kExecute), Y(*full, ControlId::kExecute) - row);
  // The installer boxes stay where they are.
  EXPECT_EQ(Y(*menu_off, ControlId::kCopy), Y(*full, ControlId::kCopy));
  EXPECT_EQ(full->rows_collapsed(), 0);
}

TEST_F(SetupDialogTest, NothingOfferedHidesTheGroupAndMakesTheDialogFiveRowsLower) {
  auto full = Open(kAllOffered);
  auto empty = Open("[Check]\nMenu=0\nDesktop=0\nStartup=0\nExt=0\nSend=0\nCopy=0\nDel=0\n");
  // Five rows, not seven: only the left boxes (menu, desktop, startup, ext, send to) give up
  // dialog height. Copy and Del sit in the installer group, which disappears without a further
  // change in height.
  EXPECT_EQ(empty->height(), full->height() - 5 * full->row_height());
  EXPECT_FALSE(Visible(*empty, ControlId::kInstallerGroup));
  for (ControlId id : {ControlId::kMenu, ControlId::kDesktop, ControlId::kStartup, ControlId::kExt,
                       ControlId::kSendTo, ControlId::kCopy, ControlId::kDeleteAfter}) {
    EXPECT_FALSE(Visible(*empty, id)) << Id(id);
  }
  EXPECT_TRUE(Visible(*empty, ControlId::kExecute));
}

TEST_F(SetupDialogTest, OptionStatesCheckHideAndShowTheMenuButton) {
  struct Case {
    int state;
    bool visible, checked, menu_button;
  };
  // The states are 0 not offered, 1 offered, 2 offered and checked, and 3 checked without being
  // shown. The menu button needs a box that is both visible and checked, so state 3 does not bring
  // it up.
  const Case cases[] = {{0, false, false, false},
                        {1, true, false, false},
                        {2, true, true, true},
                        {3, false, true, false}};
  for (const Case& c : cases) {
    auto d = Open("[Check]\nMenu=" + std::to_string(c.state) + "\n");
    EXPECT_EQ(Visible(*d, ControlId::kMenu), c.visible) << c.state;
    EXPECT_EQ(d->IsChecked(ControlId::kMenu), c.checked) << c.state;
    EXPECT_EQ(Visible(*d, ControlId::kBrowseMenu), c.menu_button) << c.state;
  }
  // The menu button follows the box when the user clicks it.
  auto d = Open("[Check]\nMenu=1\n[Menu]\nName=Tools\n");
  setup_ui_test::Click(W(*d, ControlId::kMenu));
  EXPECT_TRUE(d->IsChecked(ControlId::kMenu));
  EXPECT_TRUE(Visible(*d, ControlId::kBrowseMenu));
}

// Copy=3 hides the box but keeps it checked, so the copy still counts as chosen although the user
// cannot change it.
TEST_F(SetupDialogTest, CopyBoxGivenUpShrinksTheGroupAndMovesDeleteAfterUp) {
  auto full = Open(kAllOffered);
  auto d = Open("[Check]\nMenu=1\nDesktop=1\nStartup=1\nExt=1\nSend=1\nCopy=3\nDel=1\n");
  const int row = full->row_height();
  EXPECT_FALSE(Visible(*d, ControlId::kCopy));
  EXPECT_TRUE(d->IsChecked(ControlId::kCopy));
  // Delete After moves into the free row and the group shrinks by the same amount, which leaves no
  // gap.
  EXPECT_EQ(Y(*d, ControlId::kDeleteAfter), Y(*full, ControlId::kDeleteAfter) - row);
  EXPECT_EQ(W(*d, ControlId::kInstallerGroup)->height(),
            W(*full, ControlId::kInstallerGroup)->height() - row);
  // No left row was given up, so the dialog keeps its height.
  EXPECT_EQ(d->height(), full->height());
}

TEST_F(SetupDialogTest, LabelsFollowTheLanguageAndTheCaptionComesFromSetupName) {
  setup::SetLanguageOverride(setup::Language::kJapanese);
  // Self gives the installer group its caption, taken from the part after the last backslash:
  // pkg\setup becomes "setup".
  auto ja = Open("[Setup]\nName=Demo\n[CopyFile]\nSelf=pkg\\setup\n[Check]\nMenu=1\n");
  EXPECT_EQ(ja->ControlText(Id(ControlId::kMenu)), "(&M)メニューに登録");
  EXPECT_EQ(ja->ControlText(Id(ControlId::kExecute)), "実行");
  EXPECT_EQ(ja->windowTitle().toStdString(), "Demo");
  EXPECT_EQ(ja->ControlText(Id(ControlId::kInstallerGroup)), "setup");
  // The override has to change before the second dialog is opened, because each dialog is checked
  // for the language in force when it was built.
  setup::SetLanguageOverride(setup::Language::kEnglish);
  auto en = Open("[Check]\nMenu=1\n");
  EXPECT_EQ(en->ControlText(Id(ControlId::kMenu)), "&Menu");
  EXPECT_EQ(en->ControlText(Id(ControlId::kStatus)), "&Folder to install...");
  EXPECT_EQ(en->ControlText(Id(ControlId::kReadme)), "Readme");
  // Without a [Setup] Name and a Self entry the caption and the group fall back to the built-in
  // English texts.
  EXPECT_EQ(en->windowTitle().toStdString(), "Install");
  EXPECT_EQ(en->ControlText(Id(ControlId::kInstallerGroup)), "Installer");
}

TEST_F(SetupDialogTest, IconComesFromDesktopIconAtIconNo) {
  // The test makes its own picture in the package folder, where the relative Icon path is looked
  // up.
  QImage red(48, 48, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(world_.package + "/app.png")));
  auto d = Open("[Desktop]\nIcon=app.png\n");
  EXPECT_FALSE(d->large_icon().isNull());
  // A plain image has only index 0; a missing file gives no icon and no trouble.
  EXPECT_TRUE(Open("[Desktop]\nIcon=app.png\n[Check]\nIconNo=1\n")->large_icon().isNull());
  EXPECT_TRUE(Open("[Desktop]\nIcon=missing.ico\n")->large_icon().isNull());
}

TEST_F(SetupDialogTest, AutoHidesTheButtonsAndInstallsWithoutAClick) {
  WriteText(world_.package + "/a.txt", "payload");
  const std::string target = world_.root + "/apps";
  // Opened before the automatic dialog, because the next Open overwrites the ini. It offers the
  // same boxes, so the two heights differ only by what Auto takes away.
  auto full = Open(kAllOffered);
  auto d = Open("[Setup]\nAuto=1\n[Root]\nName=!" + target +
                "/Demo\n[CopyFile]\n0=a.txt\n[Check]\nMenu=1\nDesktop=1\nStartup=1\nExt=1\n"
                "Send=1\nCopy=1\nDel=1\n");
  for (ControlId id :
       {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme, ControlId::kBrowseFolder}) {
    EXPECT_FALSE(Visible(*d, id)) << Id(id);
  }
  // Exactly one row is gone, although four buttons are hidden and all boxes are still offered.
  EXPECT_EQ(d->height(), full->height() - full->row_height());
  EXPECT_FALSE(d->WaitsForUser());
  // No click is made: letting pending work run is enough to start the installation and bring it to
  // its end.
  setup_ui_test::Settle();
  EXPECT_TRUE(d->finished());
  // The target is read from what the installation recorded, not put together here, and an empty
  // value stops the test before it could look in a wrong place.
  const std::string named = world_.Context().ini.GetString("Root", "Named");
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(ReadText(named + "/a.txt"), "payload");
  EXPECT_EQ(d->ControlText(Id(ControlId::kStatus)), setup::Text(setup::Msg::kStatusInstallDone));
  EXPECT_EQ(world_.flags.state, setup::SetupState::kFresh);
}

// An installed copy: the install folder holds the working Setup.ini with its log.
class InstalledDialogTest : public SetupDialogTest {
 protected:
  // Puts the file where an earlier installation would have left it. No dialog is open yet, so a
  // test can still change the flags first.
  void SetUp() override {
    installed_file_ = world_.root + "/apps/Demo/a.txt";
    WriteText(installed_file_, "payload");
  }
  // Named and the CopiedFile log make the dialog take this for an installed copy. Auto=1 is there
  // on purpose, to show that the installed state overrules it. The extra text must start with a
  // section header, or its keys would join the log.
  std::string Ini(const std::string& extra) {
    return "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=Demo\nNamed=" + world_.root +
           "/apps/Demo\n[CopiedFile]\n0=" + installed_file_ + "\nCount=1\n" + extra;
  }
  std::string installed_file_;
};

TEST_F(InstalledDialogTest, InstalledStateOffersUninstallAndNeverStartsOnItsOwn) {
  auto d = Open(Ini("[Check]\nMenu=1\nCopy=0\nDel=1\n"));
  // Read after Open, because opening the dialog rewrites the ini: Auto goes from 1 to 0, Copy from
  // 0 to 1 and Del from 1 to 0.
  setup::SetupIni ini = world_.Context().ini;
  EXPECT_EQ(world_.flags.state, setup::SetupState::kInstalled);
  // -3 is the uninstall page of the ReadMe, so an installed copy starts there and not on the
  // install page.
  EXPECT_EQ(world_.flags.readme_start_page, -3);
  EXPECT_EQ(ini.GetString("Setup", "Auto"), "0");
  EXPECT_EQ(ini.GetString("Check", "Copy"), "1");
  EXPECT_EQ(ini.GetString("Check", "Del"), "0");
  EXPECT_EQ(d->ControlText(Id(ControlId::kStatus)), "Installed");
  // The Copy box gets a second role in this state: it carries the uninstall choice and leaves the
  // installer group for the row of the Menu box.
  EXPECT_EQ(d->ControlText(Id(ControlId::kCopy)), "Uninstall");
  EXPECT_TRUE(Visible(*d, ControlId::kCopy));
  EXPECT_EQ(Y(*d, ControlId::kCopy), Y(*d, ControlId::kMenu));
  EXPECT_FALSE(Visible(*d, ControlId::kInstallerGroup));
  EXPECT_FALSE(Visible(*d, ControlId::kBrowseFolder));
  // The folder is fixed once the program is installed: the browse button is hidden and the field
  // takes no typing.
  EXPECT_TRUE(qobject_cast<QLineEdit*>(W(*d, ControlId::kInstallFolder))->isReadOnly());
  EXPECT_TRUE(Visible(*d, ControlId::kExecute));
  EXPECT_TRUE(d->WaitsForUser());
  setup_ui_test::Settle();
  // Nothing ran although the ini asked for Auto=1, so opening an installed copy cannot uninstall
  // or install by itself.
  EXPECT_FALSE(d->finished());

  // Checking Uninstall turns the option boxes off; unchecking turns them on again.
  setup_ui_test::Click(W(*d, ControlId::kCopy));
  EXPECT_FALSE(W(*d, ControlId::kMenu)->isEnabled());
  setup_ui_test::Click(W(*d, ControlId::kCopy));
  EXPECT_TRUE(W(*d, ControlId::kMenu)->isEnabled());
  setup_ui_test::Settle();
  // Clicking the box twice only changed which options are enabled; the work itself needs Execute
  // or the uninstall mode.
  EXPECT_EQ(world_.flags.state, setup::SetupState::kInstalled);
}

TEST_F(InstalledDialogTest, UninstallModeUninstallsWithoutAClick) {
  // Must be set before Open, since the dialog decides while it is being built whether it waits for
  // the user.
  world_.flags.uninstall_mode = true;
  auto d = Open(Ini(""));
  EXPECT_FALSE(d->WaitsForUser());
  setup_ui_test::Settle();
  EXPECT_EQ(world_.flags.state, setup::SetupState::kUninstalled);
  EXPECT_TRUE(d->finished());
  // The file is found through the CopiedFile log; this ini has no CopyFile section that could name
  // it.
  EXPECT_FALSE(setup_test::fs::exists(installed_file_));
  EXPECT_EQ(d->ControlText(Id(ControlId::kStatus)), setup::Text(setup::Msg::kStatusUninstallDone));
}

TEST_F(InstalledDialogTest, WithoutUninstallModeTheCheckedBoxWaitsForExecute) {
  // "Uninstall" in another case is a normal run (the mode table is tested with the modes).
  auto d = Open(Ini("[Del]\nChecked=1\n"));
  setup_ui_test::Settle();
  EXPECT_TRUE(d->IsChecked(ControlId::kCopy));
  EXPECT_FALSE(W(*d, ControlId::kDesktop)->isEnabled());
  EXPECT_EQ(world_.flags.state, setup::SetupState::kInstalled);
  EXPECT_TRUE(setup_test::fs::exists(installed_file_));
  // The same click that would redo the install steps uninstalls here, because the box is checked.
  setup_ui_test::Click(W(*d, ControlId::kExecute));
  EXPECT_EQ(world_.flags.state, setup::SetupState::kUninstalled);
  EXPECT_FALSE(setup_test::fs::exists(installed_file_));
}

TEST_F(InstalledDialogTest, ExecuteWithoutUninstallRedoesTheStepsButNotTheCopy) {
  auto d = Open(Ini("[CopyFile]\n0=a.txt\n"));
  // The package now differs from the installed file, so a copy step that ran by mistake would show
  // in the last check.
  WriteText(world_.package + "/a.txt", "new payload");
  setup_ui_test::Click(W(*d, ControlId::kExecute));
  EXPECT_TRUE(d->finished());
  // Redoing the steps keeps the installed state; only an uninstall changes it.
  EXPECT_EQ(world_.flags.state, setup::SetupState::kInstalled);
  EXPECT_EQ(ReadText(installed_file_), "payload");
}

TEST_F(SetupDialogTest, VersionUpTakesTheInstalledChoicesAndMenuFolder) {
  const std::string old_folder = world_.root + "/old/Demo";
  WriteText(old_folder + "/Setup.ini",
            "[Check]\nMenu=2\nDesktop=1\nStartup=2\n[Menu]\nNamed=" + world_.root + "/menu/Demo\n");
  auto key = platform::RegKey::Create(*world_.registry, platform::RegRoot::kLocalMachine,
                                      std::string(setup::kUninstallKey) + "\\Demo");
  // Without the key the next line would have nothing to write to, and the dialog would open as a
  // first installation.
  ASSERT_TRUE(key);
  key->SetString("UninstallString", "\"" + old_folder + "/setup\" uninstall");
  // A box that is offered now ends up checked only if the old ini had 2 for it: Menu is 1 now and
  // 2 before, so it is checked; Desktop is 2 now and 1 before, so it is not.
  auto d = Open("[Root]\nName=Demo\n[Check]\nMenu=1\nDesktop=2\nStartup=0\nExt=1\n");
  EXPECT_EQ(d->InstallFolderText(), old_folder);
  EXPECT_EQ(d->ControlText(Id(ControlId::kStatus)), "&Folder to version up");
  // -2 starts the ReadMe on its versionup page.
  EXPECT_EQ(world_.flags.readme_start_page, -2);
  EXPECT_TRUE(d->IsChecked(ControlId::kMenu));      // 1 here, chosen before
  EXPECT_FALSE(d->IsChecked(ControlId::kDesktop));  // 2 here, only offered before
  EXPECT_FALSE(Visible(*d, ControlId::kStartup));   // not offered now: stays so
  EXPECT_FALSE(d->IsChecked(ControlId::kExt));      // absent before
  // The old Named folder becomes the requested one, so the version-up makes its menu where the old
  // one is.
  EXPECT_EQ(world_.Context().ini.GetString("Menu", "Change"), world_.root + "/menu/Demo");
}

TEST_F(SetupDialogTest, BrowsingAddsTheProductNameUnlessThePathEndsWithIt) {
  auto d = Open("[Root]\nName=App\n");
  const std::string tools = world_.root + "/tools";
  std::filesystem::create_directories(tools);
  // The chooser gives these answers in turn. The first lacks the product name and gets "/App"
  // added; the second already ends with it and stays as it is, so that no App/App results.
  world_.chosen = {tools, tools + "/App"};
  // Neither App/bin nor App exists, so the search for a start folder goes up two levels to tools.
  d->SetInstallFolderText(tools + "/App/bin");
  setup_ui_test::Click(W(*d, ControlId::kBrowseFolder));
  EXPECT_EQ(d->InstallFolderText(), tools + "/App");
  EXPECT_EQ(world_.chooser_titles.back(), "Install to...");
  // The browser opens on the nearest folder of the proposed one that exists.
  EXPECT_EQ(world_.chooser_starts.back(), tools);
  // The tilde stands for the private home, which has no tools folder, so this time the search ends
  // at the home folder itself.
  d->SetInstallFolderText("~/tools/App");
  setup_ui_test::Click(W(*d, ControlId::kBrowseFolder));
  EXPECT_EQ(d->InstallFolderText(), tools + "/App");
  EXPECT_EQ(world_.chooser_starts.back(), world_.home);
  // A cancelled chooser changes nothing.
  setup_ui_test::Click(W(*d, ControlId::kBrowseFolder));
  EXPECT_EQ(d->InstallFolderText(), tools + "/App");
}

TEST_F(SetupDialogTest, MenuBrowserWritesTheChosenMenuFolderAndCancelEmptiesIt) {
  const std::string menus = world_.root + "/menus";
  std::filesystem::create_directories(menus);
  // Menu=2 is needed for the browse button to show. The last part of Named is the folder name that
  // is added to a choice.
  auto d = Open("[Menu]\nName=Demo\nNamed=" + menus + "/Demo\n[Check]\nMenu=2\n");
  world_.chosen = {"/menus/Other"};
  setup_ui_test::Click(W(*d, ControlId::kBrowseMenu));
  EXPECT_EQ(world_.chooser_titles.back(), "Where \"Demo\" is ?");
  // Not made yet: the browser opens on the folder it would be made in.
  EXPECT_EQ(world_.chooser_starts.back(), menus);
  setup::SetupIni ini = world_.Context().ini;
  // The choice goes into Change and leaves Named alone, so the folder of an earlier menu stays
  // known until the steps run.
  EXPECT_EQ(ini.GetString("Menu", "Change"), "/menus/Other/Demo");
  setup_ui_test::Click(W(*d, ControlId::kCancel));
  EXPECT_TRUE(d->finished());
  // Checked through the ini object taken before Cancel, so it also has to show changes made after
  // it was opened.
  EXPECT_FALSE(ini.Has("Menu", "Change"));
}

TEST_F(SetupDialogTest, DecliningTheAgreementEndsTheDialog) {
  WriteText(world_.package + "/license.txt", "terms");
  // Takes the place of the modal run: it gets the dialog that would be shown, presses a button and
  // returns the result, so no nested event loop can block the test.
  world_.on_modal = [](QDialog* dialog) {
    auto* readme = qobject_cast<setup::ReadmeDialog*>(dialog);
    EXPECT_NE(readme, nullptr);
    // Returning 1 stands for agreement, so a wrong kind of dialog does not pass for a declined one
    // in the checks below.
    if (!readme) return 1;
    EXPECT_TRUE(readme->agreement());
    readme->show();
    setup_ui_test::Click(readme->Control(setup::kReadmeButton2));
    return readme->result();
  };
  auto d = Open("[Readme]\nFile=license.txt\nDone=2\n[Go]\nAgree=1\n[Check]\nMenu=2\n");
  // The ReadMe came up while the dialog was being opened, before any click on it.
  EXPECT_EQ(world_.modal_runs, 1);
  EXPECT_FALSE(Visible(*d, ControlId::kReadme));
  // Done went from 2 to 1, so the ReadMe does not open by itself again; the second Open below
  // writes 2 anew for this reason.
  EXPECT_EQ(world_.Context().ini.GetString("Readme", "Done"), "1");
  // The end follows only once pending work has run, so finished() is checked after this.
  setup_ui_test::Settle();
  EXPECT_TRUE(d->finished());
  // Agreeing lets the dialog wait for the user.
  world_.on_modal = [](QDialog* dialog) {
    auto* readme = qobject_cast<setup::ReadmeDialog*>(dialog);
    readme->show();
    setup_ui_test::Click(readme->Control(setup::kReadmeButton1));
    return readme->result();
  };
  // The world still counts modal runs from the first dialog; here only the outcome matters, which
  // is that an agreed dialog stays open after settling.
  auto agreed = Open("[Readme]\nFile=license.txt\nDone=2\n[Go]\nAgree=1\n");
  setup_ui_test::Settle();
  EXPECT_FALSE(agreed->finished());
}

TEST_F(SetupDialogTest, ReadmeOpensByItselfOnlyWithDoneTwoWithoutAutoOrUninstallMode) {
  struct Case {
    std::string ini;
    bool uninstall_mode;
    int runs;
    bool button;
  };
  // Opening by itself and offering the button are separate: Done=2 in uninstall mode keeps the
  // button without opening, while Auto removes both.
  const Case cases[] = {
      {"[Readme]\nDone=0\n", false, 0, false},
      {"[Readme]\nDone=1\n", false, 0, true},
      {"[Readme]\nDone=2\n", false, 1, true},
      {"[Readme]\nDone=2\n", true, 0, true},
      {"[Readme]\nDone=2\n[Setup]\nAuto=1\n", false, 0, false},
  };
  for (const Case& c : cases) {
    world_.modal_runs = 0;
    // The world outlives the loop's dialogs, so the state and the start page left by one case must
    // be cleared for the next. The mode is set afterwards, as the new flags would overwrite it.
    world_.flags = setup::ProgramFlags();
    world_.flags.uninstall_mode = c.uninstall_mode;
    auto d = Open(c.ini);
    EXPECT_EQ(world_.modal_runs, c.runs) << c.ini;
    EXPECT_EQ(Visible(*d, ControlId::kReadme), c.button) << c.ini;
  }
}

TEST_F(SetupDialogTest, MissingOrEmptySetupIniOffersTheDriveRootAndNoOptions) {
  // The missing file has to come first, since writing the empty one ends that situation for the
  // rest of the test.
  for (bool present : {false, true}) {
    if (present) world_.WriteIni("");
    auto d = present ? Open() : std::make_unique<SetupDialog>(world_.Run(), world_.hooks);
    // Without a [Root] section nothing names a folder, so the proposal is just the root; the test
    // cancels and never executes with it.
    EXPECT_EQ(d->InstallFolderText(), "/");
    EXPECT_FALSE(Visible(*d, ControlId::kInstallerGroup));
    // No [Check] section means no option is offered, so all five left rows collapse as if each
    // were set to 0.
    EXPECT_EQ(d->rows_collapsed(), 5);
    setup_ui_test::Click(W(*d, ControlId::kCancel));
    EXPECT_TRUE(d->finished());
  }
}

}  // namespace
