#include "setup/dialog_plan.h"

#include <algorithm>

#include "setup/setup_ini.h"

namespace setup {

const OptionRow kOptionRows[5] = {{ControlId::kMenu, "Menu"},
                                  {ControlId::kDesktop, "Desktop"},
                                  {ControlId::kStartup, "Startup"},
                                  {ControlId::kExt, "Ext"},
                                  {ControlId::kSendTo, "Send"}};

namespace {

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
      for (int below = row + 1; below < kRows; ++below) ++plan.rows_up[kOptionRows[below].id];
      ++left_freed;
    }
  }

  if (ApplyOptionState(plan, ControlId::kCopy, in.copy) && !in.installed) {
    ++right_freed;
    ++plan.rows_up[ControlId::kDeleteAfter];
    ++plan.group_shrink_rows;
  }
  if (in.uninstall_mode) plan.checked[ControlId::kCopy] = true;
  if (ApplyOptionState(plan, ControlId::kDeleteAfter, in.del) && !in.installed) {
    ++right_freed;
    ++plan.group_shrink_rows;
  }
  if (!IsOffered(in.copy) && !IsOffered(in.del)) {
    plan.visible[ControlId::kInstallerGroup] = false;
    right_freed = 5;
  }

  // The bottom row rises by the rows both columns gave up; an automatic run hides it.
  const int n = std::min(left_freed, right_freed);
  const ControlId bottom_row[] = {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme,
                                  ControlId::kIconPlace};
  if (in.automatic) {
    for (ControlId id : bottom_row) plan.visible[id] = false;
    plan.visible[ControlId::kBrowseFolder] = false;
    plan.rows_collapsed = n + 1;
    plan.starts_by_itself = true;
    plan.execute_at_once = true;
  } else {
    for (ControlId id : bottom_row) plan.rows_up[id] += n;
    plan.rows_collapsed = n;
  }
  if (in.uninstall_mode && in.installed) plan.starts_by_itself = true;
  return plan;
}

}  // namespace setup
