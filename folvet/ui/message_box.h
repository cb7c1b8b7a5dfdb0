// Modal message boxes with the programs' captions and texts. Without a display nobody
// can answer, so the box is written to standard error and takes its default button.
// Tests install a sink that records the boxes and answers them.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace folvet {

enum class MbButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class MbIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class MbAnswer { kOk, kCancel, kYes, kNo };

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  MbButtons buttons = MbButtons::kOk;
  MbIcon icon = MbIcon::kNone;
  MbAnswer default_answer = MbAnswer::kOk;
};

MbAnswer ShowMessageBox(QWidget* parent, const MessageBoxRequest& request);
// The framework's plain error box: caption "Folvet", an OK button.
void ShowError(QWidget* parent, const std::string& text);

// Replaces how boxes are shown (nullptr restores the normal behaviour). Returns the
// previous sink.
using MessageBoxSink = std::function<MbAnswer(const MessageBoxRequest&)>;
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// How many boxes were asked for so far (shown, written out or given to the sink): a
// caller learns from it whether a step it called has told the user already.
int MessageBoxCount();
// While on, a box shown on a display is also written to standard error, as it is
// without a display: a script that started the program reads why it failed.
void SetMessageBoxEcho(bool on);

// True when a user can see and answer windows (Qt runs on a real display platform).
bool HasDisplay();

// Picks Qt's offscreen platform when neither $DISPLAY nor $WAYLAND_DISPLAY is set and no
// platform was asked for. Call before the QApplication is made.
void SelectHeadlessPlatformIfNeeded();

}  // namespace folvet
