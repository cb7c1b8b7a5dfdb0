// Resident mode in the windows (offscreen): when the main window hides and the timer
// runs, ticks that print with the current set and rotate through the sets, the pause
// while a settings dialog is open, and what happens to restores, icon clicks and drops
// that arrive while a tick prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>

#include "folvet/app/app_settings.h"
#include "folvet/res/resource.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "resident_fixture.h"

namespace folvet {
namespace {

using residenttest::ResidentFixture;

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

void ToggleResident(ResidentFixture& f) {
  f.app->OnCommand(res::ID_TOGGLE_RESIDENT);
}

TEST(ResidentModeTest, WindowStatesAndTheWatchTimer) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  CMainFrame& w = f.frame();
  EXPECT_FALSE(f.app->UpdateCommand(res::ID_TOGGLE_RESIDENT).checked);

  // Resident off: minimising leaves the window on the taskbar and nothing is watched.
  f.Minimise();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(f.resident->timer_active());

  // Switched on while minimised: the window hides, but the timer does not start.
  ToggleResident(f);
  EXPECT_TRUE(f.app->m_bResident);
  EXPECT_TRUE(f.app->UpdateCommand(res::ID_TOGGLE_RESIDENT).checked);
  EXPECT_TRUE(LoadResidentFlag(f.app->profile()));
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(f.resident->timer_active());
  EXPECT_FALSE(f.resident->state().m_bInTray);

  // Restoring and minimising again starts it.
  w.ShowWindow(kSwRestore);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(f.resident->timer_active());
  f.Minimise();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(f.resident->state().m_bInTray);
  EXPECT_TRUE(f.resident->timer_active());
  EXPECT_EQ(f.resident->timer_interval(), kResidentIntervalMs);

  // A left click on the icon brings it back and stops the watching.
  w.OnTrayNotify(res::IDR_TRAYMENU, res::WM_LBUTTONUP);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isMinimized());
  EXPECT_FALSE(f.resident->timer_active());
  EXPECT_FALSE(f.resident->state().m_bInTray);

  // Switched off from the icon's menu while in the tray: minimised on the taskbar, and
  // the watching goes on until the window is restored.
  f.Minimise();
  ToggleResident(f);
  EXPECT_FALSE(LoadResidentFlag(f.app->profile()));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isMinimized());
  EXPECT_TRUE(f.resident->timer_active());
  w.showNormal();
  EXPECT_FALSE(f.resident->timer_active());

  // Closing kills the timer.
  ToggleResident(f);
  f.Minimise();
  ASSERT_TRUE(f.resident->timer_active());
  w.close();
  EXPECT_FALSE(f.resident->timer_active());
}

TEST(ResidentModeTest, WithoutANotificationAreaTheWindowStaysMinimisedAndIsWatched) {
  ResidentFixture f(/*with_tray=*/false);
  ASSERT_TRUE(f.Start());
  ToggleResident(f);
  f.Minimise();
  EXPECT_TRUE(f.frame().isVisible());
  EXPECT_TRUE(f.frame().isMinimized());
  EXPECT_TRUE(f.resident->timer_active());
  f.frame().showNormal();
  EXPECT_FALSE(f.resident->timer_active());
}

TEST(ResidentModeTest, StartedMinimisedWithResidentOnWatchesAtOnce) {
  ResidentFixture f;
  SaveResidentFlag(f.app->profile(), true);
  ASSERT_TRUE(f.Start(kSwShowMinNoActive));
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.resident->timer_active());
  EXPECT_FALSE(f.frame().isVisible());
}

TEST(ResidentModeTest, TicksPrintEachFileWithTheCurrentSetAndRemoveIt) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  const std::string spool = f.Folder("spool 日本");
  f.WatchWith("A4Port2", spool + "/*.*");
  ToggleResident(f);
  f.Minimise();
  const std::vector<std::string> names = {"ten.txt", "with space.txt", "日本語 ﾌｧｲﾙ.txt"};
  for (const std::string& name : names) {
    const std::string path = spool + "/" + name;
    f.Write(path, "0123456789");
    f.Tick();
    EXPECT_TRUE(f.prints.empty() || f.prints.back().title != name);
    EXPECT_TRUE(f.resident->timer_active());  // set again at the end of the tick
    f.Tick();
    ASSERT_FALSE(f.prints.empty());
    EXPECT_EQ(f.prints.back().title, name);
    EXPECT_EQ(f.prints.back().set_name, "A4Port2");
    EXPECT_EQ(f.prints.back().lines, 1u);
    EXPECT_FALSE(Exists(path)) << name;
    // The document is closed again and the window is still hidden and watching.
    EXPECT_TRUE(f.app->documents().empty());
    EXPECT_FALSE(f.frame().isVisible());
    EXPECT_TRUE(f.resident->state().m_bInTray);
    EXPECT_TRUE(f.resident->state().m_bIdle);
  }
  EXPECT_EQ(f.prints.size(), names.size());
  EXPECT_TRUE(f.messages.empty());
}

