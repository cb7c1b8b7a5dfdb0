// Modal message boxes with the programs' captions and texts. Without a display nobody
// can answer, so the box is written to standard error and takes its default button.
// Folvet's windows ask for boxes through their Dialogs object (dialogs/dialogs.h), whose
// real one shows them here and which tests replace.
#pragma once

#include <string>

#include "folvet/app/message_text.h"

class QWidget;

namespace folvet {

// Shows the box and waits for the answer. With `echo`, a box shown on a display is also
// written to standard error, as it is without a display: a script that started the
// program reads why it failed.
MbAnswer ShowMessageBox(QWidget* parent, const MessageBoxRequest& request, bool echo = false);

// True when a user can see and answer windows (Qt runs on a real display platform).
bool HasDisplay();

// Picks Qt's offscreen platform when neither $DISPLAY nor $WAYLAND_DISPLAY is set and no
// platform was asked for, and the desktop's file dialogs where the session offers them
// (platform/qt/desktop_file_dialogs.h). Call before the QApplication is made.
void SelectHeadlessPlatformIfNeeded();

}  // namespace folvet
