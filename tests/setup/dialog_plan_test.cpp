// The setup dialog's layout plan: which rows give up their place, how far the bottom row
// and the dialog's lower edge move, and what an installed, automatic or uninstalling run
// changes, without any widget.
#include "setup/dialog_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/setup_ini.h"

namespace setup {
namespace {

constexpr int N = kOptionNotOffered;
constexpr int O = kOptionOffered;
constexpr int C = kOptionChosen;
constexpr int F = kOptionForced;

bool Visible(const DialogPlan& p, ControlId id) {
  auto it = p.visible.find(id);
  return it == p.visible.end() || it->second;  // undecided controls keep the template's
}
bool Checked(const DialogPlan& p, ControlId id) {
  auto it = p.checked.find(id);
  return it != p.checked.end() && it->second;
}
int RowsUp(const DialogPlan& p, ControlId id) {
  auto it = p.rows_up.find(id);
  return it == p.rows_up.end() ? 0 : it->second;
}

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
  DialogPlanInputs installed{{N, N, N, N, N}, O, N};
  installed.installed = true;
  DialogPlan p = PlanSetupDialog(installed);
  EXPECT_TRUE(p.copy_to_menu_row);
  EXPECT_FALSE(Visible(p, ControlId::kBrowseFolder));
  EXPECT_FALSE(Visible(p, ControlId::kInstallerGroup));
  // The installed copy's boxes keep their places: only the uninstall box is left.
  EXPECT_EQ(RowsUp(p, ControlId::kDeleteAfter), 0);
  EXPECT_EQ(p.group_shrink_rows, 0);
  EXPECT_EQ(p.rows_collapsed, 4);
  EXPECT_FALSE(Checked(p, ControlId::kCopy));
  EXPECT_FALSE(p.starts_by_itself);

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
  for (ControlId id : {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme,
                       ControlId::kIconPlace, ControlId::kBrowseFolder}) {
    EXPECT_FALSE(Visible(p, id)) << static_cast<int>(id);
    EXPECT_EQ(RowsUp(p, id), 0) << static_cast<int>(id);
  }
  EXPECT_EQ(p.rows_collapsed, 2) << "one row given up on each side, and the bottom row";
}

}  // namespace
}  // namespace setup
