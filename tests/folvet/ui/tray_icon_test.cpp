// The notification-area icon: add, change, remove, the retry after a failed add, the tip
// limit, and which mouse messages it acts on.
#include <gtest/gtest.h>

#include "folvet/res/resource.h"
#include "folvet/ui/tray_icon.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

using testing::FakeTrayShell;

struct FakeWindow : TrayWindow {
  void ShowRestoreAndRaise() override { ++restored; }
  bool TrackTrayMenu(int menu, int popup, int item) override {
    menus.push_back({menu, popup, item});
    return true;
  }
  long OnTrayNotify(unsigned wparam, unsigned lparam) override {
    notified.push_back({wparam, lparam});
    return icon ? icon->HandleNotification(wparam, lparam) : 0;
  }
  int restored = 0;
  std::vector<std::vector<int>> menus;
  std::vector<std::vector<unsigned>> notified;
  CTrayIcon* icon = nullptr;  // where notifications go on to; none: they stop here
};

TEST(TrayIconTest, AddThenModifyThenRemoveOnDestruction) {
  FakeTrayShell shell;
  FakeWindow window;
  {
    CTrayIcon icon(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
    EXPECT_TRUE(shell.calls.empty());  // nothing shown at construction
    icon.SetNotifyTarget(&window, res::WM_USER);
    icon.SetIconById(res::IDI_TRAY, res::IDS_VERSION);
    const std::string tip = "Folvet to A4Port";
    icon.SetIconAndTip(res::IDI_TRAY, &tip);
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].op, NotifyOp::kAdd);
    EXPECT_EQ(shell.calls[0].data.szTip, "Folvet Ver1.0");
    EXPECT_EQ(shell.calls[0].data.uFlags,
              NotifyIconData::kIcon | NotifyIconData::kTip | NotifyIconData::kMessage);
    EXPECT_EQ(shell.calls[1].op, NotifyOp::kModify);
    EXPECT_EQ(shell.calls[1].data.szTip, "Folvet to A4Port");
  }
  ASSERT_EQ(shell.calls.size(), 3u);
  EXPECT_EQ(shell.calls[2].op, NotifyOp::kDelete);
}

