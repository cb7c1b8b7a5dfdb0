#include "setup/shortcuts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/xdg.h"
#include "setup/desktop_assoc.h"
#include "setup/desktop_entry.h"
#include "setup/messages.h"
#include "setup/uninstall.h"

namespace setup {

const char kShortcutExtension[] = ".desktop";

namespace {

constexpr int kMenuFolderAttempts = 7;
constexpr int kMenuFolderRetryMs = 500;

// A shortcut name as folder parts and the file name. Names come from Setup.ini, so a
// part that is empty, "." or ".." is refused: a shortcut never lands outside its folder.
struct ShortcutName {
  bool in_programs = false;          // [MenuN] name with a leading separator
  std::vector<std::string> folders;  // subfolders, outermost first
  std::string file;                  // last part, without the extension
};

std::optional<ShortcutName> ParseShortcutName(const std::string& written,
                                              bool allow_programs_prefix) {
  std::string name = ToSlashes(written);
  ShortcutName result;
  if (allow_programs_prefix && !name.empty() && name[0] == '/') {
    result.in_programs = true;
    name.erase(0, 1);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = name.find('/', start);
    parts.push_back(name.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const auto& part : parts) {
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  }
  result.file = parts.back();
  parts.pop_back();
  result.folders = parts;
  return result;
}

std::string FolderOf(const std::string& base, const ShortcutName& name, std::size_t depth) {
  std::string folder = base;
  for (std::size_t i = 0; i < depth && i < name.folders.size(); ++i) {
    folder = JoinPath(folder, name.folders[i]);
  }
  return folder;
}

std::string LinkPath(const std::string& base, const ShortcutName& name) {
  return JoinPath(FolderOf(base, name, name.folders.size()), name.file) + kShortcutExtension;
}

bool MakeOneFolder(const std::string& folder) {
  return mkdir(folder.c_str(), 0755) == 0 || platform::DirectoryExists(folder);
}

void MakeSubfolders(const std::string& base, const ShortcutName& name) {
  for (std::size_t depth = 1; depth <= name.folders.size(); ++depth) {
    MakeOneFolder(FolderOf(base, name, depth));
  }
}

// Only empty folders go; the deepest first.
void RemoveSubfolders(const std::string& base, const ShortcutName& name) {
  for (std::size_t depth = name.folders.size(); depth >= 1; --depth) {
    rmdir(FolderOf(base, name, depth).c_str());
  }
}

void DeleteLink(const std::string& path) {
  platform::SetAttributesNormal(path);
  unlink(path.c_str());
}

// Where a package names no menu category.
constexpr char kDefaultCategories[] = "Utility;";

// The properties of the shortcut that section `section` describes. nullopt when it has no
// target: such an entry could not start anything.
std::optional<Shortcut> ReadShortcut(StepContext& context, const SetupIni& ini,
                                     const std::string& section, const std::string& title,
                                     bool with_hot_key) {
  const std::string base = context.InstallFolder();
  const std::string path = ini.GetString(section, "Path");
  if (path.empty()) return std::nullopt;
  Shortcut shortcut;
  shortcut.name = title;
  shortcut.target = ExpandPathPrefix(context.paths(), path, base, true);
  shortcut.arguments = ini.GetString(section, "Arg");
  shortcut.show_command = ShowCommandFromShowValue(ini.GetInt(section, "Show", 0));
  const std::string icon = ini.GetString(section, "Icon");
  if (!icon.empty()) {
    shortcut.icon = ExpandPathPrefix(context.paths(), icon, base, true);
    shortcut.icon_index = ini.GetInt(section, "IconNo", 0);
  }
  const std::string work = ini.GetString(section, "Work");
  if (work.empty()) {
    shortcut.working_folder = base;
  } else if (work[0] == '!') {
    shortcut.working_folder = ToSlashes(work.substr(1));
  } else {
    shortcut.working_folder = JoinPath(base, ToSlashes(work));
  }
  if (with_hot_key) shortcut.hot_key = HotKeyFromShort(ini.GetString(section, "Short"));
  // Menus file an entry under its categories ("Other" without any) and show the comment
  // as its tooltip: the section's own keys, else [Setup]'s, else a plain default.
  shortcut.comment = ini.GetString(section, "Comment", ini.GetString("Setup", "Comment"));
  if (shortcut.comment.empty()) {
    const std::string product = ini.GetString("Setup", "Name");
    const std::size_t slash = shortcut.target.rfind('/');
    const std::string file =
        slash == std::string::npos ? shortcut.target : shortcut.target.substr(slash + 1);
    shortcut.comment = !product.empty() && product != title ? product : title + " (" + file + ")";
  }
  shortcut.categories = ini.GetString(section, "Categories",
                                      ini.GetString("Setup", "Categories", kDefaultCategories));
  return shortcut;
}

// One pass over [<prefix>0], [<prefix>1], ... up to the first absent Name.
template <typename Visit>
void ForEachNamedSection(const SetupIni& ini, const std::string& prefix, Visit visit) {
  for (int n = 0;; ++n) {
    const std::string section = prefix + std::to_string(n);
    const std::string name = ini.GetString(section, "Name");
    if (name.empty()) break;
    visit(section, name);
  }
}

std::string MenuLinkBase(const MenuFolder& folders, const ShortcutName& name) {
  return name.in_programs ? folders.programs : folders.menu;
}

}  // namespace

MenuFolder GetMenuFolder(StepContext& context, const SetupIni& ini) {
  MenuFolder result;
  result.programs = ShellFolder(context.registry, context.folders, "Programs");
  const std::string named = ini.GetString("Menu", "Named");
  if (!named.empty()) {
    result.menu = ToSlashes(named);
    return result;
  }
  if (result.programs.empty()) return result;
  const std::string name = ini.GetString("Menu", "Name");
  result.menu = name.empty() ? result.programs : JoinPath(result.programs, ToSlashes(name));
  return result;
}

void MakeMenuShortcuts(StepContext& context, const SetupIni& ini, bool create) {
  const MenuFolder folders = GetMenuFolder(context, ini);
  if (folders.menu.empty()) return;

  if (!create) {
    ForEachNamedSection(ini, "Menu", [&](const std::string&, const std::string& written) {
      auto name = ParseShortcutName(written, true);
      if (!name) return;
      DeleteLink(LinkPath(MenuLinkBase(folders, *name), *name));
      if (!name->in_programs) RemoveSubfolders(folders.menu, *name);
    });
    rmdir(folders.menu.c_str());
    ini.MarkOptionRemoved("Menu");
    RefreshDesktopDatabase(context.env, folders.programs);
    return;
  }

  // A fresh home may not have its Programs folder yet; the menu folder itself is made one
  // level only, so a menu name below a missing folder still fails visibly.
  if (!folders.programs.empty()) platform::MakePath(folders.programs);
  bool made = false;
  for (int attempt = 0; attempt < kMenuFolderAttempts; ++attempt) {
    if (MakeOneFolder(folders.menu)) {
      made = true;
      break;
    }
    if (attempt + 1 < kMenuFolderAttempts) context.env.Sleep(kMenuFolderRetryMs);
  }
  if (!made) {
    context.messages.Show(folders.menu, Text(Msg::kMenuFailedCaption), Icon::kWarning);
    return;
  }
  ini.MarkOptionCreated("Menu");

  ForEachNamedSection(ini, "Menu", [&](const std::string& section, const std::string& written) {
    auto name = ParseShortcutName(written, true);
    if (!name) return;
    auto shortcut = ReadShortcut(context, ini, section, name->file, false);
    if (!shortcut) return;
    const std::string base = MenuLinkBase(folders, *name);
    MakeSubfolders(base, *name);
    WriteDesktopEntry(LinkPath(base, *name), *shortcut, false);
  });

  // Menus show the new entries at once.
  RefreshDesktopDatabase(context.env, folders.programs);
  // Removing succeeds only when nothing was made in it.
  if (rmdir(folders.menu.c_str()) != 0 && ini.GetInt("Menu", "Open", 0) != 0) {
    context.env.OpenWithDesktop(folders.menu);
  }
}

void RemoveOldMenu(StepContext& context) {
  const SetupIni installed(JoinPath(context.dialog.InstallFolderText(), "Setup.ini"));
  const MenuFolder folders = GetMenuFolder(context, installed);
  if (folders.menu.empty()) return;
  ForEachNamedSection(installed, "Menu", [&](const std::string&, const std::string& written) {
    auto name = ParseShortcutName(written, true);
    if (!name) return;
    DeleteLink(LinkPath(MenuLinkBase(folders, *name), *name));
    // The uninstall removes the menu only through here, so the subfolders made for names
    // go too when empty; otherwise an empty folder would keep the menu folder alive.
    if (!name->in_programs) RemoveSubfolders(folders.menu, *name);
  });
  rmdir(folders.menu.c_str());
  RefreshDesktopDatabase(context.env, folders.programs);
}

void MakeSendToShortcuts(StepContext& context, const SetupIni& ini, bool create) {
  const std::string folder = ShellFolder(context.registry, context.folders, "SendTo");
  if (folder.empty()) return;

  if (!create) {
    ForEachNamedSection(ini, "Send", [&](const std::string&, const std::string& written) {
      auto name = ParseShortcutName(written, false);
      if (!name) return;
      DeleteLink(LinkPath(folder, *name));
      RemoveSubfolders(folder, *name);
    });
    ini.MarkOptionRemoved("Send");
    return;
  }

  if (!platform::DirectoryExists(folder) && !platform::MakePath(folder)) return;
  ini.MarkOptionCreated("Send");
  ForEachNamedSection(ini, "Send", [&](const std::string& section, const std::string& written) {
    auto name = ParseShortcutName(written, false);
    if (!name) return;
    auto shortcut = ReadShortcut(context, ini, section, name->file, false);
    if (!shortcut) return;
    // The file manager hands the chosen files over as arguments.
    shortcut->pass_files = true;
    MakeSubfolders(folder, *name);
    WriteDesktopEntry(LinkPath(folder, *name), *shortcut, false);
  });
}

void MakeFolderShortcut(StepContext& context, const SetupIni& ini, bool create,
                        const std::string& place) {
  const std::string folder = ShellFolder(context.registry, context.folders, place);
  const std::string written = ini.GetString(place, "Name");
  if (folder.empty() || written.empty()) return;
  // No subfolders here: the name is one file name.
  auto name = ParseShortcutName(written, false);
  if (!name || !name->folders.empty()) return;
  const std::string link = LinkPath(folder, *name);

  if (!create) {
    ini.Write("LastGo", place, "");
    ini.MarkOptionRemoved(place);
    DeleteLink(link);
    return;
  }

  ini.Write("LastGo", place, link);
  ini.MarkOptionCreated(place);
  auto shortcut = ReadShortcut(context, ini, place, name->file, true);
  if (!shortcut) return;
  platform::MakePath(folder);
  // File managers run a desktop entry from the desktop only once it is executable.
  WriteDesktopEntry(link, *shortcut, place == "Desktop");
}

bool OpenShortcut(StepContext& context, const std::string& link_path) {
  auto keys = ReadDesktopEntry(link_path);
  if (keys) {
    auto exec = keys->find("Exec");
    if (exec != keys->end()) {
      std::vector<std::string> argv = ParseExec(exec->second);
      if (!argv.empty()) {
        auto path = keys->find("Path");
        return context.env.StartDetached(argv, kShowDefault,
                                         path == keys->end() ? std::string() : path->second);
      }
    }
  }
  return context.env.OpenWithDesktop(link_path);
}

void StartAfterInstall(StepContext& context) {
  const SetupIni& ini = context.ini;
  const std::string programs = ShellFolder(context.registry, context.folders, "Programs");
  if (programs.empty()) return;
  std::string menu = ToSlashes(ini.GetString("Menu", "Named"));
  if (menu.empty()) {
    const std::string name = ini.GetString("Menu", "Name");
    if (name.empty()) return;
    menu = JoinPath(programs, ToSlashes(name));
  }

  const std::vector<std::string> entries = ini.NumberedList("LastGo", 0);
  for (const std::string& entry : entries) {
    // The same names as [MenuN] Name, under the same placement rule.
    auto name = ParseShortcutName(entry, true);
    if (!name) continue;
    const std::string link = LinkPath(name->in_programs ? programs : menu, *name);
    OpenShortcut(context, link);
    if (name->file[0] == '$' || entry[0] == '$') DeleteToRecycleBin(link);
  }
  // A menu folder that held only shortcuts meant to be opened once is empty now.
  if (!entries.empty()) rmdir(menu.c_str());

  for (const char* place : {"Startup", "Desktop"}) {
    const std::string go_key = std::string(place) + "AndGo";
    const std::string link = ini.GetString("LastGo", place);
    if (ini.GetInt("LastGo", go_key, 0) == 0 || link.empty()) continue;
    OpenShortcut(context, link);
    const std::size_t slash = link.rfind('/');
    const std::string file = slash == std::string::npos ? link : link.substr(slash + 1);
    if (!file.empty() && file[0] == '$') DeleteToRecycleBin(link);
  }
}

}  // namespace setup
