/*
 * Works out the user's folders from the environment, the passwd entry and user-dirs.dirs, and
 * creates folder paths on request. The base folders come from absolute XDG variables or are joined
 * to HomeFolder; the desktop and documents folders are looked up in a file below XdgConfigHome
 * first. Nothing is cached, so each call sees the current environment and file.
 */
#include "platform/xdg.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace platform {

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The XDG rules ignore relative paths: they would depend on the working folder.
std::string XdgBase(const char* variable, const char* fallback) {
  std::string value = EnvOrEmpty(variable);
  if (!value.empty() && value.front() == '/') return value;
  return Join(HomeFolder(), fallback);
}

// Reads one entry of user-dirs.dirs. The file is written by xdg-user-dirs-update in a
// restricted shell form: NAME="$HOME/relative" or NAME="/absolute", with backslash
// escapes. Anything else is treated as unset.
std::string UserDir(const std::string& name) {
  std::ifstream in(Join(XdgConfigHome(), "user-dirs.dirs"));
  if (!in) return std::string();
  std::string line;
  while (std::getline(in, line)) {
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line[pos] == '#') continue;
    if (line.compare(pos, name.size(), name) != 0) continue;
    pos += name.size();
    // The comparison above matches only a prefix, so the '=' must follow at once; a longer name
    // that merely starts with this one is skipped.
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    if (pos >= line.size() || line[pos] != '"') continue;
    ++pos;
    std::string raw;
    bool closed = false;
    for (; pos < line.size(); ++pos) {
      char c = line[pos];
      // The escaped character is taken as it is, so \" does not end the value.
      if (c == '\\' && pos + 1 < line.size()) {
        raw.push_back(line[++pos]);
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        raw.push_back(c);
      }
    }
    if (!closed) continue;
    static const std::string kHome = "$HOME";
    // $HOME counts only as a whole path component: "$HOME/Desk" expands, while "$HOMEX/Desk" does
    // not and is dropped as relative.
    if (raw.compare(0, kHome.size(), kHome) == 0 &&
        (raw.size() == kHome.size() || raw[kHome.size()] == '/')) {
      std::string rest = raw.substr(kHome.size());
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      return rest.empty() ? HomeFolder() : Join(HomeFolder(), rest);
    }
    if (!raw.empty() && raw.front() == '/') return raw;
  }
  // Empty tells the callers to use their default below the home folder.
  return std::string();
}

bool IsInside(const std::string& path, const std::string& folder) {
  if (folder.empty() || folder == "/") return false;
  // The closing slash keeps /home/ann2 from counting as inside /home/ann; the folder itself is not
  // inside either.
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string HomeFolder() {
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* result = nullptr;
  // A missing entry also returns 0, with a null result, so both are tested. The entry's strings
  // live in the buffer, which must outlast the copy made by the return.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] != '\0') {
    return result->pw_dir;
  }
  return "/";
}

std::string XdgConfigHome() {
  return XdgBase("XDG_CONFIG_HOME", ".config");
}
std::string XdgDataHome() {
  return XdgBase("XDG_DATA_HOME", ".local/share");
}
std::string XdgCacheHome() {
  return XdgBase("XDG_CACHE_HOME", ".cache");
}

std::string XdgDesktopFolder() {
  std::string folder = UserDir("XDG_DESKTOP_DIR");
  return folder.empty() ? Join(HomeFolder(), "Desktop") : folder;
}

std::string XdgDocumentsFolder() {
  std::string folder = UserDir("XDG_DOCUMENTS_DIR");
  return folder.empty() ? Join(HomeFolder(), "Documents") : folder;
}

// Folders we create inside the home folder hold the user's settings and data, which
// the XDG rules want private (0700); elsewhere the umask decides.
bool MakePath(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Decided once from the full path, so every parent created on the way gets the same mode.
  const bool private_mode = IsInside(folder, HomeFolder());
  std::size_t pos = 0;
  while (true) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" is tried as "/a", then as "/a/b".
    pos = folder.find('/', pos + 1);
    std::string part = folder.substr(0, pos);
    if (!part.empty() && part.back() != '/' && stat(part.c_str(), &st) != 0) {
      // EEXIST is no failure, since another process may create the folder between stat and mkdir.
      if (mkdir(part.c_str(), private_mode ? 0700 : 0777) != 0 && errno != EEXIST) return false;
    }
    if (pos == std::string::npos) break;
  }
  // Settles the result, as EEXIST may also have meant a plain file at that path.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