TEST(ResidentModeTest, JobThePrinterRefusesLeavesTheFileUntilResidentModeIsEnteredAgain) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  const std::string spool = f.Folder();
  f.WatchWith("A4Port", spool + "/*.*");
  ToggleResident(f);
  f.Minimise();
  const std::string path = spool + "/a.txt";
  f.Write(path, "0123456789");
  f.print_succeeds = false;
  for (int i = 0; i < 8; ++i) f.Tick();
  // Tried once, not at every tick: the printer's complaint is heard once.
  EXPECT_EQ(f.prints.size(), 1u);
  EXPECT_TRUE(Exists(path));
  EXPECT_TRUE(f.app->documents().empty());
  // The user mends the printer, restores the window and sends it back to the tray.
  f.print_succeeds = true;
  f.frame().ShowWindow(kSwRestore);
  f.Minimise();
  f.WatchWith("A4Port", spool + "/*.*");
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.prints.size(), 2u);
  EXPECT_FALSE(Exists(path));
}

TEST(ResidentModeTest, FindingNothingCyclesThroughTheSetsAndTheTipFollows) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  ToggleResident(f);
  f.Minimise();
  std::vector<std::string> tips;
  for (int i = 0; i < 5; ++i) {
    f.Tick();
    EXPECT_EQ(f.resident->last_tick(), TickOutcome::kRotated);
    tips.push_back(f.frame().tray_icon().data().szTip);
    EXPECT_EQ(f.frame().WindowText(), tips.back());
  }
  EXPECT_EQ(tips, (std::vector<std::string>{"Folvet to A4PortSmall", "Folvet to A4Port2",
                                            "Folvet to A4Port", "Folvet to Default",
                                            "Folvet to A4PortSmall"}));
  EXPECT_TRUE(f.prints.empty());
}

TEST(ResidentModeTest, TwoWatchedSetsPrintWithTheirOwnLayout) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  const std::string a = f.Folder("a");
  const std::string b = f.Folder("b");
  f.WatchWith("A4PortSmall", b + "/*.*");
  f.WatchWith("A4Port2", a + "/*.*");
  f.Write(a + "/one.txt", "first file\r\n");
  f.Write(b + "/two.txt", "second file\r\n");
  for (int i = 0; i < 8 && f.prints.size() < 2; ++i) f.Tick();
  ASSERT_EQ(f.prints.size(), 2u);
  EXPECT_EQ(f.prints[0].title, "one.txt");
  EXPECT_EQ(f.prints[0].set_name, "A4Port2");
  EXPECT_EQ(f.prints[1].title, "two.txt");
  EXPECT_EQ(f.prints[1].set_name, "A4PortSmall");
}

TEST(ResidentModeTest, OpenSettingsDialogHoldsTheWatcher) {
  ResidentFixture f;
  // A settings dialog is open (its scope counts it while the dialog waits).
  auto dialog_open = std::make_unique<Dialogs::SettingsScope>(f.dialogs);
  ASSERT_TRUE(f.Start());
  const std::string spool = f.Folder();
  f.WatchWith("A4Port", spool + "/*.*");
  f.Write(spool + "/a.txt", "0123456789");
  for (int i = 0; i < 3; ++i) f.Tick();
  EXPECT_EQ(f.resident->last_tick(), TickOutcome::kPaused);
  EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "A4Port");
  EXPECT_TRUE(f.prints.empty());
  dialog_open.reset();
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.prints.size(), 1u);
  f.Tick();
  EXPECT_NE(f.app->m_dlgDeviceSet.Set().Name, "A4Port");
}

// A fixture hidden in the tray with a file about to print.
struct DuringTick : ResidentFixture {
  DuringTick() {
    Start();
    spool = Folder();
    WatchWith("A4Port", spool + "/*.*");
    Write(spool + "/a.txt", "0123456789");
    app->OnCommand(res::ID_TOGGLE_RESIDENT);
    Minimise();
    Tick();  // found
  }
  std::string spool;
};