TEST(TrayIconTest, IconIsAddedWhenTheNotificationAreaAppearsLater) {
  FakeTrayShell shell;
  shell.available = false;
  shell.fail = true;  // no area yet: adds are refused
  {
    CTrayIcon icon(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
    EXPECT_FALSE(icon.SetIconById(res::IDI_TRAY, res::IDS_VERSION));
    const std::string tip = "Folvet to A4Port";
    EXPECT_FALSE(icon.SetIconAndTip(res::IDI_TRAY, &tip));
    const std::size_t refused = shell.calls.size();
    shell.Appear();
    ASSERT_EQ(shell.calls.size(), refused + 1);
    EXPECT_EQ(shell.calls.back().op, NotifyOp::kAdd);
    EXPECT_EQ(shell.calls.back().data.szTip, "Folvet to A4Port");  // the latest tip
    EXPECT_EQ(icon.data().hIcon, res::IDI_TRAY);
    shell.Appear();  // already shown: nothing more
    EXPECT_EQ(shell.calls.size(), refused + 1);
  }
  // An icon that was removed on purpose does not come back, nor does a destroyed one.
  CTrayIcon removed(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
  removed.SetIconById(res::IDI_TRAY, 0);
  removed.SetIconAndTip(0, nullptr);
  const std::size_t before = shell.calls.size();
  shell.Appear();
  EXPECT_EQ(shell.calls.size(), before);
}

TEST(TrayIconTest, FailedAddIsRetriedAtTheNextChange) {
  FakeTrayShell shell;
  CTrayIcon icon(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
  shell.fail = true;
  EXPECT_FALSE(icon.SetIconById(res::IDI_TRAY, 0));
  EXPECT_EQ(icon.data().hIcon, 0);
  shell.fail = false;
  const std::string tip = "Folvet to Default";
  EXPECT_TRUE(icon.SetIconAndTip(res::IDI_TRAY, &tip));
  EXPECT_EQ(shell.calls.back().op, NotifyOp::kAdd);  // not a modify of an icon never shown
  // Removing an icon that is not shown asks the shell nothing.
  CTrayIcon unshown(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
  const std::size_t before = shell.calls.size();
  EXPECT_TRUE(unshown.SetIconAndTip(0, nullptr));
  EXPECT_EQ(shell.calls.size(), before);
}

TEST(TrayIconTest, TipIsCutTo63BytesOnACharacterBoundary) {
  FakeTrayShell shell;
  CTrayIcon icon(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
  // "Folvet to " is 10 bytes; each "あ" is 3: 10 + 3 * 17 = 61, the 18th would make 64.
  std::string tip = "Folvet to ";
  for (int i = 0; i < 30; ++i) tip += "あ";
  icon.SetIconAndTip(res::IDI_TRAY, &tip);
  EXPECT_EQ(icon.data().szTip.size(), 61u);
  EXPECT_EQ(icon.data().szTip, tip.substr(0, 61));
  std::string ascii(100, 'x');
  icon.SetIconAndTip(res::IDI_TRAY, &ascii);
  EXPECT_EQ(icon.data().szTip.size(), 63u);
}

TEST(TrayIconTest, OnlyButtonReleasesOfItsOwnIdAreHandled) {
  FakeTrayShell shell;
  FakeWindow window;
  CTrayIcon icon(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
  icon.SetNotifyTarget(&window, res::WM_USER);
  struct Case {
    unsigned id, message;
    long result;
    int restored;
    std::size_t menus;
  };
  const Case cases[] = {
      {131, 0x0200, 0, 0, 0},  // mouse move
      {131, 0x0201, 0, 0, 0},  // left press
      {131, 0x0203, 0, 0, 0},  // left double click
      {132, 0x0202, 0, 0, 0},  // another icon
      {131, 0x0202, 1, 1, 0},  // left release: show, restore, raise
      {131, 0x0202, 1, 2, 0},  // the second release of a double click does it again
      {131, 0x0205, 1, 2, 1},  // right release: the menu
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icon.HandleNotification(c.id, c.message), c.result) << std::hex << c.message;
    EXPECT_EQ(window.restored, c.restored);
    EXPECT_EQ(window.menus.size(), c.menus);
  }
  EXPECT_EQ(window.menus[0], (std::vector<int>{131, 0, 0}));  // first popup, item 0 bold
}

// Qt's activations reach the window as the releases the icon handles: a click and a
// double click bring the window back, the context request opens the menu.
TEST(TrayIconTest, ClicksOnTheIconReachTheWindowAsButtonReleases) {
  FakeTrayShell shell;
  FakeWindow window;
  CTrayIcon icon(shell, res::IDR_TRAYMENU, res::IDS_VERSION);
  shell.Click(QSystemTrayIcon::Trigger);  // no target yet: nothing
  EXPECT_TRUE(window.notified.empty());
  icon.SetNotifyTarget(&window, res::WM_USER);
  window.icon = &icon;
  icon.SetIconById(res::IDI_TRAY, 0);
  const unsigned id = res::IDR_TRAYMENU;
  const unsigned left = res::WM_LBUTTONUP, right = res::WM_RBUTTONUP;
  const struct {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<std::vector<unsigned>> notified;  // all so far
    int restored;
    std::size_t menus;
  } cases[] = {
      {QSystemTrayIcon::MiddleClick, {}, 0, 0},
      {QSystemTrayIcon::Unknown, {}, 0, 0},
      {QSystemTrayIcon::Trigger, {{id, left}}, 1, 0},
      {QSystemTrayIcon::DoubleClick, {{id, left}, {id, left}}, 2, 0},
      {QSystemTrayIcon::Context, {{id, left}, {id, left}, {id, right}}, 2, 1},
  };
  for (const auto& c : cases) {
    shell.Click(c.reason);
    EXPECT_EQ(window.notified, c.notified) << c.reason;
    EXPECT_EQ(window.restored, c.restored) << c.reason;
    EXPECT_EQ(window.menus.size(), c.menus) << c.reason;
  }
  // Without a callback message the icon reports nothing.
  icon.SetNotifyTarget(&window, 0);
  shell.Click(QSystemTrayIcon::Trigger);
  EXPECT_EQ(window.notified.size(), 3u);
}

TEST(TrayIconTest, MissingMenuMakesReleasesDoNothing) {
  FakeTrayShell shell;
  FakeWindow window;
  CTrayIcon icon(shell, 777, res::IDS_VERSION);
  icon.SetNotifyTarget(&window, res::WM_USER);
  EXPECT_EQ(icon.HandleNotification(777, res::WM_LBUTTONUP), 0);
  EXPECT_EQ(window.restored, 0);
}

}  // namespace
}  // namespace folvet
