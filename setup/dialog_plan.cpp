/*
 * Decides what the setup dialog shows, checks, moves and starts, returning plans instead of
 * touching widgets. PlanDialogOpening comes first, and its listed writes must reach Setup.ini
 * through WriteAll before ReadmeOpensFirst is asked, because that reads the same file.
 * PlanDialogSettling then reads the options as they stand after the ReadMe and passes them to
 * PlanSetupDialog, which does the row arithmetic. The only state the steps share is the working
 * Setup.ini and the opening's results handed on by the caller.
 */
#include "setup/dialog_plan.h"

#include <algorithm>

#include "setup/readme.h"

namespace setup {

// The position in this table is also the index into DialogPlanInputs::left_rows and the row on
// screen, so reordering it changes which state belongs to which box.
const OptionRow kOptionRows[5] = {{ControlId::kMenu, "Menu"},
                                  {ControlId::kDesktop, "Desktop"},
                                  {ControlId::kStartup, "Startup"},
                                  {ControlId::kExt, "Ext"},
                                  {ControlId::kSendTo, "Send"}};

namespace {

// The English labels that replace the template's Japanese ones.
constexpr std::pair<ControlId, Msg> kEnglishLabels[] = {
    {ControlId::kStatus, Msg::kLabelFolder},    {ControlId::kMenu, Msg::kLabelMenu},
    {ControlId::kDesktop, Msg::kLabelShortcut}, {ControlId::kStartup, Msg::kLabelStartup},
    {ControlId::kExt, Msg::kLabelExt},          {ControlId::kSendTo, Msg::kLabelSendTo},
    {ControlId::kCopy, Msg::kLabelCopy},        {ControlId::kDeleteAfter, Msg::kLabelDeleteAfter},
    {ControlId::kExecute, Msg::kButtonExecute}, {ControlId::kCancel, Msg::kButtonCancel},
    {ControlId::kReadme, Msg::kButtonReadme}};

// Accepts both separators, so "files\setup.exe" and "files/setup.exe" both give "setup.exe"; a
// path ending in a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsOffered(int state) {
  return state == kOptionOffered || state == kOptionChosen;
}

// Shows a box when its option is offered and checks it when chosen or forced; true when
// its row is given up (not offered, or forced without asking). An offered box is left
// unchecked: the installed state may have checked it already.
bool ApplyOptionState(DialogPlan& plan, ControlId id, int state) {
  if (state == kOptionChosen || state == kOptionForced) plan.checked[id] = true;
  plan.visible[id] = IsOffered(state);
  return state == kOptionNotOffered || state == kOptionForced;
}

}  // namespace

// Counts the rows each column gives up and lowers the dialog by the smaller count, so that neither
// column is cut off. The right column starts with 2 rows to spare, or 4 for an installed copy,
// whose installer group is hidden.
DialogPlan PlanSetupDialog(const DialogPlanInputs& in) {
  DialogPlan plan;
  int left_freed = 0;
  int right_freed = 2;
  if (in.installed) {
    plan.visible[ControlId::kBrowseFolder] = false;
    plan.visible[ControlId::kInstallerGroup] = false;
    plan.copy_to_menu_row = true;
    right_freed = 4;
  }

  constexpr int kRows = static_cast<int>(std::size(kOptionRows));
  for (int row = 0; row < kRows; ++row) {
    const int state = in.left_rows[row];
    if (row == 0) plan.visible[ControlId::kBrowseMenu] = state == kOptionChosen;
    if (ApplyOptionState(plan, kOptionRows[row].id, state)) {
      // Each row given up lifts all rows below it by one. With Menu and Startup given up, Desktop
      // and Startup rise by 1, Ext and Send by 2, and left_freed is 2.
      for (int below = row + 1; below < kRows; ++below) ++plan.rows_up[kOptionRows[below].id];
      ++left_freed;
    }
  }

  if (ApplyOptionState(plan, ControlId::kCopy, in.copy) && !in.installed) {
    ++right_freed;
    ++plan.rows_up[ControlId::kDeleteAfter];
    ++plan.group_shrink_rows;
  }
  // The copy box carries the uninstall label in an installed copy, so checking it here selects the
  // uninstall.
  if (in.uninstall_mode) plan.checked[ControlId::kCopy] = true;
  if (ApplyOptionState(plan, ControlId::kDeleteAfter, in.del) && !in.installed) {
    ++right_freed;
    ++plan.group_shrink_rows;
  }
  if (!IsOffered(in.copy) && !IsOffered(in.del)) {
    plan.visible[ControlId::kInstallerGroup] = false;
    // Replaces the count so far. The left column has five rows, so with 5 here it alone decides
    // how far the dialog shrinks.
    right_freed = 5;
  }

  // The bottom row rises by the rows both columns gave up; an automatic run hides it.
  const int n = std::min(left_freed, right_freed);
  const ControlId bottom_row[] = {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme,
                                  ControlId::kIconPlace};
  if (in.automatic) {
    for (ControlId id : bottom_row) plan.visible[id] = false;
    plan.visible[ControlId::kBrowseFolder] = false;
    // The hidden bottom row is one more row to give up, on top of the n shared by both columns.
    plan.rows_collapsed = n + 1;
    plan.starts_by_itself = true;
    plan.execute_at_once = true;
  } else {
    for (ControlId id : bottom_row) plan.rows_up[id] += n;
    plan.rows_collapsed = n;
  }
  // execute_at_once stays as it was here: in uninstall mode the start comes from the click that
  // PlanDialogSettling asks for.
  if (in.uninstall_mode && in.installed) plan.starts_by_itself = true;
  return plan;
}

