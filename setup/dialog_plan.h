// The setup dialog's layout decisions as a plan: from the states of the options Setup.ini
// offers (and whether setup is installed, starts by itself or uninstalls), which boxes
// show and are checked, how many rows each control moves up, how far the installer group
// shrinks and by how many rows the dialog gets lower. setup/qt applies the plan to its
// widgets. Pure function of its inputs; any thread.
#pragma once

#include <map>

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

}  // namespace setup
