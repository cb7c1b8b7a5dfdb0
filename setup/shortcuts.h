// The installer's shortcuts: menu entries ([Menu], [MenuN]), Send To entries ([SendN]),
// the desktop and startup entries ([Desktop], [Startup]) and the shortcuts opened once
// after an installation ([LastGo]). Each shortcut is a desktop entry file; the folders
// come from the registry's per-user shell folders. Failures never stop the sequence.
#pragma once

#include <string>

#include "setup/setup_ini.h"
#include "setup/step_context.h"

namespace setup {

// File name extension of a shortcut on this desktop (".lnk" elsewhere).
extern const char kShortcutExtension[];

struct MenuFolder {
  std::string menu;      // [Menu] Named, else Programs joined with [Menu] Name
  std::string programs;  // the user's Programs folder
};

// The menu folder that `ini` describes.
MenuFolder GetMenuFolder(StepContext& context, const SetupIni& ini);

// Creates (or removes) the shortcuts of [Menu0], [Menu1], ... of `ini` in its menu folder.
// When the menu folder cannot be made after 7 attempts, "Could not make menu." is shown.
void MakeMenuShortcuts(StepContext& context, const SetupIni& ini, bool create);

// Deletes the menu shortcuts that the Setup.ini in the install folder (the dialog's
// folder text) describes, with their subfolders and the menu folder when that leaves
// them empty.
void RemoveOldMenu(StepContext& context);

// Creates (or removes) the Send To shortcuts of [Send0], [Send1], ... of `ini`.
void MakeSendToShortcuts(StepContext& context, const SetupIni& ini, bool create);

// Creates (or removes) the one shortcut of [Desktop] or [Startup] (`place`) in the shell
// folder of that name, keeping its path in [LastGo] `place`.
void MakeFolderShortcut(StepContext& context, const SetupIni& ini, bool create,
                        const std::string& place);

// Opens the shortcuts [LastGo] names once after an installation; those whose name begins
// with "$" go to the trash afterwards.
void StartAfterInstall(StepContext& context);

// Starts what a shortcut file starts (its command in its working folder); a file that is
// not a readable desktop entry is opened with the desktop's default application.
bool OpenShortcut(StepContext& context, const std::string& link_path);

}  // namespace setup
