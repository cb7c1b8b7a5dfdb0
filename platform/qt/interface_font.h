// The one font of the programs' windows, menus, dialogs and message boxes: a proportional
// face with Japanese glyphs, chosen through fontconfig. Only the printed sheet uses a
// font of its own (the output set's). Set once at start, on the GUI thread, before the
// first window is made.
#pragma once

#include <QFont>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A family as fontconfig describes it.
struct FontFace {
  std::string family;
  bool japanese = false;      // covers the Japanese language
  bool proportional = false;  // not monospaced or dual-width
};

// The family to use: the desktop's when it is proportional and has Japanese glyphs,
// else IPAPGothic when installed, else the first proportional Japanese family of
// `installed`, else the desktop's (or, with none, the empty string: Qt's default).
std::string ChooseInterfaceFamily(const std::optional<FontFace>& desktop,
                                  const std::vector<FontFace>& installed);

// The desktop's general font with its family chosen as above.
QFont InterfaceFont();

// Makes InterfaceFont() the application's font (QApplication must exist).
void UseInterfaceFont();

}  // namespace platform