DialogOpening PlanDialogOpening(const SetupIni& ini, const DialogOpeningInputs& in) {
  DialogOpening plan;
  auto text = [&in](Msg msg) { return Text(msg, in.language); };
  if (in.language != Language::kJapanese) {
    // These go first because a later text for the same control wins: the status line set below
    // must replace the general folder label.
    for (const auto& [id, msg] : kEnglishLabels) plan.texts.emplace_back(id, text(msg));
  }
  plan.title = ini.GetString("Setup", "Name", text(Msg::kDefaultCaption));
  if (const std::optional<std::string> icon = ini.Get("Desktop", "Icon")) {
    plan.icon_file = ToSlashes(*icon);
    if (plan.icon_file[0] != '/') plan.icon_file = JoinPath(in.package_folder, plan.icon_file);
    plan.icon_index = ini.GetInt("Check", "IconNo", 0);
  }

  plan.install_folder = in.folder.folder;
  plan.version_up = in.folder.previous_installation;
  if (plan.version_up) plan.installed_ini = JoinPath(in.folder.folder, "Setup.ini");

  // An installed copy offers only its uninstall, and never runs by itself.
  plan.installed = ini.RecordsInstallation();
  // The changes are only listed here. Auto becomes 0 so that the later reads of [Setup] Auto, once
  // the list is written, do not see an automatic run.
  if (plan.installed) {
    plan.writes.push_back({"Check", "Copy", "1"});
    plan.writes.push_back({"Check", "Del", "0"});
    plan.readme_start_page = kPageUninstall;
    plan.texts.emplace_back(ControlId::kStatus, text(Msg::kLabelInstalled));
    plan.texts.emplace_back(ControlId::kCopy, text(Msg::kLabelUninstall));
    plan.check_uninstall =
        ini.GetInt("Del", "Auto", 0) == 0 && ini.GetInt("Del", "Checked", 0) != 0;
    plan.folder_read_only = true;
    plan.writes.push_back({"Setup", "Auto", "0"});
  } else {
    // The installer group is titled with the file name from [CopyFile] Self when there is one,
    // otherwise with the general text.
    const std::optional<std::string> self = ini.Get("CopyFile", "Self");
    plan.texts.emplace_back(ControlId::kInstallerGroup,
                            self ? FileNameOf(*self) : text(Msg::kGroupInstaller));
    if (plan.version_up) {
      plan.readme_start_page = kPageVersionUp;
      plan.texts.emplace_back(ControlId::kStatus, text(Msg::kLabelVersionUp));
    }
  }

  // [Readme] Done: 0 no ReadMe, 1 on the button, 2 shown first (ReadmeOpensFirst).
  plan.hide_readme = ini.GetInt("Readme", "Done", 0) == 0;
  return plan;
}

// Order matters when a section and key occur twice, as the last value stays. A failed write does
// not stop the ones after it.
void WriteAll(const SetupIni& ini, const std::vector<IniWrite>& writes) {
  for (const IniWrite& w : writes) ini.Write(w.section, w.key, w.value);
}

bool ReadmeOpensFirst(const SetupIni& ini, bool uninstall_mode) {
  return ini.GetInt("Readme", "Done", 0) == 2 && ini.GetInt("Setup", "Auto", 0) == 0 &&
         !uninstall_mode;
}

DialogSettling PlanDialogSettling(const SetupIni& ini, const DialogSettlingInputs& in) {
  DialogSettling plan;
  // Changing Done from 2 to 1 records that the ReadMe need not be shown first again.
  if (ini.GetInt("Go", "Agree", 0) != 0) {
    plan.writes.push_back({"Readme", "Done", "1"});
    plan.hide_readme = true;
  }

  // A version-up offers again what the installed copy chose.
  const SetupIni installed(in.installed_ini);
  DialogPlanInputs& layout = plan.layout_inputs;
  for (int row = 0; row < static_cast<int>(std::size(kOptionRows)); ++row) {
    int state = ini.Option(kOptionRows[row].key);
    // Only options the package leaves open take over the earlier choice; one that is forced or not
    // offered keeps the new package's state.
    if (in.version_up && state >= kOptionOffered && state <= kOptionChosen) {
      state = installed.Option(kOptionRows[row].key) > 1 ? kOptionChosen : kOptionOffered;
    }
    layout.left_rows[row] = state;
  }
  if (in.version_up) {
    if (auto named = installed.Get("Menu", "Named"))
      plan.writes.push_back({"Menu", "Change", *named});
  }
  layout.copy = ini.Option("Copy");
  layout.del = ini.Option("Del");
  layout.installed = in.installed;
  layout.automatic = ini.GetInt("Setup", "Auto", 0) != 0;
  layout.uninstall_mode = in.uninstall_mode;
  // Computed before the listed writes are made, which is fine because they touch [Readme] and
  // [Menu] only, and the layout reads neither.
  plan.layout = PlanSetupDialog(layout);
  plan.post_uninstall_click = in.uninstall_mode;
  return plan;
}

}  // namespace setup
