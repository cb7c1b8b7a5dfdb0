// setup's program: picks the mode from the command line, paints the backdrop, shows
// the host window and, after a short delay, the setup dialog, then makes the exit
// checks (self-removal after an uninstall, the restart question).
#pragma once

#include <QImage>
#include <QWidget>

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

// The whole program; returns the exit code.
int RunSetupProgram(int argc, char** argv);

}  // namespace setup
