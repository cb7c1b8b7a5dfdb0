// The copy step: creates the install folder and the extra folders, copies the files
// [CopyFile] lists with their overwrite rules, and logs every folder and file it made
// into the working Setup.ini; at the end FinishInstallFolder places the uninstaller
// (the setup program and the merged Setup.ini) into the install folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "setup/reboot.h"
#include "setup/step_context.h"

namespace setup {

// Creates the folder (and missing parents) and logs it in [MakedDirectory] at `index`,
// parents first; returns the next free index.
int MakeDirectoryLogged(const SetupIni& ini, const std::string& path, int index);

// 2 when either file cannot be read; else -1 source older, 0 same time, 1 source newer.
int CompareFileDates(const std::string& destination, const std::string& source);

// Copies the source into a new "RBT" file beside the destination and schedules it to
// replace the destination at the next login. Nothing is scheduled when the copy fails.
bool CopyForReboot(const PendingMoveFiles& pending, const std::string& program,
                   const std::string& source, const std::string& destination);

// Why an installation into `folder` cannot start, as the text to show the user, or
// nullopt when it can: the working Setup.ini (which must take the log) or the install
// folder (or, while it does not exist, the folder it would be made in) is not writable.
std::optional<std::string> InstallBlocker(const StepContext& ctx, const std::string& folder);

// "~", "~/..." and "$HOME/..." (or "${HOME}/...") typed into the folder box are the
// user's home; anything else is returned as it is.
std::string ExpandHomeFolder(const std::string& typed, const std::string& home);

// The nearest folder of an absolute `path` (itself included) that exists.
std::string NearestExisting(std::string path);

// Log section of the fixed folders (programs, system, desktop, Windows folder and
// their missing parents) that the copy step had to create, parents first. They go
// again, when empty, after the uninstall.
extern const char kFixedFolderSection[];
// Its entries, deepest first.
std::vector<std::string> CreatedFixedFolders(const SetupIni& ini);

// What the copy step achieved.
struct CopyOutcome {
  bool files_failed = false;  // a file (not marked "*") could not be copied
  bool log_failed = false;    // the log could not be written into the working Setup.ini
  bool ok() const { return !files_failed && !log_failed; }
};

struct CopyOptions {
  PendingMoveFiles pending;  // restart-time list; FromEnvironment() when list is empty
};

// The whole copy step (install sequence, "Copying files...").
CopyOutcome CopyFiles(StepContext& ctx, const CopyOptions& options = CopyOptions());

// Adds the entries of `installed`'s counted [section] that `working` lacks (compared
// without regard to case) at the end of working's list.
void MergeLogSection(const SetupIni& installed, const SetupIni& working,
                     const std::string& section);

// Copies the setup program and the working Setup.ini (with the logs of earlier
// installations in that folder merged in) into [Root] Named; starts "setup reboot"
// deferred when a file waits for the next start.
void FinishInstallFolder(StepContext& ctx);

}  // namespace setup
