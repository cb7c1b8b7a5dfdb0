// The installer's shortcuts as freedesktop desktop entries: the properties a shortcut
// carries, their rendering into a "<Name>.desktop" file (Exec quoted by the Desktop Entry
// rules) and the reverse reading that opening a shortcut needs. Pure text and file work.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "setup/step_context.h"

namespace setup {

struct Shortcut {
  std::string name;       // Name= (the file name without ".desktop")
  std::string target;     // program, document or folder the shortcut starts or opens
  std::string arguments;  // as written in Setup.ini: a command-line fragment
  std::string working_folder;
  std::string icon;  // icon file; empty: none
  int icon_index = 0;
  int show_command = kShowNormal;
  std::optional<std::uint16_t> hot_key;  // modifier byte high, key code low
  bool pass_files = false;  // files dropped on or sent to the shortcut become arguments
  std::string comment;      // Comment=; empty: none
  std::string categories;   // Categories= (menu categories, ";"-ended); empty: none
};

// The show command for a Setup.ini Show value: 0 normal, 1 maximised, 2 minimised and
// not activated; other values start the program normally.
int ShowCommandFromShowValue(int show_value);

// The hot-key word from a Short value: "\<decimal>" is the word itself, otherwise the
// first character's code; Ctrl+Alt (6) is always or-ed into the modifier byte.
std::optional<std::uint16_t> HotKeyFromShort(const std::string& short_value);

// Splits a command-line fragment into arguments the way a started program's run-time
// library would: blanks separate, double quotes group, backslashes escape quotes.
std::vector<std::string> SplitCommandLine(const std::string& text);

// The escapes of a desktop entry's string values ("\\", "\n", "\t", "\r"): applied after
// Exec quoting, undone before parsing.
std::string EscapeStringValue(const std::string& text);

// One argument quoted for an Exec key (before the string-value escapes).
std::string QuoteExecArgument(const std::string& argument);

// The command the entry runs: the target with its arguments, "xdg-open" in front of a
// document or folder, and "env WINDOW_SHOW_COMMAND=n" in front of a program that is not
// started normally.
std::vector<std::string> ShortcutCommand(const Shortcut& shortcut);

// The complete text of the desktop entry file.
std::string RenderDesktopEntry(const Shortcut& shortcut);

// Writes the entry to `path` (replacing a file there); `executable` adds the execute
// bits, which file managers want before they trust an entry on the desktop.
platform::Status WriteDesktopEntry(const std::string& path, const Shortcut& shortcut,
                                   bool executable);

// The keys of the [Desktop Entry] group of a file, with the string escapes undone.
std::optional<std::map<std::string, std::string>> ReadDesktopEntry(const std::string& path);

// The argument vector of an Exec value (already unescaped as a string value):
// quoting and "%%" undone, field codes dropped.
std::vector<std::string> ParseExec(const std::string& exec);

}  // namespace setup
