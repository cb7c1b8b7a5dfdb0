/*
 * Builds the dialog from its template, adapts it to the working ini in two passes, with the ReadMe
 * possibly shown between them, and starts the install or uninstall sequence. The sequence calls
 * back into the same object to read the boxes and show progress, and its waits keep the event loop
 * running meanwhile. Two flags keep this in order: running_ stops a second start or a cancel
 * during a sequence, and finished_ turns away execute, cancel, ReadMe and copy clicks once the end
 * is queued. Handlers that must not run inside their caller are posted to the event loop.
 */
#include "setup/qt/setup_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "setup/copy_files.h"
#include "setup/dialog_plan.h"
#include "setup/messages.h"
#include "setup/modes.h"
#include "setup/qt/readme_dialog.h"
#include "setup/res/dialogs.h"

namespace setup {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// Long enough to see a box disappear as its step finishes.
constexpr int kPauseMs = 500;

}  // namespace

// The registry, flags, messages and system pointers in run must not be null: they are dereferenced
// here to fill the step context. The context also receives the dialog itself while it is still
// being built, so steps may use it only after construction.
SetupDialog::SetupDialog(const SetupRun& run, UiHooks hooks, QWidget* host)
    : TemplateDialog(res::SetupDialogTemplate(), host),
      hooks_(std::move(hooks)),
      ctx_{SetupIni(run.ini_path),
           run.program_path,
           run.package_folder,
           *run.registry,
           run.folders,
           *run.flags,
           *this,
           *run.messages,
           *run.system} {
  // A modal frame without a system menu: the dialog ends through its own buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto button = [this](ControlId id) { return qobject_cast<QAbstractButton*>(C(id)); };
  connect(button(ControlId::kExecute), &QAbstractButton::clicked, this, &SetupDialog::OnExecute);
  connect(button(ControlId::kCancel), &QAbstractButton::clicked, this, &SetupDialog::OnCancel);
  connect(button(ControlId::kReadme), &QAbstractButton::clicked, this, &SetupDialog::OnReadme);
  connect(button(ControlId::kBrowseFolder), &QAbstractButton::clicked, this,
          &SetupDialog::OnBrowseFolder);
  connect(button(ControlId::kBrowseMenu), &QAbstractButton::clicked, this,
          &SetupDialog::OnBrowseMenu);
  connect(button(ControlId::kMenu), &QAbstractButton::clicked, this, &SetupDialog::OnMenuClicked);
  connect(button(ControlId::kCopy), &QAbstractButton::clicked, this, &SetupDialog::OnCopyClicked);
  // A focused auto-default button takes the Enter key. With that turned off here, Enter on one of
  // these four does not cancel or open a browser by accident.
  for (ControlId id :
       {ControlId::kReadme, ControlId::kCancel, ControlId::kBrowseFolder, ControlId::kBrowseMenu}) {
    qobject_cast<QPushButton*>(C(id))->setAutoDefault(false);
  }
  InitSetupDialog();
  // Centring comes after InitSetupDialog because that fixes the final height. With a screen centre
  // of (959, 539) and a 400 by 300 dialog, whose own centre is (199, 149), the corner lands at
  // (760, 390).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// The order matters: the opening plan's flags and ini writes are in place before the ReadMe opens
// and before the settling plan is made from the same ini.
void SetupDialog::InitSetupDialog() {
  SetupIni& ini = ctx_.ini;
  ProgramFlags& flags = ctx_.flags;
  DialogOpeningInputs opening_in;
  opening_in.folder = ResolveDefaultInstallFolder(ctx_.paths(), ini);
  opening_in.package_folder = ctx_.package_folder;
  opening_in.uninstall_mode = flags.uninstall_mode;
  opening_in.language = CurrentLanguage();
  const DialogOpening opening = PlanDialogOpening(ini, opening_in);
  for (const auto& [id, text] : opening.texts) SetControlText(static_cast<int>(id), text);
  setWindowTitle(QString::fromStdString(opening.title));
  LoadIcon(opening.icon_file, opening.icon_index);
  SetControlText(static_cast<int>(ControlId::kInstallFolder), opening.install_folder);
  // Laid out for the texts of this language and this folder before rows collapse.
  FitToTexts();
  // Measured after the texts are fitted and before ApplyPlan moves anything. With the menu box at
  // y 60 and the desktop box at y 84, a row is 24 pixels, the unit for later moves and shrinking.
  row_height_ = C(ControlId::kDesktop)->y() - C(ControlId::kMenu)->y();
  // OnCopyClicked does nothing in the fresh state, so this has to be set before a posted copy
  // click arrives.
  if (opening.installed) flags.state = SetupState::kInstalled;
  if (opening.readme_start_page) flags.readme_start_page = *opening.readme_start_page;
  WriteAll(ini, opening.writes);
  if (opening.check_uninstall) {
    // Setting the check mark from code emits no clicked signal, so the handler is posted
    // separately.
    Check(ControlId::kCopy, true);
    Post(&SetupDialog::OnCopyClicked);
  }
  if (opening.folder_read_only) {
    qobject_cast<QLineEdit*>(C(ControlId::kInstallFolder))->setReadOnly(true);
  }
  if (opening.hide_readme) C(ControlId::kReadme)->hide();
  // A declined ReadMe only queues the end of the dialog. The rest of this method still runs, and
  // an OnExecute posted below then returns at once because finished_ is set.
  if (ReadmeOpensFirst(ini, flags.uninstall_mode)) OnReadme();

  DialogSettlingInputs settling_in;
  settling_in.installed = flags.state == SetupState::kInstalled;
  settling_in.version_up = opening.version_up;
  settling_in.installed_ini = opening.installed_ini;
  settling_in.uninstall_mode = flags.uninstall_mode;
  const DialogSettling settling = PlanDialogSettling(ini, settling_in);
  if (settling.hide_readme) C(ControlId::kReadme)->hide();
  WriteAll(ini, settling.writes);
  ApplyPlan(settling.layout);
  if (settling.post_uninstall_click) Post(&SetupDialog::OnCopyClicked);
  if (settling.layout.execute_at_once) Post(&SetupDialog::OnExecute);
  // Uses the count that ApplyPlan has just stored: a height of 300 with two collapsed rows of 24
  // pixels becomes 252.
  setFixedSize(width(), height() - rows_collapsed_ * row_height_);
  C(ControlId::kExecute)->setFocus();
}

// Every failure leaves both icons null, which paintEvent and OnReadme test for, so setup goes on
// without an icon. An index of 0 or below reads the first image.
void SetupDialog::LoadIcon(const std::string& file, int index) {
  if (file.empty()) return;
  // An icon file holds several images; other image files have the one at index 0.
  QImageReader reader(QString::fromStdString(file));
  if (index > 0 && !reader.jumpToImage(index)) return;
  const QImage image = reader.read();
  if (image.isNull()) return;
  auto scaled = [&image](int size) {
    return QPixmap::fromImage(
        image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  };
  large_icon_ = QIcon(scaled(kLargeIcon));
  small_icon_ = QIcon(scaled(kSmallIcon));
  setWindowIcon(large_icon_);
}

// Moves and shrinking are relative to the current layout, so applying a plan twice would shift the
// controls twice. The copy box takes the menu row first; any rows_up entry for it then counts from
// there.
void SetupDialog::ApplyPlan(const DialogPlan& plan) {
  if (plan.copy_to_menu_row) {
    QWidget* copy = C(ControlId::kCopy);
    copy->move(copy->x(), C(ControlId::kMenu)->y());
  }
  for (const auto& [id, on] : plan.visible) C(id)->setVisible(on);
  for (const auto& [id, on] : plan.checked) Check(id, on);
  for (const auto& [id, rows] : plan.rows_up) MoveUp(id, rows * row_height_);
  QWidget* group = C(ControlId::kInstallerGroup);
  group->resize(group->width(), group->height() - plan.group_shrink_rows * row_height_);
  rows_collapsed_ = plan.rows_collapsed;
  // A plan can only turn this on; a refused folder in OnExecute turns it off.
  starts_by_itself_ = starts_by_itself_ || plan.starts_by_itself;
}

void SetupDialog::Check(ControlId id, bool on) {
  qobject_cast<QAbstractButton*>(C(id))->setChecked(on);
}

void SetupDialog::MoveUp(ControlId id, int pixels) {
  QWidget* w = C(id);
  w->move(w->x(), w->y() - pixels);
}

// The dialog is the context object of the queued call, so a call still pending when the dialog is
// destroyed is dropped.
void SetupDialog::Post(void (SetupDialog::*handler)()) {
  QMetaObject::invokeMethod(
      this, [this, handler] { (this->*handler)(); }, Qt::QueuedConnection);
}

// finished_ takes effect at once, while done() waits for the event loop. This matters when the
// ReadMe is declined during construction: exec() has not started yet, and a direct done() would
// not stop it from showing the dialog later. The result is Rejected even after a successful
// installation, so it cannot tell success from cancelling.
void SetupDialog::Finish() {
  finished_ = true;
  QMetaObject::invokeMethod(
      this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void SetupDialog::OnExecute() {
  if (running_ || finished_) return;
  for (ControlId id : {ControlId::kExecute, ControlId::kCancel, ControlId::kReadme,
                       ControlId::kBrowseMenu, ControlId::kBrowseFolder}) {
    Hide(id);
  }
  running_ = true;
  SequenceResult result;
  // A checked copy box means uninstall only when the program is already installed; in the other
  // states it is an option of the installation.
  if (ctx_.flags.state == SetupState::kInstalled && IsChecked(ControlId::kCopy)) {
    result = RunUninstallSequence(ctx_, *this);
  } else {
    result = RunInstallSequence(ctx_, *this);
  }
  ctx_.ini.Flush();
  running_ = false;
  if (result == SequenceResult::kRefused) {
    // A refusal gives the dialog back if it was waiting for the user anyway, or if a display lets
    // someone take over an automatic run.
    if (!starts_by_itself_ || HasDisplay()) {
      // Nothing has changed yet: the user corrects the folder and tries again.
      for (ControlId id : {ControlId::kExecute, ControlId::kCancel, ControlId::kBrowseFolder}) {
        C(id)->show();
      }
      if (ctx_.ini.GetInt("Readme", "Done", 0) != 0 && ctx_.ini.GetInt("Go", "Agree", 0) == 0) {
        C(ControlId::kReadme)->show();
      }
      // From here on the dialog waits for the user, and WaitsForUser() reports so.
      starts_by_itself_ = false;
      C(ControlId::kInstallFolder)->setFocus();
      return;
    }
    // Nobody can correct it: the run ends without installing.
    ctx_.flags.failed = true;
  }
  Finish();
}

// Escape arrives here too, through reject(). The empty write discards a menu folder picked earlier
// in OnBrowseMenu.
void SetupDialog::OnCancel() {
  if (running_ || finished_) return;
  ctx_.ini.Write("Menu", "Change", "");
  Finish();
}

// A result of 0 means declined and ends setup; other results return to the dialog. run_modal must
// be set, as it is called without a test.
void SetupDialog::OnReadme() {
  if (finished_) return;
  if (!small_icon_.isNull()) setWindowIcon(small_icon_);
  int result = 1;
  {
    ReadmeDialog readme(ctx_, ctx_.flags.readme_start_page, this);
    result = hooks_.run_modal(&readme);
  }
  if (result == 0) Finish();
  if (!large_icon_.isNull()) setWindowIcon(large_icon_);
}

void SetupDialog::OnBrowseFolder() {
  if (!hooks_.choose_folder) return;
  // The browser opens on the proposed folder, or on the nearest folder of it that exists.
  std::string start = ExpandHomeFolder(InstallFolderText(), ctx_.folders.home_dir);
  if (!start.empty() && start[0] == '/') start = NearestExisting(start);
  const std::optional<std::string> chosen =
      hooks_.choose_folder(this, Text(Msg::kBrowseInstallTitle), start);
  if (!chosen) return;
  std::string folder = *chosen;
  // Without a name under [Root] the chosen folder is entered as it is.
  if (auto name = ctx_.ini.Get("Root", "Name")) folder = JoinChosenFolder(folder, *name);
  SetControlText(static_cast<int>(ControlId::kInstallFolder), folder);
}

void SetupDialog::OnBrowseMenu() {
  const std::optional<std::string> name = ctx_.ini.Get("Menu", "Name");
  if (!name || !hooks_.choose_folder) return;
  const std::string title =
      Text(Msg::kBrowseMenuTitleHead) + "\"" + *name + "\"" + Text(Msg::kBrowseMenuTitleTail);
  // The starting folder comes from the first source that has one: the Setup.ini in the install
  // folder, then the working one, then the Programs shell folder.
  std::optional<std::string> start =
      SetupIni(JoinPath(InstallFolderText(), "Setup.ini")).Get("Menu", "Named");
  if (!start) start = ctx_.ini.Get("Menu", "Named");
  if (!start) start = ShellFolder(ctx_.registry, ctx_.folders, "Programs");
  std::string menu_start = ToSlashes(*start);
  if (!menu_start.empty() && menu_start[0] == '/') menu_start = NearestExisting(menu_start);
  const std::optional<std::string> chosen = hooks_.choose_folder(this, title, menu_start);
  if (!chosen) return;
  ctx_.ini.Write("Menu", "Change", JoinChosenFolder(*chosen, *name));
}

void SetupDialog::OnMenuClicked() {
  C(ControlId::kBrowseMenu)->setVisible(IsChecked(ControlId::kMenu));
}

// In the installed state the copy box selects uninstalling, so the shortcut and extension options
// are greyed out while it is checked. In uninstall mode, checking it also starts the run, posted
// so that this handler returns first.
void SetupDialog::OnCopyClicked() {
  if (ctx_.flags.state == SetupState::kFresh || finished_) return;
  const bool uninstall = IsChecked(ControlId::kCopy);
  for (ControlId id : {ControlId::kMenu, ControlId::kDesktop, ControlId::kStartup, ControlId::kExt,
                       ControlId::kSendTo, ControlId::kBrowseMenu}) {
    C(id)->setEnabled(!uninstall);
  }
  if (uninstall && ctx_.flags.uninstall_mode) Post(&SetupDialog::OnExecute);
}

std::string SetupDialog::InstallFolderText() const {
  return ToSlashes(ControlText(static_cast<int>(ControlId::kInstallFolder)));
}

void SetupDialog::SetInstallFolderText(const std::string& text) {
  SetControlText(static_cast<int>(ControlId::kInstallFolder), text);
}

// A missing control or one that is not a button counts as unchecked. Hidden and disabled boxes
// still report their mark.
bool SetupDialog::IsChecked(ControlId id) const {
  auto* box = qobject_cast<QAbstractButton*>(C(id));
  return box && box->isChecked();
}

void SetupDialog::SetStatus(const std::string& text) {
  SetControlText(static_cast<int>(ControlId::kStatus), text);
  // Painted immediately, because a running step may not return to the event loop for some time.
  C(ControlId::kStatus)->repaint();
}

void SetupDialog::Pause(ControlId id) {
  Hide(id);
  Wait(kPauseMs);
}

void SetupDialog::RepaintHost() {
  if (QWidget* host = parentWidget()) host->update();
}

void SetupDialog::RepaintDialog() {
  update();
}

void SetupDialog::Hide(ControlId id) {
  if (QWidget* w = C(id)) w->hide();
}

void SetupDialog::Disable(ControlId id) {
  if (QWidget* w = C(id)) w->setEnabled(false);
}

// Scales the time by the hook's percentage: 500 ms at 50 percent gives 250. At 0 percent, pending
// events are still processed once.
void SetupDialog::Wait(int milliseconds) {
  WaitProcessingEvents(milliseconds * hooks_.wait_percent / 100);
}

// The base version would close the dialog even in the middle of a sequence. Finish() ends through
// done(), which does not call reject(), so there is no loop.
void SetupDialog::reject() {
  OnCancel();
}

void SetupDialog::paintEvent(QPaintEvent* event) {
  TemplateDialog::paintEvent(event);
  if (large_icon_.isNull()) return;
  QPainter painter(this);
  const QPoint at = C(ControlId::kIconPlace)->pos();
  large_icon_.paint(&painter, QRect(at, QSize(kLargeIcon, kLargeIcon)));
}

}  // namespace setup
