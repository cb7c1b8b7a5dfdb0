// Folvet's resource tables (menus, strings, tool bar, accelerators, status bar panes,
// dialog templates) as plain data, so windows build themselves from them and tests can
// check every id and text. The tables are static; nothing here is owned by callers.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/status.h"

namespace folvet::res {

struct MenuItem {
  enum Kind { kCommand, kSeparator, kPopup };
  Kind kind = kCommand;
  int id = 0;                   // command id (0 for separators and popups)
  std::string text;             // "&" marks the mnemonic, "\t" starts the key text
  bool grayed = false;          // shown disabled until an update handler says otherwise
  std::vector<MenuItem> items;  // popups only
};

struct Menu {
  int id = 0;
  std::vector<MenuItem> popups;  // the top-level items, all popups
};

// Key text in QKeySequence's portable form ("Ctrl+O", "Shift+Up", "F6").
struct Accelerator {
  std::string keys;
  int id = 0;
};

// Dialog templates are the platform's plain data, shared with setup.
using platform::DialogControl;
using platform::DialogTemplate;

// nullptr when the table has no such resource.
const Menu* FindMenu(int id);
const DialogTemplate* FindDialog(int id);
// Command ids of a tool bar in order; 0 marks a separator. Empty for an unknown id.
const std::vector<int>& ToolBarButtons(int id);
const std::vector<Accelerator>& Accelerators(int id);
// Status bar panes in order: 0 is the message pane, then the indicator ids.
const std::vector<int>& StatusBarPanes();

// The string table entry, or "" when there is none.
std::string LoadString(int id);
// The string table entry, or `fallback` when there is none or it is empty.
std::string LoadString(int id, const char* fallback);
// A command's prompt: the part before "\n" goes to the status bar, the part after it is
// the tool tip. Both are empty for a command without a prompt.
std::string StatusPrompt(int id);
std::string ToolTip(int id);

// The text in `format` with "%1" replaced by `arg` (the framework's message formatting).
std::string FormatString(const std::string& format, const std::string& arg);
// The same with "%1" to "%9" replaced by args[0] to args[8]; a number without an
// argument stays as it is.
std::string FormatString(const std::string& format, const std::vector<std::string>& args);

// What the user is told about a failure: its string table text filled with its
// arguments, or its message when it names no text.
std::string StatusText(const platform::Status& status);

}  // namespace folvet::res
