// The painting script: Setup.ini lines that draw setup's backdrop and its painted
// ReadMe pages onto a device context. The interpreter keeps its state for one call;
// it borrows the device context, the picture loader and the path expander.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/dc.h"

namespace setup {

// Longest painting line; a longer value is cut there.
constexpr std::size_t kPaintLineLimit = 259;
// Longest text file a "text" line draws; the rest of a bigger file is left out.
constexpr std::size_t kPaintTextFileLimit = 1 << 20;

// What the interpreter needs from the rest of setup.
struct PaintServices {
  // Decodes "bitmap" and "meta" files; null makes those lines draw nothing.
  platform::PictureLoader* pictures = nullptr;
  // Turns a file name from a line into a full path, given the folder string (setup
  // passes its path-variable expansion here). Empty: a relative name is joined to
  // the folder, an absolute one is kept.
  std::function<std::string(const std::string& name, const std::string& folder)> expand_path;
  // The package's folder (where its Setup.ini is): a relative file name that is not found
  // through the path expansion is looked up here, as every other package file is, never
  // in the current folder. Empty: PaintBackground takes the folder of the Setup.ini it
  // reads; PaintLines then tries the name as written.
  std::string package_folder;
};

// Draws `count` lines in order onto `dc` within `area` (left, top, right, bottom;
// the callers' areas start at 0, 0) until the lines end or a "page" line comes.
// `folder` is the base for relative file names. Lines that fail in any way are
// skipped. The background mode is left transparent; the surface is never cleared.
// A "gradation" in rect mode shades the current rectangle and in the whole-area mode
// the area, both top to bottom; in point mode it only sets the colour. A bitmap in
// point mode leaves the current rectangle on the region it covers, as in other modes.
void PaintLines(platform::DeviceContext& dc, const platform::Rect& area, const std::string& folder,
                const std::string* lines, std::size_t count, const PaintServices& services);
void PaintLines(platform::DeviceContext& dc, const platform::Rect& area, const std::string& folder,
                const std::vector<std::string>& lines, const PaintServices& services);

// The backdrop's lines: the values of keys "0", "1", ... as `read_value` gives them,
// up to the first missing or empty one, each cut to kPaintLineLimit bytes.
std::vector<std::string> ReadBackLines(
    const std::function<std::string(const std::string& key)>& read_value);

// Paints the backdrop described by section [Back] of the Setup.ini at `ini_path`.
void PaintBackground(platform::DeviceContext& dc, const platform::Rect& area,
                     const std::string& folder, const std::string& ini_path,
                     const PaintServices& services);

}  // namespace setup
