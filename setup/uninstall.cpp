#include "setup/uninstall.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/files.h"
#include "platform/strings.h"
#include "setup/copy_files.h"
#include "setup/messages.h"
#include "setup/reboot.h"
#include "setup/reg_entries.h"

namespace setup {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kSetupProgramName[] = "setup";

namespace {

using platform::RegRoot;

// One registry key name: an empty name or a separator would reach another key
// (the store ignores doubled separators), so such Setup.ini values are not used.
bool IsKeyName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

using platform::Lower;

// Paths the uninstall acts on must be absolute: a relative one (no install folder
// recorded) would resolve against whatever folder setup happens to run in.
bool IsAbsolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

std::string FolderPartOf(const std::string& pattern) {
  std::size_t slash = pattern.rfind('/');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

// Files (not folders) that the [Del] patterns match now.
std::vector<std::string> DelPatternMatches(StepContext& context) {
  std::vector<std::string> paths;
  const std::string base = context.InstallFolder();
  for (const std::string& entry : context.ini.NumberedList("Del", 0)) {
    const std::string pattern = ExpandPathPrefix(context.paths(), entry, base, false);
    if (!IsAbsolute(pattern)) continue;
    const std::string folder = FolderPartOf(pattern);
    for (const auto& match : platform::FindFiles(pattern)) {
      if (!match.is_directory) paths.push_back(folder + match.name);
    }
  }
  return paths;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The logged files, without the running setup program (the self-removal's to delete).
std::vector<std::string> CopiedFilesNewestFirst(const StepContext& context) {
  std::vector<std::string> paths;
  for (const auto& entry : context.ini.CountedList("CopiedFile")) {
    const std::string path = ToSlashes(entry.value);
    if (IsAbsolute(path) && !SameFile(path, context.program_path)) paths.push_back(path);
  }
  std::reverse(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> DirRemoveFolders(StepContext& context) {
  std::vector<std::string> paths;
  const std::string base = context.InstallFolder();
  for (const std::string& entry : context.ini.NumberedList("DirRemove", 1)) {
    const std::string path = ExpandPathPrefix(context.paths(), entry, base, false);
    if (IsAbsolute(path)) paths.push_back(path);
  }
  return paths;
}

// [MakedDirectory] entries from the deepest (last) down to 1; entry 0 is the install
// folder, which still holds the setup program.
std::vector<std::string> MadeFoldersDeepestFirst(const SetupIni& ini) {
  std::vector<std::string> paths;
  for (const auto& entry : ini.CountedList("MakedDirectory")) {
    const std::string path = ToSlashes(entry.value);
    if (entry.index >= 1 && IsAbsolute(path)) paths.push_back(path);
  }
  std::reverse(paths.begin(), paths.end());
  return paths;
}

std::string InstallFolderEntry(const SetupIni& ini) {
  for (const auto& entry : ini.CountedList("MakedDirectory")) {
    if (entry.index == 0) return ToSlashes(entry.value);
  }
  return std::string();
}

// True when the folder holds something besides hidden entries, the setup program and
// Setup.ini: what the self-removal after the uninstall would leave behind.
bool HoldsUserEntries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    const std::string lower = Lower(name);
    if (lower == kSetupProgramName || lower == "setup.exe" || lower == "setup.ini") continue;
    found = true;
    break;
  }
  closedir(dir);
  return found;
}

void DeleteProductTree(platform::Registry& registry, RegRoot root, const std::string& parent,
                       const std::string& product, const std::string& company) {
  if (registry.KeyExists(root, parent)) DeleteRegTree(registry, root, parent, product);
  if (registry.KeyExists(root, "SOFTWARE")) {
    DeleteRegKeyIfEmpty(registry, root, "SOFTWARE", company);
  }
}

}  // namespace

void RegisterUninstall(StepContext& context) {
  platform::Registry& registry = context.registry;
  if (registry.CreateKey(RegRoot::kLocalMachine, kUninstallKey) != platform::RegStatus::kOk) {
    return;
  }
  const std::string name = context.ini.GetString("Root", "Name");
  if (!IsKeyName(name)) return;
  const std::string key = platform::JoinRegPath(kUninstallKey, name);
  if (registry.CreateKey(RegRoot::kLocalMachine, key) != platform::RegStatus::kOk) return;
  const std::string display = context.ini.GetString("Setup", "Name");
  if (!display.empty()) {
    registry.SetValue(RegRoot::kLocalMachine, key,
                      platform::RegValue::String("DisplayName", display));
  }
  const std::string folder = context.InstallFolder();
  if (!folder.empty()) {
    std::string command = "\"" + JoinPath(folder, kSetupProgramName) + "\"";
    if (context.ini.GetInt("Del", "Auto", 0) != 0) command += " uninstall";
    registry.SetValue(RegRoot::kLocalMachine, key,
                      platform::RegValue::String("UninstallString", command));
  }
  registry.Flush(RegRoot::kLocalMachine);
}

void UnregisterProgram(StepContext& context) {
  platform::Registry& registry = context.registry;
  const std::string name = context.ini.GetString("Root", "Name");
  if (!IsKeyName(name)) return;
  if (registry.KeyExists(RegRoot::kLocalMachine, kUninstallKey)) {
    DeleteRegTree(registry, RegRoot::kLocalMachine, kUninstallKey, name);
  }

  const std::string company = context.ini.GetString("Registry", "Company");
  if (!IsKeyName(company)) return;
  const std::string product_name = context.ini.GetString("Registry", "Name");
  std::string parent = "SOFTWARE";
  std::string product = company;
  if (!product_name.empty()) {
    if (!IsKeyName(product_name)) return;
    parent = platform::JoinRegPath("SOFTWARE", company);
    product = product_name;
  }
  DeleteProductTree(registry, RegRoot::kCurrentUser, parent, product, company);
  DeleteProductTree(registry, RegRoot::kLocalMachine, parent, product, company);
}

platform::Status DeleteToRecycleBin(const std::string& path) {
  return platform::MoveToTrash(path);
}

void DeleteInstalledFiles(StepContext& context) {
  const bool force = context.ini.GetInt("Del", "Force", 0) != 0;
  auto trash = [force](const std::string& path) {
    if (force) platform::SetAttributesNormal(path);
    return DeleteToRecycleBin(path).ok();
  };
  for (const std::string& path : DelPatternMatches(context)) trash(path);
  for (const std::string& path : CopiedFilesNewestFirst(context)) {
    if (!platform::FileExists(path) || platform::DirectoryExists(path)) continue;
    // Where there is no trash (tmpfs, many network mounts) the files setup itself put
    // there are deleted rather than kept.
    if (!trash(path)) ::unlink(path.c_str());
  }
  for (const std::string& folder : DirRemoveFolders(context)) rmdir(folder.c_str());
  for (const std::string& folder : MadeFoldersDeepestFirst(context.ini)) rmdir(folder.c_str());
  for (const std::string& folder : CreatedFixedFolders(context.ini)) rmdir(folder.c_str());
}

bool LoggedFilesLeft(StepContext& context) {
  for (const std::string& path : CopiedFilesNewestFirst(context)) {
    if (platform::FileExists(path) && !platform::DirectoryExists(path)) return true;
  }
  return false;
}

std::size_t ListLeftovers(StepContext& context, std::string* text) {
  std::vector<std::string> items = DelPatternMatches(context);
  for (const std::string& path : CopiedFilesNewestFirst(context)) {
    if (platform::FileExists(path)) items.push_back(path);
  }
  for (const std::string& folder : DirRemoveFolders(context)) {
    if (platform::FileExists(folder)) items.push_back(folder);
  }
  for (const std::string& folder : MadeFoldersDeepestFirst(context.ini)) {
    if (platform::FileExists(folder)) items.push_back(folder);
  }
  const std::string install_folder = InstallFolderEntry(context.ini);
  if (IsAbsolute(install_folder) && HoldsUserEntries(install_folder)) {
    items.push_back(install_folder);
  }

  const bool reboot = context.ini.GetInt("Del", "Reboot", 0) != 0;
  std::size_t size = 0;
  for (const std::string& item : items) {
    size += item.size() + 1;
    if (text != nullptr) {
      if (reboot) {
        ScheduleRebootMove(PendingMoveFiles::FromEnvironment(), context.program_path, item,
                           std::nullopt);
      }
      *text += item + "\n";
    }
  }
  if (size != 0 && reboot) context.flags.reboot_to_delete = true;
  return size;
}

bool ShowLeftoverMessage(StepContext& context, bool always) {
  const std::size_t size = ListLeftovers(context, nullptr);
  if (size == 0) return false;
  if (!always && context.ini.GetInt("Del", "ShowError", 0) == 0 &&
      !context.flags.reboot_to_delete) {
    return false;
  }
  std::string text;
  if (context.flags.reboot_to_delete) {
    const PendingMoveFiles files = PendingMoveFiles::FromEnvironment();
    ScheduleRebootMove(files, context.program_path, context.program_path, std::nullopt);
    ScheduleRebootMove(files, context.program_path, context.ini.path(), std::nullopt);
    text = Text(Msg::kLeftoverHeadAfterReboot);
  } else {
    text = Text(Msg::kLeftoverHeadNotDeleted);
  }
  ListLeftovers(context, &text);
  context.messages.Show(text, Text(Msg::kLeftoverCaption), Icon::kWarning);
  context.dialog.RepaintHost();
  return true;
}

}  // namespace setup
