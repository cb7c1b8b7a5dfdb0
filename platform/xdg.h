// Per-user folders by the XDG Base Directory rules, with the fallbacks they name
// when HOME or the XDG variables are missing or empty.
#pragma once

#include <string>

namespace platform {

std::string HomeFolder();     // $HOME, else the passwd entry, else "/"
std::string XdgConfigHome();  // $XDG_CONFIG_HOME if absolute, else $HOME/.config
std::string XdgDataHome();    // $XDG_DATA_HOME if absolute, else $HOME/.local/share
std::string XdgCacheHome();   // $XDG_CACHE_HOME if absolute, else $HOME/.cache
// The desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs, else $HOME/Desktop.
std::string XdgDesktopFolder();
// The documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs, else $HOME/Documents.
std::string XdgDocumentsFolder();

// Creates the folder and its parents; new folders inside the home folder get mode
// 0700 (they hold settings and data), elsewhere the umask decides. True when it is there.
bool MakePath(const std::string& folder);

}  // namespace platform
