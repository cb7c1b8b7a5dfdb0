/*
 * Turns the main window's placement and the resident switch into profile entries and back, and
 * pulls a placement onto a screen when its title bar can't be reached. Saving runs through
 * FormatWindowPlacement and loading through ParseWindowPlacement, so the two must agree on the
 * order of the numbers. Loading does not check the screens: KeepTitleBarOnScreen is a separate
 * step for the caller. Nothing is kept here between calls.
 */
#include "folvet/app/app_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "folvet/outputset/number_text.h"

namespace folvet {

std::string ProfileKeyPath() {
  return std::string("Software\\") + kProfileCompany + "\\" + kProfileApplication;
}

bool WindowPlacement::operator==(const WindowPlacement& o) const {
  return length == o.length && flags == o.flags && showCmd == o.showCmd && minX == o.minX &&
         minY == o.minY && maxX == o.maxX && maxY == o.maxY && left == o.left && top == o.top &&
         right == o.right && bottom == o.bottom;
}

// length is not written, so a parsed placement has the default 44; one saved with another length
// does not compare equal after loading.
std::string FormatWindowPlacement(const WindowPlacement& p) {
  std::string text = std::to_string(p.flags) + "," + std::to_string(p.showCmd);
  for (std::int32_t n : {p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom}) {
    text += "," + std::to_string(n);
  }
  return text;
}

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  std::int64_t numbers[10];
  std::size_t pos = 0;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) {
      // The comma must stand exactly where the previous scan stopped; anything else there rejects
      // the whole text.
      if (pos >= text.size() || text[pos] != ',') return std::nullopt;
      ++pos;
    }
    if (!ScanCInt(text, &pos, &numbers[i])) return std::nullopt;
  }
  WindowPlacement p;
  // "%u" takes a sign too and wraps a negative number around, as the C library does.
  p.flags = static_cast<std::uint32_t>(numbers[0]);
  p.showCmd = static_cast<std::uint32_t>(numbers[1]);
  // Same order as in FormatWindowPlacement; minX takes numbers[2] because the first two are flags
  // and showCmd.
  std::int32_t* const fields[] = {&p.minX, &p.minY, &p.maxX,  &p.maxY,
                                  &p.left, &p.top,  &p.right, &p.bottom};
  for (int i = 0; i < 8; ++i) *fields[i] = ClampToInt(numbers[i + 2]);
  return p;
}

std::optional<WindowPlacement> LoadWindowPlacement(const platform::AppProfile& profile) {
  return ParseWindowPlacement(profile.GetString("WindowPos", "Value", ""));
}

bool SaveWindowPlacement(const platform::AppProfile& profile, const WindowPlacement& placement) {
  return profile.WriteString("WindowPos", "Value", FormatWindowPlacement(placement));
}

bool LoadResidentFlag(const platform::AppProfile& profile) {
  return profile.GetInt("Loop", "Enable", 0) != 0;
}

bool SaveResidentFlag(const platform::AppProfile& profile, bool resident) {
  return profile.WriteInt("Loop", "Enable", resident ? 1 : 0);
}

namespace {
// Narrower than this, a visible piece of title bar is no grip for the mouse.
constexpr int kGripWidth = 64;

// The bar reaches from top - 32 to top, and its upper edge may not lie above the screen. On a
// screen 1920 wide, a window from 1880 to 2680 shows only 40 pixels, fewer than 64, and fails; a
// window narrower than 64 must show its full width.
bool TitleBarOn(const WindowPlacement& p, const ScreenArea& s) {
  const int overlap = std::min(p.right, s.right) - std::max(p.left, s.left);
  return p.top - kTitleBarHeight >= s.top && p.top <= s.bottom &&
         overlap >= std::min(kGripWidth, std::max(p.right - p.left, 1));
}

// Squared distance from the middle of the title bar to the screen (0 inside it).
std::int64_t DistanceTo(const WindowPlacement& p, const ScreenArea& s) {
  const std::int64_t x = (std::int64_t{p.left} + p.right) / 2;
  const std::int64_t y = std::int64_t{p.top} - kTitleBarHeight / 2;
  const std::int64_t dx = x < s.left ? s.left - x : x > s.right ? x - s.right : 0;
  const std::int64_t dy = y < s.top ? s.top - y : y > s.bottom ? y - s.bottom : 0;
  return dx * dx + dy * dy;
}
}  // namespace

WindowPlacement KeepTitleBarOnScreen(const WindowPlacement& placement,
                                     const std::vector<ScreenArea>& screens) {
  if (screens.empty()) return placement;
  for (const ScreenArea& s : screens)
    if (TitleBarOn(placement, s)) return placement;
  // front() needs the check for an empty list above; of equally near screens the first stays.
  const ScreenArea* nearest = &screens.front();
  for (const ScreenArea& s : screens)
    if (DistanceTo(placement, s) < DistanceTo(placement, *nearest)) nearest = &s;
  const ScreenArea& s = *nearest;
  WindowPlacement moved = placement;
  const std::int64_t width = std::min<std::int64_t>(
      std::max<std::int64_t>(std::int64_t{placement.right} - placement.left, 1), s.right - s.left);
  // Room for the title bar is taken off, and an inverted rectangle still gets a height of 1.
  const std::int64_t height = std::min<std::int64_t>(
      std::max<std::int64_t>(std::int64_t{placement.bottom} - placement.top, 1),
      std::max(s.bottom - s.top - kTitleBarHeight, 1));
  // On a screen 0,0,1920,1080 the rectangle 2000,100,2800,700 keeps its size of 800 by 600; left
  // is clamped to 1920 - 800 = 1120 and top stays 100.
  const std::int64_t left = std::clamp<std::int64_t>(
      placement.left, s.left, std::max<std::int64_t>(s.left, s.right - width));
  const std::int64_t top = std::clamp<std::int64_t>(
      placement.top, std::int64_t{s.top} + kTitleBarHeight,
      std::max<std::int64_t>(std::int64_t{s.top} + kTitleBarHeight, s.bottom - height));
  moved.left = static_cast<std::int32_t>(left);
  moved.top = static_cast<std::int32_t>(top);
  moved.right = static_cast<std::int32_t>(left + width);
  moved.bottom = static_cast<std::int32_t>(top + height);
  return moved;
}

}  // namespace folvet
