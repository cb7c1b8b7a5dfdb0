// Kept apart from the interpreter so that painting lines needs no INI reading.
#include "platform/ini.h"
#include "setup/paint/paint_script.h"

namespace setup {

void PaintBackground(platform::DeviceContext& dc, const platform::Rect& area,
                     const std::string& folder, const std::string& ini_path,
                     const PaintServices& services) {
  std::vector<std::string> lines = ReadBackLines([&ini_path](const std::string& key) {
    return platform::IniReadString(ini_path, "Back", key, "", kPaintLineLimit);
  });
  PaintLines(dc, area, folder, lines, services);
}

}  // namespace setup
