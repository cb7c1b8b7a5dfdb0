#include "folvet/ui/resident_mode.h"

#include <QEvent>
#include <QFileInfo>
#include <algorithm>

#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"

namespace folvet {

namespace {

bool IsOpen(const CFolvetApp& app, const DocHost* doc) {
  const auto& docs = app.documents();
  return std::any_of(docs.begin(), docs.end(), [doc](const auto& d) { return d.get() == doc; });
}

// A document opened for one resident print; closed again when this goes.
class ResidentDocument : public QuietDocument {
 public:
  ResidentDocument(CFolvetApp& app, DocHost* doc, const ResidentMode::QuietPrinter& printer)
      : app_(app), doc_(doc), printer_(printer) {}
  ~ResidentDocument() override {
    // Closing the program while the job pumped events may have closed it already.
    if (IsOpen(app_, doc_)) app_.CloseDocument(doc_);
  }
  bool PrintQuiet() override {
    if (!printer_ || !IsOpen(app_, doc_)) return false;
    CFolvetView* view = doc_->FirstView();
    return view && printer_(*view);
  }

 private:
  CFolvetApp& app_;
  DocHost* doc_;
  const ResidentMode::QuietPrinter& printer_;
};

}  // namespace

ResidentMode::ResidentMode(CFolvetApp& app, platform::Env& env)
    : app_(app),
      env_(env),
      watcher_(*this, env_) {
  timer_.setSingleShot(true);
  timer_.setInterval(kResidentIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kResidentTimerId); });
  // Only a job the printer took counts: the file is removed after that alone.
  quiet_printer_ = [this](CFolvetView& view) { return app_.PrintView(view, true); };
}

ResidentMode::~ResidentMode() = default;

CMainFrame* ResidentMode::frame() const {
  return app_.m_pMainWnd;
}

bool ResidentMode::CanHide() const {
  // Without a notification area a hidden window could never be brought back.
  return frame() && frame()->tray_icon().Available();
}

void ResidentMode::HideWhenSettled(CMainFrame& frame) {
  // Window-state changes arrive in the middle of showMinimized() and showNormal(), which
  // make the window visible once they return; hiding has to wait until then.
  QMetaObject::invokeMethod(
      &frame,
      [this, &frame] {
        if (frame.isMinimized() && app_.m_bResident && (state_.m_bInTray || !state_.m_bIdle) &&
            CanHide())
          frame.hide();
      },
      Qt::QueuedConnection);
}

bool ResidentMode::eventFilter(QObject* watched, QEvent* event) {
  // Showing a hidden window restores it without a state change of its own (the state
  // was set while it was hidden), so showing counts as one.
  if (event->type() == QEvent::Show && frame() && watched == frame()) OnSize(*frame());
  return QObject::eventFilter(watched, event);
}

void ResidentMode::OnSize(CMainFrame& frame) {
  if (!watched_) {
    frame.installEventFilter(this);
    watched_ = &frame;
  }
  // A hidden window is neither restored nor minimised by anyone; some window systems
  // report a new state when it is withdrawn.
  if (!frame.isVisible()) return;
  if (!state_.m_bIdle) {
    // A tick is printing: a restore now would end the watching in its middle. It is
    // refused and carried out when the tick is over.
    if (!frame.isMinimized() && !OnQueryOpen()) {
      frame.setWindowState(frame.windowState() | Qt::WindowMinimized);
      HideWhenSettled(frame);
    }
    return;
  }
  if (frame.isMinimized()) {
    if (state_.m_bInTray || !app_.m_bResident || closed_) return;
    // Files left from an earlier stay in the tray get one more try.
    watcher_.ForgetTriedFiles();
    timer_.start();
    state_.m_bInTray = true;
    HideWhenSettled(frame);
  } else if (state_.m_bInTray) {
    timer_.stop();
    state_.m_bInTray = false;
    frame.show();
  }
}

bool ResidentMode::OnQueryOpen() {
  state_.m_bRestorePending = !state_.m_bIdle;
  return state_.m_bIdle;
}

bool ResidentMode::DeferTrayNotification(unsigned wparam, unsigned lparam) {
  if (state_.m_bIdle) {
    state_.m_bTrayEventPending = false;
    return false;
  }
  state_.m_pendingWParam = wparam;
  state_.m_pendingLParam = lparam;
  state_.m_bTrayEventPending = true;
  return true;
}

void ResidentMode::OnClose() {
  closed_ = true;
  if (state_.m_bInTray) timer_.stop();
  state_.m_bInTray = false;
}

void ResidentMode::OnTimer(int id) {
  if (id != kResidentTimerId || !frame() || closed_) return;
  CMainFrame& main = *frame();
  OnResidentTick();
  if (closed_) return;
  if (state_.m_bRestorePending) {
    state_.m_bRestorePending = false;
    main.ShowWindow(kSwRestore);
  } else if (state_.m_bTrayEventPending) {
    state_.m_bTrayEventPending = false;
    main.tray_icon().HandleNotification(state_.m_pendingWParam, state_.m_pendingLParam);
  }
}

void ResidentMode::OnResidentTick() {
  CMainFrame& main = *frame();
  state_.m_bIdle = false;
  main.DragAcceptFiles(false);
  timer_.stop();
  state_.m_bInTray = false;

  emit tickStarted();
  last_tick_ = watcher_.Tick(state_.m_strCandidate, state_.m_candidateSize);

  // The window may have been closed while the job let events through: no more ticks.
  if (!closed_) {
    timer_.start();
    state_.m_bInTray = true;
  }
  main.DragAcceptFiles(true);
  state_.m_bIdle = true;
}

PrintOutcome ResidentMode::PrintAndRemoveFile(const std::string& path) {
  const std::optional<FoundFile> file = env_.Stat(path, platform::Links::kNoFollow);
  if (!file) return PrintOutcome::kUnreadable;
  return folvet::PrintAndRemoveFile(*file, env_, *this);
}

const CDeviceSet& ResidentMode::CurrentSet() {
  return app_.m_dlgDeviceSet.Set();
}

void ResidentMode::SelectPreviousSet() {
  app_.m_dlgDeviceSet.SelectPreviousSet();
}

bool ResidentMode::WatchingPaused() {
  // The watcher keeps still while a layout, font or printer dialog is open.
  return app_.dialogs().SettingsDialogOpen();
}

std::unique_ptr<QuietDocument> ResidentMode::OpenDocument(int fd, const FoundFile& file) {
  // The file is read from the descriptor the watcher opened, never again by its name: a
  // link put in its place meanwhile cannot be followed. A document of that file that is
  // open already was read before the file arrived: it is read again from here, so what
  // prints is what is in the folder now.
  DocHost* doc = app_.OpenDocumentFile(file.path, fd, file.size, file.mtime_ns / 1000000000);
  if (!doc) return nullptr;
  return std::make_unique<ResidentDocument>(app_, doc, quiet_printer_);
}

}  // namespace folvet
