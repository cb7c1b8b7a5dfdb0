// A message box as data: caption, text, buttons, icon and the answer it takes when
// nobody can answer. The window shows it (folvet/ui/message_box.h); a run without a
// display, and a quiet print, write it to standard error instead. Any thread.
#pragma once

#include <string>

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

// Writes the box to standard error as a run without a display does: its caption, then
// its text, each on one line.
void EchoMessageBox(const MessageBoxRequest& request);
// The framework's plain error box: caption "Folvet", an OK button.
MessageBoxRequest ErrorBox(const std::string& text);

}  // namespace folvet
