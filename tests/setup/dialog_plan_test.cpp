// The setup dialog's plans without any widget: the layout (which rows give up their
// place, how far the bottom row and the dialog's lower edge move, and what an installed,
// automatic or uninstalling run changes), the texts and Setup.ini writes of the opening,
// when the ReadMe opens first, and what is decided after it.
#include "setup/dialog_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "setup/readme.h"
#include "setup/setup_ini.h"

namespace setup {
namespace {

// In [Check] the states are written as numbers: 0 is N, 1 is O, 2 is C and 3 is F, as the settling
// test shows. PlanSetupDialog's inputs take five of them for the left rows, in the order menu,
// desktop, startup, ext, send-to, and then one each for the copy and delete boxes.
constexpr int N = kOptionNotOffered;
constexpr int O = kOptionOffered;
constexpr int C = kOptionChosen;
constexpr int F = kOptionForced;

// A control the plan is silent about counts as shown, so a true result cannot tell an explicit
// "show" from no decision. A false result does prove that the plan hides the control.
bool Visible(const DialogPlan& p, ControlId id) {
  auto it = p.visible.find(id);
  return it == p.visible.end() || it->second;  // undecided controls keep the template's
}
// The opposite default to Visible: a box without an entry counts as unchecked.
bool Checked(const DialogPlan& p, ControlId id) {
  auto it = p.checked.find(id);
  return it != p.checked.end() && it->second;
}
int RowsUp(const DialogPlan& p, ControlId id) {
  auto it = p.rows_up.find(id);
  return it == p.rows_up.end() ? 0 : it->second;
}

// A row frees its place when its state is N or F. A control moves up by the rows freed above it,
// so with the whole left column gone kSendTo moves 4 and not 5. The dialog's loss is held back by
// the column that can give less: five rows freed on the left and one on the right collapse 3 rows,
// while nothing left on either side collapses 5.
TEST(DialogPlanTest, RowsGivenUpMoveWhatFollowsAndTheBottomRowByTheSmallerColumn) {
  const struct {
    const char* name;
    DialogPlanInputs in;
    int send_rows_up;    // the last left row
    int delete_rows_up;  // the right column's lower box
    int group_shrink;    // rows the installer group loses
    bool group_visible;
    int collapsed;  // rows the dialog and the bottom row move up
  } cases[] = {
      {"everything offered", {{O, O, O, O, O}, O, O}, 0, 0, 0, true, 0},
      {"two rows given up, right column full", {{N, F, O, O, O}, O, O}, 2, 0, 0, true, 2},
      {"no left rows, copy given up", {{N, N, N, N, N}, N, O}, 4, 1, 1, true, 3},
      {"no left rows, copy forced", {{N, N, N, N, N}, F, O}, 4, 1, 1, true, 3},
      {"nothing offered at all", {{N, N, N, N, N}, N, N}, 4, 1, 2, false, 5},
      {"one left row given up, nothing on the right", {{O, O, O, C, N}, N, N}, 0, 1, 2, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialogPlan p = PlanSetupDialog(c.in);
    EXPECT_EQ(RowsUp(p, ControlId::kSendTo), c.send_rows_up);
    EXPECT_EQ(RowsUp(p, ControlId::kDeleteAfter), c.delete_rows_up);
    EXPECT_EQ(p.group_shrink_rows, c.group_shrink);
    EXPECT_EQ(Visible(p, ControlId::kInstallerGroup), c.group_visible);
    EXPECT_EQ(p.rows_collapsed, c.collapsed);
    for (ControlId id :
         {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme, ControlId::kIconPlace}) {
      EXPECT_EQ(RowsUp(p, id), c.collapsed);
      EXPECT_TRUE(Visible(p, id));
    }
    EXPECT_FALSE(p.execute_at_once);
    EXPECT_FALSE(p.starts_by_itself);
    EXPECT_FALSE(p.copy_to_menu_row);
  }
}

TEST(DialogPlanTest, EachStateShowsAndChecksItsBox) {
  // Offered: shown as it is; chosen: shown checked; forced: hidden but checked.
  const DialogPlan p = PlanSetupDialog({{N, O, C, F, O}, C, F});
  const struct {
    ControlId id;
    bool visible, checked;
  } expected[] = {{ControlId::kMenu, false, false},      {ControlId::kDesktop, true, false},
                  {ControlId::kStartup, true, true},     {ControlId::kExt, false, true},
                  {ControlId::kSendTo, true, false},     {ControlId::kCopy, true, true},
                  {ControlId::kDeleteAfter, false, true}};
  for (const auto& e : expected) {
    EXPECT_EQ(Visible(p, e.id), e.visible) << static_cast<int>(e.id);
    EXPECT_EQ(Checked(p, e.id), e.checked) << static_cast<int>(e.id);
  }
  // Only a chosen menu row shows the menu browser.
  for (const auto& [menu, browser] :
       std::vector<std::pair<int, bool>>{{N, false}, {O, false}, {C, true}, {F, false}}) {
    EXPECT_EQ(Visible(PlanSetupDialog({{menu, O, O, O, O}, O, O}), ControlId::kBrowseMenu), browser)
        << menu;
  }
}

TEST(DialogPlanTest, InstalledAutomaticAndUninstallingRuns) {
  // The copy box serves as the uninstall box once installed is set, so its state O means an
  // uninstall that is offered but not yet chosen.
  DialogPlanInputs installed{{N, N, N, N, N}, O, N};
  installed.installed = true;
  DialogPlan p = PlanSetupDialog(installed);
  EXPECT_TRUE(p.copy_to_menu_row);
  EXPECT_FALSE(Visible(p, ControlId::kBrowseFolder));
  EXPECT_FALSE(Visible(p, ControlId::kInstallerGroup));
  // The installed copy's boxes keep their places: only the uninstall box is left.
  EXPECT_EQ(RowsUp(p, ControlId::kDeleteAfter), 0);
  // In the earlier table a given-up box on the right counts here; an installed run counts none,
  // although del is N.
  EXPECT_EQ(p.group_shrink_rows, 0);
  // Five left rows are given up, yet the dialog loses 4: one row stays for the uninstall box,
  // which copy_to_menu_row puts there.
  EXPECT_EQ(p.rows_collapsed, 4);
  EXPECT_FALSE(Checked(p, ControlId::kCopy));
  EXPECT_FALSE(p.starts_by_itself);

  // Uninstall mode checks the box although its state is still O. Starting by itself and executing
  // at once are separate answers: this run sets the first alone, the automatic run below sets
  // both.
  installed.uninstall_mode = true;
  p = PlanSetupDialog(installed);
  EXPECT_TRUE(Checked(p, ControlId::kCopy));
  EXPECT_TRUE(p.starts_by_itself);
  EXPECT_FALSE(p.execute_at_once) << "the uninstall starts from the checked box";

  DialogPlanInputs fresh_uninstall{{O, O, O, O, O}, O, O};
  fresh_uninstall.uninstall_mode = true;
  p = PlanSetupDialog(fresh_uninstall);
  EXPECT_TRUE(Checked(p, ControlId::kCopy));
  EXPECT_FALSE(p.starts_by_itself) << "nothing is installed: somebody must choose";

  DialogPlanInputs automatic{{N, O, O, O, O}, O, N};
  automatic.automatic = true;
  p = PlanSetupDialog(automatic);
  EXPECT_TRUE(p.execute_at_once);
  EXPECT_TRUE(p.starts_by_itself);
  // An automatic run hides the bottom row instead of moving it, so RowsUp stays 0 even though the
  // dialog gets 2 rows shorter.
  for (ControlId id : {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme,
                       ControlId::kIconPlace, ControlId::kBrowseFolder}) {
    EXPECT_FALSE(Visible(p, id)) << static_cast<int>(id);
    EXPECT_EQ(RowsUp(p, id), 0) << static_cast<int>(id);
  }
  EXPECT_EQ(p.rows_collapsed, 2) << "one row given up on each side, and the bottom row";
}

// A working Setup.ini of the test's own.
class DialogPlanIniTest : public ::testing::Test {
 protected:
  // Each call writes over the same Setup.ini, so a table of cases can run through one fixture. A
  // SetupIni from an earlier call names the same path; finish with it before asking for the next.
  SetupIni Ini(const std::string& text) {
    test_support::WriteText(folder_.path() + "/Setup.ini", text);
    return SetupIni(folder_.path() + "/Setup.ini");
  }
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  test_support::TempFolder folder_{"dialog-plan-test"};
};

// The last text the opening gives a control; "" when it gives none.
std::string TextOf(const DialogOpening& o, ControlId id) {
  // The loop does not stop at the first match, because a later entry for the same control replaces
  // an earlier one. An empty text and no text at all give the same result.
  std::string text;
  for (const auto& [control, t] : o.texts) {
    if (control == id) text = t;
  }
  return text;
}

// Both strings are padded with spaces so that whole words match, at the ends too: "readme" is not
// found in "no-readme", and an empty list holds no word.
bool Has(const std::string& words, const std::string& word) {
  return (" " + words + " ").find(" " + word + " ") != std::string::npos;
}

// Two facts steer PlanDialogOpening: installed, read from [CopiedFile] Count, and version_up,
// passed in by the caller. Installed outranks version-up for the labels, the start page and the
// read-only folder, but version_up and installed_ini still follow what was passed in.
TEST_F(DialogPlanIniTest, OpeningTextsWritesAndReadmeStartPage) {
  const std::string kDefault = Text(Msg::kDefaultCaption, Language::kEnglish);
  // Vectors compare in order, so the writes must come in this sequence. They choose the uninstall
  // (Copy=1), clear Del and switch [Setup] Auto off, which the later ReadMe decision depends on.
  const std::vector<IniWrite> kInstalledWrites = {
      {"Check", "Copy", "1"}, {"Check", "Del", "0"}, {"Setup", "Auto", "0"}};
  // what: "installed" (read-only folder, the uninstall writes), "checked" (the uninstall
  // box starts checked), "no-readme" (no ReadMe button).
  const struct {
    const char* name;
    // The last part of Self names the group, with either slash as separator: pkg\setup gives
    // "setup", a/b/inst gives "inst". The ReadMe button is hidden where [Readme] Done is absent.
    // Auto under [Del] cancels [Del] Checked and is a different key from Auto under [Setup].
    std::string ini;
    bool version_up;
    std::string title, group;  // group "": the template's
    Msg status, copy;
    std::optional<int> page;
    const char* what;
  } cases[] = {
      {"fresh, named, installer from its Self",
       "[Setup]\nName=Demo\n[CopyFile]\nSelf=pkg\\setup\n[Readme]\nDone=1\n", false, "Demo",
       "setup", Msg::kLabelFolder, Msg::kLabelCopy, std::nullopt, ""},
      {"fresh without a name or Self", "", false, kDefault,
       Text(Msg::kGroupInstaller, Language::kEnglish), Msg::kLabelFolder, Msg::kLabelCopy,
       std::nullopt, "no-readme"},
      {"version-up", "[Readme]\nDone=2\n[CopyFile]\nSelf=a/b/inst\n", true, kDefault, "inst",
       Msg::kLabelVersionUp, Msg::kLabelCopy, kPageVersionUp, ""},
      {"installed", "[CopiedFile]\nCount=2\n[Setup]\nAuto=1\n", false, kDefault, "",
       Msg::kLabelInstalled, Msg::kLabelUninstall, kPageUninstall, "installed no-readme"},
      {"installed and a version-up: the installed state wins",
       "[CopiedFile]\nCount=1\n[Del]\nChecked=1\n", true, kDefault, "", Msg::kLabelInstalled,
       Msg::kLabelUninstall, kPageUninstall, "installed checked no-readme"},
      {"installed, uninstall checked but automatic",
       "[CopiedFile]\nCount=1\n[Del]\nChecked=1\nAuto=1\n", false, kDefault, "",
       Msg::kLabelInstalled, Msg::kLabelUninstall, kPageUninstall, "installed no-readme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogOpeningInputs in;
    in.folder = {"/opt/demo", c.version_up};
    const DialogOpening o = PlanDialogOpening(Ini(c.ini), in);
    const bool installed = Has(c.what, "installed");
    EXPECT_EQ(o.title, c.title);
    EXPECT_EQ(TextOf(o, ControlId::kInstallerGroup), c.group);
    EXPECT_EQ(TextOf(o, ControlId::kStatus), Text(c.status, Language::kEnglish));
    EXPECT_EQ(TextOf(o, ControlId::kCopy), Text(c.copy, Language::kEnglish));
    EXPECT_EQ(TextOf(o, ControlId::kExecute), Text(Msg::kButtonExecute, Language::kEnglish));
    EXPECT_EQ(o.install_folder, "/opt/demo");
    EXPECT_EQ(o.version_up, c.version_up);
    EXPECT_EQ(o.installed_ini, c.version_up ? "/opt/demo/Setup.ini" : "");
    EXPECT_EQ(o.readme_start_page, c.page);
    EXPECT_EQ(o.installed, installed);
    EXPECT_EQ(o.folder_read_only, installed);
    EXPECT_EQ(o.writes, installed ? kInstalledWrites : std::vector<IniWrite>{});
    EXPECT_EQ(o.check_uninstall, Has(c.what, "checked"));
    EXPECT_EQ(o.hide_readme, Has(c.what, "no-readme"));
  }
  // The plan only reads: the installed copy's Setup.ini keeps its values until written.
  const SetupIni ini = Ini("[CopiedFile]\nCount=1\n[Setup]\nAuto=1\n");
  PlanDialogOpening(ini, {});
  EXPECT_EQ(ini.GetInt("Setup", "Auto"), 1);
}

TEST_F(DialogPlanIniTest, InJapaneseTheOpeningKeepsTheTemplatesLabels) {
  constexpr Language J = Language::kJapanese;
  DialogOpeningInputs in;
  in.language = J;
  DialogOpening o = PlanDialogOpening(Ini("[CopyFile]\nSelf=a/b/inst\n"), in);
  EXPECT_EQ(o.title, Text(Msg::kDefaultCaption, J));
  // The whole list is compared, so this also proves that status, copy and execute get no text. The
  // group name still has to be set, since it comes from Self and not from a fixed label.
  EXPECT_EQ(o.texts,
            (std::vector<std::pair<ControlId, std::string>>{{ControlId::kInstallerGroup, "inst"}}));
  o = PlanDialogOpening(Ini("[CopiedFile]\nCount=1\n"), in);
  EXPECT_EQ(o.texts, (std::vector<std::pair<ControlId, std::string>>{
                         {ControlId::kStatus, Text(Msg::kLabelInstalled, J)},
                         {ControlId::kCopy, Text(Msg::kLabelUninstall, J)}}));
}

// A relative icon is joined to package_folder with backslashes turned into slashes; an absolute
// one is taken as it is. IconNo counts only beside an icon file: IconNo=3 without Icon gives index
// 0.
TEST_F(DialogPlanIniTest, OpeningIconFileAndImage) {
  const struct {
    std::string ini;
    std::string file;
    int index;
  } cases[] = {
      {"", "", 0},
      {"[Desktop]\nIcon=icons\\app.ico\n[Check]\nIconNo=2\n", "/pkg/icons/app.ico", 2},
      {"[Desktop]\nIcon=/usr/share/app.png\n", "/usr/share/app.png", 0},
      {"[Check]\nIconNo=3\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    DialogOpeningInputs in;
    in.package_folder = "/pkg";
    const DialogOpening o = PlanDialogOpening(Ini(c.ini), in);
    EXPECT_EQ(o.icon_file, c.file);
    EXPECT_EQ(o.icon_index, c.index);
  }
}

// Done=2 asks for the ReadMe to open first and Done=1 does not. [Setup] Auto=1 and uninstall mode
// each overrule Done=2, so the first row alone opens it.
TEST_F(DialogPlanIniTest, ReadmeOpensFirstOnlyWhenSomebodyIsThereToReadIt) {
  const struct {
    const char* ini;
    bool uninstall_mode;
    bool opens;
  } cases[] = {
      {"[Readme]\nDone=2\n", false, true},
      {"[Readme]\nDone=1\n", false, false},
      {"", false, false},
      {"[Readme]\nDone=2\n[Setup]\nAuto=1\n", false, false},
      {"[Readme]\nDone=2\n", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadmeOpensFirst(Ini(c.ini), c.uninstall_mode), c.opens)
        << c.ini << " uninstall " << c.uninstall_mode;
  }
}

TEST_F(DialogPlanIniTest, TheReadmeDecisionReadsTheOpeningsWrites) {
  // An installed copy set up to run by itself still shows its ReadMe first, because the
  // opening turns [Setup] Auto off before the ReadMe is decided on.
  const SetupIni ini = Ini("[CopiedFile]\nCount=1\n[Setup]\nAuto=1\n[Readme]\nDone=2\n");
  const DialogOpening o = PlanDialogOpening(ini, {});
  // The file still says Auto=1 here, so the answer is no; a caller that asked before WriteAll
  // would skip the ReadMe.
  EXPECT_FALSE(ReadmeOpensFirst(ini, false));
  WriteAll(ini, o.writes);
  EXPECT_TRUE(ReadmeOpensFirst(ini, false));
  EXPECT_EQ(ini.GetInt("Check", "Copy"), 1);
  EXPECT_EQ(ini.GetInt("Check", "Del"), 0);
  // The default of 7 tells a written 0 from a missing key.
  EXPECT_EQ(ini.GetInt("Setup", "Auto", 7), 0);
}

TEST_F(DialogPlanIniTest, SettlingReadsTheReadmeAnswerAndTheInstalledCopysChoices) {
  test_support::WriteText(Path("installed/Setup.ini"),
                          "[Check]\nMenu=2\nDesktop=1\nStartup=2\nExt=0\nSend=2\n"
                          "[Menu]\nNamed=/home/u/menu/Demo\n");
  // Merged with the installed file, Menu 1 becomes 2 and Desktop 2 becomes 1. Startup 3 and Send 0
  // ignore the installed 2. Ext 1 meets an installed 0 and stays 1, since a row that was not
  // chosen is still offered.
  const std::string working =
      "[Check]\nMenu=1\nDesktop=2\nStartup=3\nExt=1\nSend=0\nCopy=1\nDel=2\n";

  DialogSettlingInputs version_up;
  version_up.version_up = true;
  version_up.installed_ini = Path("installed/Setup.ini");
  // Agree=1 in [Go] settles the ReadMe: Done is set to 1, which no longer opens it first, and its
  // button goes.
  DialogSettling s = PlanDialogSettling(Ini(working + "[Go]\nAgree=1\n"), version_up);
  // Offered and chosen rows take the installed copy's choice; forced and absent ones stay.
  EXPECT_EQ(
      std::vector<int>(std::begin(s.layout_inputs.left_rows), std::end(s.layout_inputs.left_rows)),
      (std::vector<int>{C, O, F, O, N}));
  EXPECT_EQ(s.layout_inputs.copy, O);
  EXPECT_EQ(s.layout_inputs.del, C);
  EXPECT_TRUE(s.hide_readme);
  EXPECT_EQ(s.writes, (std::vector<IniWrite>{{"Readme", "Done", "1"},
                                             {"Menu", "Change", "/home/u/menu/Demo"}}));
  EXPECT_FALSE(s.layout.execute_at_once);
  EXPECT_FALSE(s.post_uninstall_click);
  EXPECT_TRUE(Checked(s.layout, ControlId::kMenu));

  // Without a version-up the working file's states hold as they are.
  s = PlanDialogSettling(Ini(working + "[Setup]\nAuto=1\n"), {});
  // The rows are copied into a vector because EXPECT_EQ on two arrays would compare their
  // addresses and not their values.
  EXPECT_EQ(
      std::vector<int>(std::begin(s.layout_inputs.left_rows), std::end(s.layout_inputs.left_rows)),
      (std::vector<int>{O, C, F, O, N}));
  EXPECT_TRUE(s.writes.empty());
  EXPECT_FALSE(s.hide_readme);
  EXPECT_TRUE(s.layout_inputs.automatic);
  EXPECT_TRUE(s.layout.execute_at_once);

  DialogSettlingInputs uninstalling;
  uninstalling.installed = true;
  uninstalling.uninstall_mode = true;
  // This run is both installed and uninstalling; the version-up run above, which is neither, asks
  // for no posted click.
  s = PlanDialogSettling(Ini("[Check]\nCopy=1\n"), uninstalling);
  EXPECT_TRUE(s.post_uninstall_click);
  EXPECT_TRUE(s.layout_inputs.installed);
  EXPECT_TRUE(s.layout.starts_by_itself);
  EXPECT_TRUE(Checked(s.layout, ControlId::kCopy));
}

}  // namespace
}  // namespace setup
