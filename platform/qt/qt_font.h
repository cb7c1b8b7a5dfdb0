// Turns the programs' LogFont into a QFont for a given mapping, with the face names
// of the original system replaced by the installed Japanese fonts (the rules are those
// of platform/font_request.h, measured with Qt's fonts).
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "platform/dc.h"
#include "platform/font_request.h"
#include "platform/logfont.h"

namespace platform {

// InstalledFamily as a QString.
QString SubstituteFaceName(const std::string& face, std::uint8_t pitch_and_family = 0);

// The QFont of a request (size in device pixels).
QFont QFontOf(const FontRequest& request);

// A QFont whose size is in device pixels for `mapping`: lfHeight < 0 is the character
// height, > 0 the cell height (ascent + descent), 0 a 12-point default. A non-zero
// lfWidth stretches the average character width to it.
QFont MakeQFont(const LogFont& font, const Mapping& mapping);

}  // namespace platform
