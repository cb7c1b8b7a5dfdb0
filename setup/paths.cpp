/*
 * Turns path entries and command lines of Setup.ini into paths on this system, from the folders in
 * SystemFolders and from values kept in the registry. Registry reads go through one helper that
 * treats a failed, non-string or empty value as absent, so callers have a single fallback case.
 * ProgramFilesDir is filled in by SeedFolderValues, which has to run before path look-ups that
 * should find it, while a shell folder is seeded by its own first look-up. The default install
 * folder builds on these pieces and also writes its last part back to the ini, so the ini may hold
 * different values after that call.
 */
#include "setup/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/codepage.h"
#include "platform/strings.h"
#include "platform/xdg.h"

namespace setup {

const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kShellFoldersKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

using platform::RegRoot;
using platform::RegStatus;
using platform::RegValue;

using platform::Lower;
using platform::StartsWithNoCase;

// An empty string counts as absent, so a caller that gets a value may read its first character
// without a test.
std::optional<std::string> ReadString(platform::Registry& registry, RegRoot root,
                                      const std::string& path, const std::string& name) {
  RegValue value;
  if (registry.QueryValue(root, path, name, &value) != RegStatus::kOk) return std::nullopt;
  if (value.type != platform::RegType::kString || value.data.empty()) return std::nullopt;
  return value.data;
}

// A key that cannot be created ends the write without a report. ShellFolder returns its seed
// whether or not it could be stored.
void WriteString(platform::Registry& registry, RegRoot root, const std::string& path,
                 const std::string& name, const std::string& text) {
  if (registry.CreateKey(root, path) != RegStatus::kOk) return;
  registry.SetValue(root, path, RegValue::String(name, text));
}

// A lone "/" is kept, since cutting it would turn the root into an empty path.
std::string WithoutTrailingSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The text after "%desktop%" brings its own separator, so "/home/u/Desktop/" followed by "/App"
// would get two of them if the slash stayed.
std::string DesktopFolder(const SystemFolders& folders) {
  return WithoutTrailingSlash(folders.desktop_dir);
}

// "Program Files", or the Windows directory where the registry has none.
std::string ProgramsOrWindows(platform::Registry& registry, const SystemFolders& folders) {
  std::string dir = ProgramFilesDir(registry);
  return dir.empty() ? folders.windows_dir : dir;
}

// Matching ignores case. The empty result for other names is what makes ShellFolder turn them away
// before it touches the registry.
std::optional<std::string> ShellFolderSeed(const SystemFolders& folders, const std::string& name) {
  std::string n = Lower(name);
  if (n == "programs") return JoinPath(folders.windows_dir, "applications");
  if (n == "desktop") return folders.desktop_dir;
  if (n == "startup") return JoinPath(folders.config_dir, "autostart");
  if (n == "sendto") return JoinPath(folders.windows_dir, "Thunar/sendto");
  return std::nullopt;
}

// stat follows symbolic links, so a link to a file counts and a dangling link does not.
bool IsExistingFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The file test has to come first: on a directory X_OK means search permission, so a folder would
// otherwise pass as a program.
bool IsExistingProgram(const std::string& path) {
  return IsExistingFile(path) && ::access(path.c_str(), X_OK) == 0;
}

std::string Cut(const std::string& s, std::size_t limit) {
  return platform::CutUtf8(s, limit);
}

}  // namespace

// home_dir is set first because system_dir is built from it.
SystemFolders SystemFolders::FromEnvironment() {
  SystemFolders f;
  f.home_dir = platform::HomeFolder();
  f.system_dir = JoinPath(f.home_dir, ".local/lib");
  f.windows_dir = platform::XdgDataHome();
  f.desktop_dir = platform::XdgDesktopFolder();
  f.config_dir = platform::XdgConfigHome();
  return f;
}

// Reads without seeding. The empty result lets SeedFolderValues decide whether to write, and
// ProgramsOrWindows whether to fall back.
std::string ProgramFilesDir(platform::Registry& registry) {
  return ReadString(registry, RegRoot::kLocalMachine, kCurrentVersionKey, "ProgramFilesDir")
      .value_or(std::string());
}

