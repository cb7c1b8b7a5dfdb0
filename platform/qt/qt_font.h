// Turns the programs' LogFont into a QFont for a given mapping, with the face names
// of the original system replaced by the installed Japanese fonts.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "platform/dc.h"
#include "platform/logfont.h"

namespace platform {

// The installed family for a stored face name: "ＭＳ ゴシック" and "MS Gothic" become
// IPAGothic, "ＭＳ Ｐゴシック" IPAPGothic, "ＭＳ 明朝" IPAMincho, "ＭＳ Ｐ明朝" IPAPMincho
// (ASCII spellings and case do not matter). Other names are kept; an empty name gives
// IPAGothic for a fixed-pitch or modern font and IPAPGothic otherwise.
QString SubstituteFaceName(const std::string& face, std::uint8_t pitch_and_family = 0);

// Sizes that reach beyond this many device pixels are drawn at this size.
constexpr int kMaxFontPixels = 8192;

// A QFont whose size is in device pixels for `mapping`: lfHeight < 0 is the character
// height, > 0 the cell height (ascent + descent), 0 a 12-point default. A non-zero
// lfWidth stretches the average character width to it.
QFont MakeQFont(const LogFont& font, const Mapping& mapping);

}  // namespace platform
