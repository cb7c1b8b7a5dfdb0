// A harness around setup's program for screenshots (docs/) and tests that want a picture:
//
//   setup_screenshot [--screen] [--execute] <png> <setup program> [setup's arguments...]
//
// runs setup as <setup program> (its folder holds the Setup.ini) and saves the first
// dialog shown (--screen: the whole screen) a moment after it appears; then it cancels
// that dialog and every later one that would wait, so the run ends by itself. With
// --execute the execute button is pressed as soon as the dialog is up, and the picture
// shows the dialog while the steps run. The exit status is setup's, or 3 when the
// picture could not be saved.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

#include "setup/qt/setup_app.h"

namespace {

// How long a dialog is on screen before its picture is taken.
constexpr int kScreenshotDelayMs = 800;
// With --execute: the steps pause half a second after each box, so the picture falls
// in the middle of the run.
constexpr int kExecuteDelayMs = 100;

class ScreenshotHook : public QObject {
 public:
  ScreenshotHook(QString path, bool whole_screen, bool execute)
      : path_(std::move(path)), whole_screen_(whole_screen), execute_(execute) {}
  bool taken() const { return taken_; }
  bool saved() const { return saved_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && !armed_) {
      armed_ = true;
      if (execute_) {
        QTimer::singleShot(kExecuteDelayMs, dialog, [dialog] {
          if (auto* button = dialog->findChild<QAbstractButton*>("control1")) button->click();
        });
      }
      QTimer::singleShot(kScreenshotDelayMs, dialog, [this, dialog] {
        QScreen* screen = dialog->screen();
        const QPixmap shot = whole_screen_ && screen ? screen->grabWindow(0) : dialog->grab();
        saved_ = shot.save(path_);
        if (!saved_) std::fprintf(stderr, "setup_screenshot: cannot save %s\n", qPrintable(path_));
        taken_ = true;
        dialog->reject();
      });
    }
    return false;
  }

 private:
  QString path_;
  bool whole_screen_;
  bool execute_;
  bool armed_ = false;
  bool taken_ = false;
  bool saved_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  bool whole_screen = false;
  bool execute = false;
  for (; at < argc; ++at) {
    if (std::strcmp(argv[at], "--screen") == 0) {
      whole_screen = true;
    } else if (std::strcmp(argv[at], "--execute") == 0) {
      execute = true;
    } else {
      break;
    }
  }
  if (argc - at < 2) {
    std::fputs(
        "usage: setup_screenshot [--screen] [--execute] <png> <setup program> [arguments...]\n",
        stderr);
    return 2;
  }
  ScreenshotHook hook(QString::fromLocal8Bit(argv[at]), whole_screen, execute);
  setup::RunOptions options;
  options.program_path = argv[at + 1];
  options.customize = [&hook](QApplication& app, setup::UiHooks& hooks) {
    app.installEventFilter(&hook);
    // The dialog to picture is shown also without a display (Qt's offscreen platform).
    hooks.run_modal = [&hook](QDialog* dialog) {
      if (!hook.taken()) return dialog->exec();
      dialog->reject();
      return dialog->result();
    };
  };
  // setup sees its own program name and then its arguments.
  std::vector<char*> setup_argv = {argv[at + 1]};
  for (int i = at + 2; i < argc; ++i) setup_argv.push_back(argv[i]);
  setup_argv.push_back(nullptr);
  const int status =
      setup::RunSetupProgram(static_cast<int>(setup_argv.size()) - 1, setup_argv.data(), options);
  if (hook.taken() && !hook.saved()) return 3;
  return status;
}
