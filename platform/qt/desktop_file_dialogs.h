// Which file dialogs the programs show. The desktop's own, through the XDG desktop
// portal, when the session runs a portal whose file chooser can also choose folders;
// otherwise what Qt picks for the desktop (the GTK or KDE dialogs where their Qt theme is
// installed and that desktop runs), and Qt's own dialog everywhere else: headless runs,
// tests, bare X sessions. Decided once, before the QApplication is made.
#pragma once

#include <string>

namespace platform {

// What the choice depends on.
struct FileDialogFacts {
  std::string theme_asked_for;  // $QT_QPA_PLATFORMTHEME: the user's own choice wins
  bool display = false;         // a desktop to show dialogs on (not Qt's offscreen platform)
  bool portal_theme_installed = false;  // Qt's xdgdesktopportal theme plugin
  unsigned file_chooser_version = 0;    // of the session's portal, 0 when none answers
};

// The Qt platform theme to ask for: "xdgdesktopportal", or "" to leave the choice to Qt.
std::string FileDialogTheme(const FileDialogFacts& facts);

// The version of the portal's file chooser on the session bus, 0 when there is no session
// bus, no portal or no answer within `timeout_ms`. Never starts a bus of its own.
unsigned PortalFileChooserVersion(int timeout_ms);

// Gathers the facts for this process and sets $QT_QPA_PLATFORMTHEME when the portal is
// chosen. Call before the QApplication is made; a no-op without a display.
void UseDesktopFileDialogs();

}  // namespace platform
