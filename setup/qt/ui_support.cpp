/*
 * Connects setup to Qt's dialogs, message boxes and event loop, with HasDisplay() deciding between
 * asking the user and answering in their place. The platform is chosen through the environment
 * before the application object exists; the later checks read back what Qt actually loaded. The
 * waits run a nested event loop, so handlers can be entered while a caller is still waiting.
 */
#include "setup/qt/ui_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/desktop_file_dialogs.h"

namespace setup {

namespace {

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

QMessageBox::Icon ToQtIcon(Icon icon) {
  switch (icon) {
    case Icon::kInformation:
      return QMessageBox::Information;
    case Icon::kQuestion:
      return QMessageBox::Question;
    case Icon::kWarning:
      return QMessageBox::Warning;
    case Icon::kError:
      return QMessageBox::Critical;
    case Icon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

bool HasDisplay() {
  // The name is empty until the application object exists, so an earlier call reports no display.
  const QString platform = QGuiApplication::platformName();
  return !platform.isEmpty() && platform != "offscreen" && platform != "minimal";
}

void SelectHeadlessPlatformIfNeeded() {
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("QT_QPA_PLATFORM")) {
    // The overwrite argument matters when the variable exists but is empty.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  platform::UseDesktopFileDialogs();
}

UiHooks UiHooks::Desktop() {
  UiHooks hooks;
  hooks.run_modal = [](QDialog* dialog) {
    // A dialog that does not implement SelfRunningDialog is taken to wait for the user.
    auto* self_running = dynamic_cast<SelfRunningDialog*>(dialog);
    if (HasDisplay() || (self_running && !self_running->WaitsForUser())) return dialog->exec();
    dialog->reject();
    // SetupDialog only queues its done() on reject(), but the result of a dialog that has not run
    // is already 0, the value of Rejected.
    return dialog->result();
  };
  hooks.choose_folder = [](QWidget* parent, const std::string& title,
                           const std::string& start) -> std::optional<std::string> {
    if (!HasDisplay()) return std::nullopt;
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, QString::fromStdString(title),
                                          QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
  };
  return hooks;
}

void WaitProcessingEvents(int milliseconds) {
  if (milliseconds <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  // The event loop sleeps until a window needs painting or the time is up: a pause costs
  // no processor time of its own.
  QEventLoop loop;
  // The loop is the timer's receiver, so a timer that outlives it calls nothing.
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

Answer QtMessageBoxes::Ask(const std::string& text, const std::string& caption, Buttons buttons,
                           Icon icon, Answer default_answer) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n%s\n", OneLine(caption).c_str(), OneLine(text).c_str());
    std::fflush(stderr);
    return default_answer;
  }
  QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  if (buttons == Buttons::kYesNo) {
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    // Any default other than No, kOk included, preselects Yes.
    box.setDefaultButton(default_answer == Answer::kNo ? no : yes);
    box.exec();
    // Escape presses No, the only button with that role, so closing the box counts as No.
    return box.clickedButton() == yes ? Answer::kYes : Answer::kNo;
  }
  box.addButton(QMessageBox::Ok);
  box.exec();
  return Answer::kOk;
}

}  // namespace setup
