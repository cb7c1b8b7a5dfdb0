// What a LogFont asks of a font engine on a device of a given mapping: the installed
// family that stands for its face name, its size in device pixels, weight, slant,
// stretch and decorations. The rules are the same for every engine (the painter's on the
// screen and printer, the PDF writer's own), which measure the font through a callback
// while the size is worked out. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dc.h"
#include "platform/logfont.h"

namespace platform {

// The installed family for a stored face name: "ＭＳ ゴシック" and "MS Gothic" become
// IPAGothic, "ＭＳ Ｐゴシック" IPAPGothic, "ＭＳ 明朝" IPAMincho, "ＭＳ Ｐ明朝" IPAPMincho
// (ASCII spellings and case do not matter). Other names are kept (without surrounding
// blanks); an empty name gives IPAGothic for a fixed-pitch or modern font and
// IPAPGothic otherwise.
std::string InstalledFamily(const std::string& face, std::uint8_t pitch_and_family = 0);

// Sizes that reach beyond this many device pixels are drawn at this size.
constexpr int kMaxFontPixels = 8192;

struct FontRequest {
  std::string family;
  int pixel_size = 1;  // the em in device pixels
  int weight = 0;      // 1..1000 (400 normal, 700 bold); 0: the engine's default
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  int stretch = 0;  // percent of the normal width; 0: not stretched
  bool operator==(const FontRequest& o) const {
    return family == o.family && pixel_size == o.pixel_size && weight == o.weight &&
           italic == o.italic && underline == o.underline && strike_out == o.strike_out &&
           stretch == o.stretch;
  }
  bool operator!=(const FontRequest& o) const { return !(*this == o); }
};

// An engine's measurements of a requested font, in device pixels.
struct RequestMetrics {
  double height = 0;  // ascent + descent
  double average_char_width = 0;
};
using MeasureFont = std::function<RequestMetrics(const FontRequest&)>;

// The font `font` asks for on a device of `mapping`: lfHeight < 0 is the character
// height, > 0 the cell height (ascent + descent, which `measure` gives for the font at
// the character height), 0 a 12-point default. A non-zero lfWidth stretches the
// average character width (as `measure` gives it) to that width.
FontRequest MakeFontRequest(const LogFont& font, const Mapping& mapping,
                            const MeasureFont& measure);

}  // namespace platform
