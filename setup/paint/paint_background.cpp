// Kept apart from the interpreter so that painting lines needs no INI reading.
#include "platform/ini.h"
#include "setup/paint/paint_script.h"

namespace setup {

void PaintBackground(platform::DeviceContext& dc, const platform::Rect& area,
                     const std::string& folder, const std::string& ini_path,
                     const PaintServices& services) {
  // Keys run "0", "1", "2" and so on; the first missing or empty value ends the script.
  std::vector<std::string> lines = ReadBackLines([&ini_path](const std::string& key) {
    return platform::IniReadString(ini_path, "Back", key, "", kPaintLineLimit);
  });
  if (!services.package_folder.empty()) {
    PaintLines(dc, area, folder, lines, services);
    return;
  }
  PaintServices in_package = services;
  const std::size_t slash = ini_path.rfind('/');
  // "/a/b/Setup.ini" gives "/a/b/". Keeping the slash makes "/Setup.ini" give "/" rather than an
  // empty folder, which would count as not set.
  in_package.package_folder = slash == std::string::npos ? "." : ini_path.substr(0, slash + 1);
  PaintLines(dc, area, folder, lines, in_package);
}

}  // namespace setup
