// setup's program: picks the mode from the command line, paints the backdrop, shows
// the host window and, after a short delay, the setup dialog, then makes the exit
// checks (self-removal after an uninstall, the restart question).
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "setup/qt/ui_support.h"

class QApplication;

namespace setup {

// The window behind the setup dialog: over the whole screen when a backdrop was
// painted, never shown otherwise. It owns its copy of the backdrop.
class HostWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HostWindow(QImage backdrop);
  const QImage& backdrop() const { return backdrop_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage backdrop_;
};

// What a harness adds to a run (screenshots, tests); the program itself passes none.
struct RunOptions {
  // The setup program file to act as (its folder holds Setup.ini); empty: this one.
  std::string program_path;
  // Called before the first window shows: may install event filters on the
  // application and wrap the dialog hooks.
  std::function<void(QApplication& app, UiHooks& hooks)> customize;
};

// The whole program; returns the exit code.
int RunSetupProgram(int argc, char** argv, const RunOptions& options = {});

}  // namespace setup
