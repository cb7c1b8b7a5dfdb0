// What setup's windows need from the desktop, gathered so tests can stand in for the
// user: running a dialog modally, choosing a folder, message boxes, and how long the
// pauses last. Without a display nobody can answer, so dialogs that would wait act as
// cancelled and message boxes go to standard error with their default button.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "setup/step_context.h"

namespace setup {

// True when a user can see and answer windows (Qt runs on a real display platform).
bool HasDisplay();
// Picks Qt's offscreen platform when neither $DISPLAY nor $WAYLAND_DISPLAY is set and no
// platform was asked for, and the desktop's file dialogs where the session offers them
// (platform/qt/desktop_file_dialogs.h). Call before the QApplication is made.
void SelectHeadlessPlatformIfNeeded();

// A dialog that can tell whether it will go on by itself (an automatic installation)
// or waits for the user.
class SelfRunningDialog {
 public:
  virtual ~SelfRunningDialog() = default;
  virtual bool WaitsForUser() const = 0;
};

struct UiHooks {
  // Runs a dialog modally and returns its result.
  std::function<int(QDialog* dialog)> run_modal;
  // A folder chooser: nullopt when cancelled.
  std::function<std::optional<std::string>(QWidget* parent, const std::string& title,
                                           const std::string& start)>
      choose_folder;
  // Waits (the pauses between steps, the final status) last this share of their time;
  // tests make them 0.
  int wait_percent = 100;

  // exec() with a display; without one a dialog that waits for the user is cancelled.
  static UiHooks Desktop();
};

// Waits while the event loop keeps running (windows paint, posted work is done).
void WaitProcessingEvents(int milliseconds);

// Message boxes on the desktop, or on standard error without a display.
class QtMessageBoxes : public MessageBoxes {
 public:
  Answer Ask(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
             Answer default_answer) override;
};

}  // namespace setup
