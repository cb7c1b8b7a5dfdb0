// ResidentMode: resident folder printing in the windows. It keeps the main window's
// watch timer (timer 1, 2000 ms, set again at the end of every tick so ticks never
// overlap), hides the minimised window in the notification area, runs the ticks, and
// refuses or defers what arrives while a tick prints (restores, icon clicks, drops).
// The application owns it and makes it before its start-up; the main window tells it of
// state changes, icon callbacks and its closing. It owns the resident-printing state.
// User-interface thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "folvet/app/resident.h"

namespace folvet {

class CFolvetApp;
class CFolvetView;
class CMainFrame;

// What resident printing keeps between ticks and between the window's messages.
struct ResidentState {
  bool m_bInTray = false;  // minimised into the notification area, ticks running
  bool m_bIdle = true;     // false while a tick runs
  bool m_bRestorePending = false;
  bool m_bTrayEventPending = false;
  unsigned m_pendingWParam = 0;
  unsigned m_pendingLParam = 0;
  std::string m_strCandidate;
  long m_candidateSize = 0;
};

class ResidentMode : public QObject, private ResidentHost {
  Q_OBJECT
 public:
  // env: the file system to watch through (borrowed; by default the real one). Prints
  // through the application's PrintView and keeps still while a settings dialog is open.
  explicit ResidentMode(CFolvetApp& app, platform::Env& env = platform::DefaultEnv());
  ~ResidentMode() override;

  // Prints a view's document without dialogs; true when the job was handed over.
  using QuietPrinter = std::function<bool(CFolvetView& view)>;
  void SetQuietPrinter(QuietPrinter printer) { quiet_printer_ = std::move(printer); }

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The main window was minimised or restored.
  void OnSize(CMainFrame& frame);
  // Whether a restore may happen now (false: it is carried out after the tick).
  bool OnQueryOpen();
  // A notification-area callback; true when it was deferred (a tick is running).
  bool DeferTrayNotification(unsigned wparam, unsigned lparam);
  // The main window closes: no more ticks.
  void OnClose();

  // The timer message: a tick for timer 1, then the restore or icon click that came
  // during it.
  void OnTimer(int id);
  // The work of one tick.
  void OnResidentTick();
  // Prints one file with the current set and removes it once the printer has the job.
  PrintOutcome PrintAndRemoveFile(const std::string& path);

  bool timer_active() const { return timer_.isActive(); }
  int timer_interval() const { return timer_.interval(); }
  std::optional<TickOutcome> last_tick() const { return last_tick_; }
  const ResidentWatcher& watcher() const { return watcher_; }
  const ResidentState& state() const { return state_; }

 signals:
  // Inside every tick, before the folder is looked at; the window is busy then (events
  // that arrive meanwhile are refused or deferred, as when the printer's abort
  // procedure lets them through).
  void tickStarted();

 private:
  // ResidentHost
  const CDeviceSet& CurrentSet() override;
  void SelectPreviousSet() override;
  bool WatchingPaused() override;
  std::unique_ptr<QuietDocument> OpenDocument(int fd, const FoundFile& file) override;

  CMainFrame* frame() const;
  bool CanHide() const;
  void HideWhenSettled(CMainFrame& frame);

  CFolvetApp& app_;
  platform::Env& env_;
  ResidentWatcher watcher_;
  QTimer timer_;
  QuietPrinter quiet_printer_;
  ResidentState state_;
  std::optional<TickOutcome> last_tick_;
  bool closed_ = false;
  QObject* watched_ = nullptr;  // the frame whose show events count as restores
};

}  // namespace folvet