// The seed is worked out even when a value is stored, because it also tells whether the name is
// known. A stored value wins and is returned unchanged; otherwise the seed is written under the
// caller's spelling of the name.
std::string ShellFolder(platform::Registry& registry, const SystemFolders& folders,
                        const std::string& name) {
  std::optional<std::string> seed = ShellFolderSeed(folders, name);
  if (!seed) return std::string();
  if (auto stored = ReadString(registry, RegRoot::kCurrentUser, kShellFoldersKey, name)) {
    return *stored;
  }
  WriteString(registry, RegRoot::kCurrentUser, kShellFoldersKey, name, *seed);
  return *seed;
}

void SeedFolderValues(platform::Registry& registry, const SystemFolders& folders) {
  if (ProgramFilesDir(registry).empty()) {
    WriteString(registry, RegRoot::kLocalMachine, kCurrentVersionKey, "ProgramFilesDir",
                JoinPath(folders.home_dir, ".local/opt"));
  }
  // Called for the side effect of storing an absent value; the returned folder is not needed here.
  for (const char* name : {"Programs", "Desktop", "Startup", "SendTo"}) {
    ShellFolder(registry, folders, name);
  }
}

std::string JoinPath(const std::string& left, const std::string& right) {
  if (left.empty()) return right;
  if (left.back() == '/') return left + right;
  return left + "/" + right;
}

// Replaces all backslashes, so a file whose Unix name really contains one cannot be named through
// this.
std::string ToSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// With "/home/u/.local/lib" the first slash is at 0 and the result is "/". A folder without a
// slash comes back whole with one added.
std::string SystemDriveRoot(const SystemFolders& folders) {
  std::size_t slash = folders.system_dir.find('/');
  if (slash == std::string::npos) return folders.system_dir + "/";
  return folders.system_dir.substr(0, slash + 1);
}

// The variable must open the entry, in any letter case, and the first match wins. The substr
// numbers are the lengths of the variables with both percent signs, 8 for "%system%". Except for
// "%root%", the rest is appended without a separator, so it has to bring its own: "%windows%/x"
// works as a path, "%windows%x" runs the names together.
std::string ExpandPathPrefix(const PathSources& sources, const std::string& raw_entry,
                             const std::string& base, bool find_program) {
  const std::string entry = ToSlashes(raw_entry);
  const SystemFolders& f = sources.folders;
  std::string result;
  if (StartsWithNoCase(entry, "%system%")) {
    result = f.system_dir + entry.substr(8);
  } else if (StartsWithNoCase(entry, "%desktop%")) {
    result = DesktopFolder(f) + entry.substr(9);
  } else if (StartsWithNoCase(entry, "%windows%")) {
    result = f.windows_dir + entry.substr(9);
  } else if (StartsWithNoCase(entry, "%programs%")) {
    result = ProgramsOrWindows(sources.registry, f) + entry.substr(10);
  } else if (StartsWithNoCase(entry, "%root%")) {
    result = JoinPath(base, entry.substr(6));
  } else if (!entry.empty() && entry[0] == '!') {
    // Neither the base nor the program look-up applies to the rest, so "!ls" gives plain "ls".
    result = entry.substr(1);
  } else if (!find_program) {
    // An entry that begins with "/" is joined to the base as well; "!" in front is the way to keep
    // such a path as written.
    result = JoinPath(base, entry);
  } else {
    // A program file stands for itself; anything else (a document, a name that is
    // not there) is replaced by the program registered for its kind.
    std::string candidate = (!entry.empty() && entry[0] == '/') ? entry : JoinPath(base, entry);
    result = IsExistingProgram(candidate) ? candidate : FindProgramFor(sources, entry, base);
  }
  return Cut(result, kPathLimit);
}