TEST(ResidentModeTest, RestoreDuringATickIsCarriedOutAfterIt) {
  DuringTick f;
  bool minimised_inside = false;
  f.InsideTick([&] {
    f.frame().showNormal();
    minimised_inside = f.frame().isMinimized();
    EXPECT_TRUE(f.resident->state().m_bRestorePending);
  });
  f.Tick();
  EXPECT_TRUE(minimised_inside);
  EXPECT_EQ(f.prints.size(), 1u);
  EXPECT_FALSE(f.frame().isMinimized());
  EXPECT_TRUE(f.frame().isVisible());
  EXPECT_FALSE(f.resident->state().m_bRestorePending);
  EXPECT_FALSE(f.resident->timer_active());
}

TEST(ResidentModeTest, IconClicksDuringATickReplayOnlyTheLastOne) {
  struct Case {
    unsigned first, last;
    bool restored;
  } cases[] = {
      {res::WM_LBUTTONUP, 0x0200 /* mouse move */, false},
      {0x0200, res::WM_LBUTTONUP, true},
  };
  for (const Case& c : cases) {
    DuringTick f;
    long answer = -1;
    f.InsideTick([&] {
      answer = f.frame().OnTrayNotify(res::IDR_TRAYMENU, c.first);
      f.frame().OnTrayNotify(res::IDR_TRAYMENU, c.last);
      EXPECT_FALSE(f.frame().isVisible());
    });
    f.Tick();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(f.resident->state().m_bTrayEventPending);
    EXPECT_EQ(f.frame().isVisible(), c.restored);
    EXPECT_EQ(f.resident->timer_active(), !c.restored);
  }
}

TEST(ResidentModeTest, RestoreAndClickInOneTickKeepTheClickForLater) {
  DuringTick f;
  f.InsideTick([&] {
    f.frame().OnTrayNotify(res::IDR_TRAYMENU, res::WM_RBUTTONUP);
    f.frame().showNormal();
  });
  f.Tick();
  EXPECT_TRUE(f.frame().isVisible());
  EXPECT_FALSE(f.frame().isMinimized());
  EXPECT_TRUE(f.resident->state().m_bTrayEventPending);
  // A click outside a tick clears it.
  f.frame().OnTrayNotify(res::IDR_TRAYMENU, 0x0200);
  EXPECT_FALSE(f.resident->state().m_bTrayEventPending);
}

TEST(ResidentModeTest, FilesDroppedDuringATickAreRefused) {
  DuringTick f;
  const std::string dropped = f.Folder("other") + "/dropped.txt";
  f.Write(dropped, "dropped\r\n");
  auto drop = [&] {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    // Drops reach the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.frame(), &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.frame(), &event);
  };
  std::size_t documents_inside = 99;
  f.InsideTick([&] {
    drop();
    documents_inside = f.app->documents().size();
  });
  f.Tick();
  EXPECT_EQ(documents_inside, 0u);
  f.InsideTick(nullptr);
  drop();
  EXPECT_EQ(f.app->documents().size(), 1u);
}

TEST(ResidentModeTest, BadFoldersAndUnprintableFilesNeitherStopNorFloodTheWatcher) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  f.WatchWith("A4PortSmall", f.dir.path().toStdString() + "/no such folder/*.*");
  const std::string spool = f.Folder();
  f.WatchWith("A4Port2", spool);  // a folder without a pattern
  for (int i = 0; i < 12; ++i) f.Tick();
  EXPECT_TRUE(f.prints.empty());
  EXPECT_TRUE(f.messages.empty());
  EXPECT_TRUE(f.resident->timer_active());
}

TEST(ResidentModeTest, RealTimerPrintsAFileAtTheSecondTickAfterItCame) {
  ResidentFixture f;
  ASSERT_TRUE(f.Start());
  const std::string spool = f.Folder();
  f.WatchWith("A4Port", spool + "/*.*");
  ToggleResident(f);
  f.Minimise();
  int ticks = 0;
  f.InsideTick([&ticks] { ++ticks; });
  const std::string path = spool + "/now.txt";
  f.Write(path, "0123456789");
  QElapsedTimer clock;
  clock.start();
  // A loaded machine may be slow to tick: wait on the print, not for a fixed time.
  while (f.prints.empty() && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  ASSERT_EQ(f.prints.size(), 1u);
  // Found at the first tick, printed at the second; a tick never comes early.
  EXPECT_EQ(ticks, 2);
  EXPECT_GE(clock.elapsed(), 2 * kResidentIntervalMs - 200);
  EXPECT_FALSE(Exists(path));
  f.InsideTick(nullptr);
}

}  // namespace
}  // namespace folvet
