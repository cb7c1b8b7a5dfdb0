/*
 * Shows a MessageBoxRequest as a modal QMessageBox and turns the button clicked back into an
 * MbAnswer. ShowMessageBox asks HasDisplay first: with no real display it echoes the request,
 * returns its default answer and builds no widget. The platform HasDisplay reads may come from
 * SelectHeadlessPlatformIfNeeded, which acts through the environment and so has to run before Qt
 * reads it.
 */
#include "folvet/ui/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/desktop_file_dialogs.h"

namespace folvet {
namespace {

// A variable set to an empty string counts as unset, so an empty DISPLAY does not stop the
// offscreen platform from being picked.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

QMessageBox::StandardButton ToQt(MbAnswer a) {
  switch (a) {
    case MbAnswer::kOk:
      return QMessageBox::Ok;
    case MbAnswer::kCancel:
      return QMessageBox::Cancel;
    case MbAnswer::kYes:
      return QMessageBox::Yes;
    case MbAnswer::kNo:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

}  // namespace

bool HasDisplay() {
  // The name is empty until a QGuiApplication exists, so a call made too early reports no display.
  const QString name = QGuiApplication::platformName();
  return !name.isEmpty() && name != "offscreen" && name != "minimal";
}

void SelectHeadlessPlatformIfNeeded() {
  if (!EnvSet("QT_QPA_PLATFORM") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::UseDesktopFileDialogs();
}

MbAnswer ShowMessageBox(QWidget* parent, const MessageBoxRequest& request, bool echo) {
  if (!HasDisplay() || echo) {
    EchoMessageBox(request);
    if (!HasDisplay()) return request.default_answer;
  }
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setText(QString::fromStdString(request.text));
  switch (request.icon) {
    case MbIcon::kNone:
      break;
    case MbIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case MbIcon::kWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MbIcon::kError:
      box.setIcon(QMessageBox::Critical);
      break;
    case MbIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
  }
  QMessageBox::StandardButtons buttons;
  switch (request.buttons) {
    case MbButtons::kOk:
      buttons = QMessageBox::Ok;
      break;
    case MbButtons::kOkCancel:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case MbButtons::kYesNo:
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case MbButtons::kYesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(buttons);
  box.setDefaultButton(ToQt(request.default_answer));
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return MbAnswer::kCancel;
    case QMessageBox::Yes:
      return MbAnswer::kYes;
    case QMessageBox::No:
      return MbAnswer::kNo;
    case QMessageBox::Ok:
      return MbAnswer::kOk;
    // Reached when exec() gives none of the four buttons. A box with only OK then counts as
    // acknowledged; the others give kCancel, even kYesNo, which has no Cancel button.
    default:
      return request.buttons == MbButtons::kOk ? MbAnswer::kOk : MbAnswer::kCancel;
  }
}

}  // namespace folvet