// Takes two registry steps: the default value of the extension's key, ".txt" for "doc/a.txt",
// names the kind, and the kind's open command names the program. A step that finds nothing gives
// the joined path.
std::string FindProgramFor(const PathSources& sources, const std::string& raw_entry,
                           const std::string& base) {
  const std::string entry = ToSlashes(raw_entry);
  const std::string fallback = JoinPath(base, entry);
  std::size_t name_start = entry.rfind('/');
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  std::size_t dot = entry.rfind('.');
  // A dot before the last part belongs to a folder: in "v1.2/readme" the dot is at 2 and the name
  // starts at 5, so there is no extension. A name like ".profile" counts as extension from its
  // first character.
  if (dot == std::string::npos || dot < name_start) return fallback;
  const std::string extension = entry.substr(dot);

  auto kind = ReadString(sources.registry, RegRoot::kClassesRoot, extension, "");
  if (!kind) return fallback;
  auto command =
      ReadString(sources.registry, RegRoot::kClassesRoot, *kind + "\\shell\\open\\command", "");
  if (!command) return fallback;

  // The quotes mark where the program ends and the arguments are dropped: in "\"/p q/e\" %1" the
  // closing quote is at 7, so 6 characters from position 1 give "/p q/e". Without a closing quote
  // the whole rest is taken. The file is not checked for existence here.
  if ((*command)[0] == '"') {
    std::size_t close = command->find('"', 1);
    return command->substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  // An unquoted command: the longest front part that names an existing file.
  for (std::size_t len = command->size(); len > 0; --len) {
    // Starting from the longest part keeps blanks inside a path: "/opt/my app/edit %1" loses one
    // character at a time until "/opt/my app/edit" is found. Folders met on the way do not match.
    std::string part = command->substr(0, len);
    if (IsExistingFile(part)) return part;
  }
  return fallback;
}

// Copies the line from left to right, with i at the first character not yet handled. Variables are
// replaced wherever they stand, unlike in ExpandPathPrefix, and backslashes outside a replaced
// variable's word are kept, since a command's arguments may need them.
std::string ExpandPathVariables(const PathSources& sources, const SetupIni& ini,
                                const std::string& line) {
  const SystemFolders& f = sources.folders;
  std::string out;
  std::size_t i = 0;
  while (true) {
    std::size_t open = line.find('%', i);
    if (open == std::string::npos) {
      out += line.substr(i);
      break;
    }
    out += line.substr(i, open - i);
    std::size_t close = line.find('%', open + 1);
    // A percent sign without a partner is ordinary text, so the rest is copied as it is.
    if (close == std::string::npos) {
      out += line.substr(open);
      break;
    }
    const std::string name = line.substr(open + 1, close - open - 1);
    const std::string lower = Lower(name);
    std::optional<std::string> value;
    if (lower == "system") {
      value = f.system_dir;
    } else if (lower == "desktop") {
      value = DesktopFolder(f);
    } else if (lower == "windows") {
      value = f.windows_dir;
    } else if (lower == "programs") {
      std::string dir = ProgramFilesDir(sources.registry);
      // With no ProgramFilesDir the value stays unset and "%programs%" remains in the line;
      // ExpandPathPrefix uses the Windows folder in that case.
      if (!dir.empty()) value = dir;
    } else if (lower == "root") {
      value = ini.Get("Root", "Named");
    }
    // An unknown name goes back with its own spelling and both percent signs. Its closing sign is
    // used up and cannot open the next variable.
    out += value ? *value : "%" + name + "%";
    i = close + 1;
    // A folder variable is followed by the rest of a path: its backslashes are path
    // separators, as in every path entry, up to the end of that word.
    if (value) {
      // With "/d" as the Windows folder, "%windows%\a\b /x\y" becomes "/d/a/b /x\y": the blank
      // ends the word, so the argument keeps its backslash. Stopping at "%" leaves a following
      // variable to the outer loop.
      while (i < line.size() && line[i] != ' ' && line[i] != '"' && line[i] != ';' &&
             line[i] != '%') {
        out += line[i] == '\\' ? '/' : line[i];
        ++i;
      }
    }
  }
  return Cut(out, kLongEntryLimit);
}

// Works on the text alone and checks no file. A program directly under the root, such as "/setup",
// also gives an empty folder, because its last slash is at 0.
std::string FolderFromUninstallString(const std::string& command) {
  std::string program = command;
  std::size_t start = program.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string();
  program = program.substr(start);
  if (program[0] == '"') {
    std::size_t close = program.find('"', 1);
    program = program.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  // Unquoted, cutting at the last "/" also drops an appended " uninstall".
  std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::string();
  return program.substr(0, slash);
}

namespace {
// The text after the last "/".
std::string Last(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// An uninstall entry decides the folder if it names one. Otherwise the chosen form is placed under
// the drive root, or under the programs folder when the root is not writable, and a known folder
// variable then overrides both.
DefaultInstallFolder ResolveDefaultInstallFolder(const PathSources& sources, const SetupIni& ini) {
  DefaultInstallFolder result;
  const std::optional<std::string> stored = ini.Get("Root", "Name");
  // [Root] Name is cut down to the folder's last part below. The package author's own
  // form ("%programs%\App") is kept in [Root] OriginalName, so a second run of the same
  // package (after a Cancel, say) offers the same folder again instead of "/App" at the
  // root of the file system, where a user cannot write.
  const std::optional<std::string> original = ini.Get("Root", "OriginalName");
  const std::string name = ToSlashes(stored.value_or(std::string()));
  const SystemFolders& f = sources.folders;

  std::string last = Last(name);
  // A Name that ends in a slash has no last part, and the look-up key would then name no program.
  if (!last.empty()) {
    // Only looked up, never created: a failed look-up leaves no empty key behind.
    std::string key = std::string(kCurrentVersionKey) + "\\Uninstall\\" + last;
    if (auto command =
            ReadString(sources.registry, RegRoot::kLocalMachine, key, "UninstallString")) {
      std::string folder = FolderFromUninstallString(*command);
      if (!folder.empty()) {
        result.folder = folder;
        result.previous_installation = true;
      }
    }
  }

  if (!result.previous_installation) {
    // OriginalName is used while its last part still equals Name: "%programs%\App" goes with
    // "App". If Name has since become "Tool", the old form is stale and Name itself is taken.
    const std::string form =
        original && Last(ToSlashes(*original)) == name ? ToSlashes(*original) : name;
    result.folder = SystemDriveRoot(f) + form;
    // An account that cannot write the root of the file system gets the per-user
    // programs folder instead of a folder every copy into would fail.
    if (::access(SystemDriveRoot(f).c_str(), W_OK | X_OK) != 0) {
      result.folder = JoinPath(ProgramsOrWindows(sources.registry, f), form);
    }
    // Hides the outer name on purpose of the steps below: the folder variable is looked for in the
    // chosen form, which may be OriginalName.
    const std::string& name = form;
    std::size_t close = name.size() > 1 && name[0] == '%' ? name.find('%', 1) : std::string::npos;
    if (close != std::string::npos) {
      const std::string var = Lower(name.substr(1, close - 1));
      std::optional<std::string> dir;
      if (var == "system") dir = f.system_dir;
      if (var == "windows") dir = f.windows_dir;
      if (var == "desktop") dir = DesktopFolder(f);
      if (var == "programs") dir = ProgramsOrWindows(sources.registry, f);
      if (dir) {
        std::string rest = name.substr(close + 1);
        // With the folder "/opt/" and the rest "/App", dropping the first character of the rest
        // gives "/opt/App" instead of a doubled separator.
        if (!dir->empty() && dir->back() == '/' && !rest.empty()) rest.erase(0, 1);
        result.folder = *dir + rest;
      }
    }
  }
  // Cut before the last part is taken, so that Name matches the folder really offered.
  result.folder = Cut(result.folder, kPathLimit);

  std::size_t slash = result.folder.rfind('/');
  if (slash != std::string::npos) {
    std::string new_name = result.folder.substr(slash + 1);
    if (new_name != stored.value_or(std::string())) {
      // Written just when no OriginalName exists. On a later run Name is already shortened to
      // "App", and storing that would lose the full form.
      if (!original && stored) ini.Write("Root", "OriginalName", *stored);
      ini.Write("Root", "Name", new_name);
    }
  }
  return result;
}

}  // namespace setup
