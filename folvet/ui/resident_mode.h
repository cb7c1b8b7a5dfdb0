// ResidentMode: resident folder printing in the windows. It keeps the main window's
// watch timer (timer 1, 2000 ms, set again at the end of every tick so ticks never
// overlap), hides the minimised window in the notification area, runs the ticks, and
// refuses or defers what arrives while a tick prints (restores, icon clicks, drops).
// Make it after the application and before its start-up; it installs itself as the
// application's resident hooks and takes them out again when destroyed.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "folvet/ui/app_hooks.h"
#include "folvet/app/resident.h"

namespace folvet {

class CFolvetApp;
class CFolvetView;
class FolvetPrintingLayer;
struct PrintJobReport;

// True when the printer took the job (it started and ended as printed).
bool JobPrinted(const PrintJobReport& job);

class ResidentMode : public QObject, public ResidentHooks, private ResidentHost {
  Q_OBJECT
 public:
  // env: the file system to watch through (borrowed; by default the real one).
  explicit ResidentMode(CFolvetApp& app, platform::Env& env = platform::DefaultEnv());
  ~ResidentMode() override;

  // Prints a view's document without dialogs; true when the job was handed over.
  using QuietPrinter = std::function<bool(CFolvetView& view)>;
  void SetQuietPrinter(QuietPrinter printer) { quiet_printer_ = std::move(printer); }
  // True while a layout, font or printer dialog is open: the watcher keeps still.
  void SetPauseCheck(std::function<bool()> paused) { paused_ = std::move(paused); }
  // Prints through the program's printing layer and pauses while one of its settings
  // dialogs is open. The layer must outlive this object.
  void UsePrintingLayer(FolvetPrintingLayer& layer);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // ResidentHooks
  void OnSize(CMainFrame& frame) override;
  bool OnQueryOpen(CMainFrame& frame) override;
  bool DeferTrayNotification(CMainFrame& frame, unsigned wparam, unsigned lparam) override;
  void OnClose(CMainFrame& frame) override;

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
  // Called inside every tick, while it is running (tests deliver events from here, as
  // the printer's abort procedure would let them through).
  void SetInsideTickObserverForTest(std::function<void()> fn) { inside_tick_ = std::move(fn); }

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
  std::function<bool()> paused_;
  std::function<void()> inside_tick_;
  std::optional<TickOutcome> last_tick_;
  bool closed_ = false;
  QObject* watched_ = nullptr;  // the frame whose show events count as restores
};

}  // namespace folvet
