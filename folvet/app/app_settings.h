// Folvet's own settings outside the output sets: where its profile lives, the main
// window's saved placement ("WindowPos"/"Value") and the resident-mode switch
// ("Loop"/"Enable"). Plain values and text forms; the Qt layer applies them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace folvet {

inline constexpr char kProfileCompany[] = "By Oskavi";
inline constexpr char kProfileApplication[] = "Folvet";
// "Software\By Oskavi\Folvet", under HKEY_CURRENT_USER.
std::string ProfileKeyPath();

inline constexpr std::uint32_t kShowCommandShow = 5;  // SW_SHOW

// The main window's placement in the fields of a Win32 WINDOWPLACEMENT.
struct WindowPlacement {
  std::uint32_t length = 44;
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 0;
  std::int32_t minX = 0, minY = 0;                        // ptMinPosition
  std::int32_t maxX = 0, maxY = 0;                        // ptMaxPosition
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // rcNormalPosition

  bool operator==(const WindowPlacement& o) const;
};

// "flags,showCmd,minX,minY,maxX,maxY,left,top,right,bottom": two unsigned and eight
// signed decimal numbers separated by single commas.
std::string FormatWindowPlacement(const WindowPlacement& placement);
// Reads the ten numbers the way a scanf of that format does; nullopt when the text is
// empty or fewer than ten numbers parse. Text after the tenth number is ignored.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);

// Read and write "WindowPos"/"Value". The caller sets showCmd to kShowCommandShow
// before saving, whatever state the window is in, so a restored window is visible.
std::optional<WindowPlacement> LoadWindowPlacement(const platform::AppProfile& profile);
bool SaveWindowPlacement(const platform::AppProfile& profile, const WindowPlacement& placement);

// The area of one screen that windows may take, in pixels.
struct ScreenArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The stored rectangle is the window's inside; its title bar stands this far above it.
inline constexpr int kTitleBarHeight = 32;
// The placement as it is, when the title bar of its rectangle lies on a screen (wide
// enough to grab); otherwise its rectangle moved onto the nearest screen, and shrunk to
// that screen when larger. A placement saved on a screen that is gone, or written by a
// run whose window was never shown, must never leave a window nobody can reach.
WindowPlacement KeepTitleBarOnScreen(const WindowPlacement& placement,
                                     const std::vector<ScreenArea>& screens);

// "Loop"/"Enable": resident mode on (a DWORD 1) or off (0, the default).
bool LoadResidentFlag(const platform::AppProfile& profile);
bool SaveResidentFlag(const platform::AppProfile& profile, bool resident);

}  // namespace folvet
