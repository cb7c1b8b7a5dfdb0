#include "folvet/app/app_settings.h"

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
      if (pos >= text.size() || text[pos] != ',') return std::nullopt;
      ++pos;
    }
    if (!ScanCInt(text, &pos, &numbers[i])) return std::nullopt;
  }
  WindowPlacement p;
  // "%u" takes a sign too and wraps a negative number around, as the C library does.
  p.flags = static_cast<std::uint32_t>(numbers[0]);
  p.showCmd = static_cast<std::uint32_t>(numbers[1]);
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

}  // namespace folvet
