// The uninstall side of the installer: the uninstall entry registered at the end of an
// installation, removing it and the product's own registry tree, deleting the installed
// files into the trash from the Setup.ini log, and listing (and, when asked, scheduling
// for the next start) what could not be removed.
#pragma once

#include <cstddef>
#include <string>

#include "platform/status.h"
#include "setup/step_context.h"

namespace setup {

// HKEY_LOCAL_MACHINE key that holds the uninstall entries.
extern const char kUninstallKey[];

// The file name of the setup program in the install folder.
extern const char kSetupProgramName[];

// Writes the uninstall entry [Root] Name: "DisplayName" and "UninstallString". The
// program path stands in double quotes, so a folder with blanks cannot start another
// program; " uninstall" follows when [Del] Auto is set.
void RegisterUninstall(StepContext& context);

// Deletes the uninstall entry and the product tree SOFTWARE\[Registry] Company\Name (or
// the company key alone) under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
void UnregisterProgram(StepContext& context);

// Moves one file or folder to the desktop trash.
platform::Status DeleteToRecycleBin(const std::string& path);

// Trashes the files of the [Del] patterns and of [CopiedFile], then removes the empty
// folders of [DirRemove] and [MakedDirectory] (all but entry 0, the install folder) and
// the fixed folders the copy step had to create. A logged file that cannot go to the
// trash (a mount without one) is deleted. The running setup program is left to the
// self-removal, so a failed uninstall keeps its uninstaller.
void DeleteInstalledFiles(StepContext& context);

// True when a file the log records (other than the running setup program) still exists.
bool LoggedFilesLeft(StepContext& context);

// What the uninstall left behind, one path and "\n" per item. Returns the list's size;
// with `text`, appends the items and, with [Del] Reboot, schedules each for deletion at
// the next start. Sets the run's reboot_to_delete when something is left and Reboot is set.
std::size_t ListLeftovers(StepContext& context, std::string* text);

// The leftover message of the uninstall: shown when something is left and [Del] ShowError
// is set, `always` is set, or the leftovers wait for the next start (then the program
// file and the working Setup.ini are scheduled too). Returns whether it was shown.
bool ShowLeftoverMessage(StepContext& context, bool always = false);

}  // namespace setup
