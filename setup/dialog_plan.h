// The setup dialog's decisions as plans that setup/qt applies to its widgets, in three
// parts taken in this order:
// - PlanDialogOpening: what the dialog shows when made (caption, labels, status line,
//   install folder, icon) and the Setup.ini values it writes (WriteAll);
// - then, when ReadmeOpensFirst says so, the ReadMe: a modal dialog the user may answer
//   ([Go] Agree);
// - PlanDialogSettling: read after the ReadMe, the values still to write, and the layout:
//   from the states of the options Setup.ini offers (and whether setup is installed,
//   starts by itself or uninstalls), which boxes show and are checked, how many rows each
//   control moves up, how far the installer group shrinks and by how many rows the
//   dialog gets lower (PlanSetupDialog), and what starts by itself.
// The plans read the working Setup.ini and write nothing: the dialog writes what they
// list, and each part reads the file as the parts before it left it. Any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "setup/messages.h"
#include "setup/paths.h"
#include "setup/setup_ini.h"
#include "setup/step_context.h"

namespace setup {

struct DialogPlanInputs {
  // [Check] states (kOption...) of Menu, Desktop, Startup, Ext and Send, in this order.
  int left_rows[5] = {};
  int copy = 0;                 // [Check] Copy
  int del = 0;                  // [Check] Del
  bool installed = false;       // the working Setup.ini records an installation
  bool automatic = false;       // [Setup] Auto: the run starts by itself
  bool uninstall_mode = false;  // "setup uninstall"
};

struct DialogPlan {
  std::map<ControlId, bool> visible;  // controls whose visibility is decided
  std::map<ControlId, bool> checked;  // boxes that are checked (never unchecked)
  std::map<ControlId, int> rows_up;   // rows each control moves up
  bool copy_to_menu_row = false;      // the copy box takes the menu row (installed)
  int group_shrink_rows = 0;          // rows the installer group gets lower by
  int rows_collapsed = 0;             // rows the dialog gets lower by
  bool execute_at_once = false;       // the run starts without a click
  bool starts_by_itself = false;      // nobody needs to click (automatic or uninstalling)
};

// The left column's controls in row order, the keys of their options.
struct OptionRow {
  ControlId id;
  const char* key;  // [Check] key
};
extern const OptionRow kOptionRows[5];

DialogPlan PlanSetupDialog(const DialogPlanInputs& in);

// One value to write to the working Setup.ini.
struct IniWrite {
  std::string section;
  std::string key;
  std::string value;
};
inline bool operator==(const IniWrite& a, const IniWrite& b) {
  return a.section == b.section && a.key == b.key && a.value == b.value;
}

struct DialogOpeningInputs {
  DefaultInstallFolder folder;  // ResolveDefaultInstallFolder's answer, asked just before
  std::string package_folder;   // relative icon paths start here
  bool uninstall_mode = false;  // "setup uninstall"
  Language language = Language::kEnglish;
};

struct DialogOpening {
  std::string title;
  // Control texts in the order they are set (a later one for the same control wins).
  std::vector<std::pair<ControlId, std::string>> texts;
  std::string install_folder;
  bool folder_read_only = false;
  std::string icon_file;                 // empty: no icon
  int icon_index = 0;                    // the image inside the icon file
  bool installed = false;                // the working Setup.ini records an installation
  bool version_up = false;               // a previous installation was found in the registry
  std::string installed_ini;             // its Setup.ini (version-up only)
  std::optional<int> readme_start_page;  // kPage... when the ReadMe starts elsewhere
  std::vector<IniWrite> writes;          // written before the ReadMe may open
  // The uninstall box starts checked ([Del] Checked); its click is posted as a user's.
  bool check_uninstall = false;
  bool hide_readme = false;  // no ReadMe button
};

DialogOpening PlanDialogOpening(const SetupIni& ini, const DialogOpeningInputs& in);

// Writes the values in order (a value that cannot be written is left as the file has it:
// the decisions after it read the file as it is).
void WriteAll(const SetupIni& ini, const std::vector<IniWrite>& writes);

// After the opening's writes: the ReadMe opens before anything else when [Readme] Done is
// 2, unless the run starts by itself or uninstalls.
bool ReadmeOpensFirst(const SetupIni& ini, bool uninstall_mode);

struct DialogSettlingInputs {
  bool installed = false;       // the run is an installed copy's (the opening said so)
  bool version_up = false;      // the opening's
  std::string installed_ini;    // the opening's
  bool uninstall_mode = false;  // "setup uninstall"
};

struct DialogSettling {
  std::vector<IniWrite> writes;  // written before the layout is applied
  bool hide_readme = false;      // the ReadMe was agreed to
  DialogPlanInputs layout_inputs;
  DialogPlan layout;
  bool post_uninstall_click = false;  // the uninstall box's click is posted (uninstall mode)
};

// Reads the working Setup.ini as the ReadMe left it.
DialogSettling PlanDialogSettling(const SetupIni& ini, const DialogSettlingInputs& in);

}  // namespace setup
