// The printer-settings block an output set carries ("DevMode"): a binary block of our
// own that starts with its own size and the size of its driver-extra tail, so it can be
// checked from its own bytes before use. The tail holds CUPS options as "name=value\0".
//
// Layout (little-endian):
//   0  u16 dmSize (kDevModeBaseSize for blocks we build; larger sizes are accepted)
//   2  u16 dmDriverExtra (length of the option tail that follows dmSize bytes)
//   4  "FVDM" signature
//   8  printer name, 32 bytes UTF-8, NUL padded (at most 31 bytes kept)
//  40  i16 paper size id, i16 paper width, i16 paper length (0.1 mm),
//      i16 orientation, copies, duplex, colour, x resolution, y resolution (dpi)
//  58  media name, 32 bytes UTF-8, NUL padded (CUPS "media", at most 31 bytes kept)
//  90  reserved, zero, up to kDevModeBaseSize
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folvet {

constexpr std::size_t kDevModeBaseSize = 148;
// A block can never be longer than its two 16-bit sizes allow.
constexpr std::size_t kDevModeMaxSize = 0xFFFF + 0xFFFF;

enum DevModeOrientation : std::int16_t { kPortrait = 1, kLandscape = 2 };
enum DevModeDuplex : std::int16_t { kSimplex = 1, kDuplexLongEdge = 2, kDuplexShortEdge = 3 };
enum DevModeColor : std::int16_t { kMonochrome = 1, kColor = 2 };
// A few paper ids with their usual numbers; 0 means "given by width and length".
enum DevModePaper : std::int16_t { kPaperCustom = 0, kPaperLetter = 1, kPaperA3 = 8, kPaperA4 = 9 };

struct DevModeFields {
  std::string printer_name;
  std::int16_t paper_size = kPaperA4;
  std::int16_t paper_width = 2100;   // 0.1 mm
  std::int16_t paper_length = 2970;  // 0.1 mm
  std::int16_t orientation = kPortrait;
  std::int16_t copies = 1;
  std::int16_t duplex = kSimplex;
  std::int16_t color = kMonochrome;
  std::int16_t resolution_x = 0;  // dpi; 0: the printer's default
  std::int16_t resolution_y = 0;
  std::string media;
  // CUPS options, in order. Names are non-empty and hold no '='; neither part holds NUL.
  std::vector<std::pair<std::string, std::string>> options;

  bool operator==(const DevModeFields& o) const;
};

// Builds a block of kDevModeBaseSize bytes plus the option tail. Options that break the
// naming rule above are left out, and so are options past the tail's 65535-byte limit.
std::string BuildDevMode(const DevModeFields& fields);

// The block's own length, dmSize + dmDriverExtra, when the block is usable: it is long
// enough for the header, carries the signature, dmSize is at least kDevModeBaseSize and
// both sizes together fit inside `block`. Otherwise nullopt.
std::optional<std::size_t> DevModeLength(std::string_view block);

// The fields of a usable block (see DevModeLength); nullopt for anything else. Only the
// block's own bytes are read; a malformed option entry (no '=') is skipped.
std::optional<DevModeFields> ParseDevMode(std::string_view block);

// Upper-case hex, two digits a byte.
std::string BytesToHex(std::string_view bytes);
// `size` bytes from hex text: missing digits read as '0', characters that are not hex
// digits read as 0 nibbles, text past 2 * size is ignored.
std::string HexToBytes(std::string_view hex, std::size_t size);

// Characters of hex text stored in one registry value.
constexpr std::size_t kDevModePieceChars = 80;
// "DevMode" for piece 0, then "DevMode1", "DevMode2", ...
std::string DevModePieceName(std::size_t index);
// Cuts hex text into pieces of kDevModePieceChars (the last one shorter).
std::vector<std::string> SplitHexPieces(std::string_view hex);

}  // namespace folvet
