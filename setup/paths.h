// Path rules of setup: joining, the folder variables of path entries and command
// lines, the program registered for a document, and the default install folder.
// Folders come from SystemFolders (the environment) and from the registry values
// "ProgramFilesDir" and the per-user Shell Folders, which are seeded when absent.
#pragma once

#include <string>

#include "platform/registry.h"
#include "setup/setup_ini.h"

namespace setup {

// The fixed folders the programs know by name, on this desktop.
struct SystemFolders {
  std::string system_dir;   // $HOME/.local/lib
  std::string windows_dir;  // $XDG_DATA_HOME
  std::string desktop_dir;  // the XDG desktop folder
  std::string config_dir;   // $XDG_CONFIG_HOME (the Startup folder is its "autostart")
  std::string home_dir;     // the "Program Files" seed is $HOME/.local/opt

  static SystemFolders FromEnvironment();
};

// Where the folder values live in the registry.
extern const char kCurrentVersionKey[];  // HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion"
extern const char kShellFoldersKey[];    // HKCU "...\CurrentVersion\Explorer\Shell Folders"

// HKLM ProgramFilesDir as stored; empty when absent or unreadable.
std::string ProgramFilesDir(platform::Registry& registry);
// A per-user shell folder ("Programs", "Desktop", "Startup", "SendTo"), seeded in the
// registry from the environment when absent. Empty for an unknown name.
std::string ShellFolder(platform::Registry& registry, const SystemFolders& folders,
                        const std::string& name);
// Writes ProgramFilesDir and the four shell folder values that are absent; present
// values (a system-wide install is made by setting them) are never touched.
void SeedFolderValues(platform::Registry& registry, const SystemFolders& folders);

// left + "/" + right, the "/" left out when left already ends with one; right alone
// when left is empty. A right part that begins with "/" gives a doubled separator.
std::string JoinPath(const std::string& left, const std::string& right);
// Path entries of Setup.ini may use "\" as the separator.
std::string ToSlashes(std::string path);
// "/" (the system directory cut after its first separator).
std::string SystemDriveRoot(const SystemFolders& folders);

struct PathSources {
  platform::Registry& registry;
  const SystemFolders& folders;
};

// A path entry against `base`: "%system%", "%desktop%", "%windows%", "%programs%",
// "%root%" and "!" prefixes; with `find_program` an entry that is not an existing
// program file becomes the program registered for its extension. At most 259 bytes.
std::string ExpandPathPrefix(const PathSources& sources, const std::string& entry,
                             const std::string& base, bool find_program);
// The program registered (HKEY_CLASSES_ROOT) to open files of the entry's extension;
// JoinPath(base, entry) when none is found.
std::string FindProgramFor(const PathSources& sources, const std::string& entry,
                           const std::string& base);
// Replaces %system%, %desktop%, %windows%, %programs% and %root% ([Root] Named of
// `ini`) in a command line; other %...% texts stay. At most 1039 bytes.
std::string ExpandPathVariables(const PathSources& sources, const SetupIni& ini,
                                const std::string& command_line);

struct DefaultInstallFolder {
  std::string folder;
  bool previous_installation = false;  // found through an uninstall entry: a version-up
};
// The install folder to offer: the folder of a previous installation registered under
// [Root] Name's last part, else [Root] Name placed under its folder variable or the
// system drive root. Rewrites [Root] Name with the last part of the result.
DefaultInstallFolder ResolveDefaultInstallFolder(const PathSources& sources, const SetupIni& ini);

// The folder of the program an "UninstallString" value starts, quoted
// ("\"/p q/setup\" uninstall") or not ("/p/setup uninstall"): the program path cut
// before its last "/". Empty when the value names no folder.
std::string FolderFromUninstallString(const std::string& command);

}  // namespace setup
