/*
 * Carries out an installation or an uninstall by calling the step functions in a fixed order. Both
 * sequences share the working Setup.ini, the dialog and the run's flags through StepContext, and
 * some steps hand results on through that file, where a later step reads them. An installation can
 * be refused before the old menu is touched and can fail at the copy; the steps after that return
 * nothing that is checked here. The uninstall takes away the shortcuts and entries before the
 * files, then judges its success by what is left.
 */
#include "setup/sequences.h"

#include "setup/associations.h"
#include "setup/copy_files.h"
#include "setup/messages.h"
#include "setup/reg_entries.h"
#include "setup/run_entries.h"
#include "setup/shortcuts.h"
#include "setup/uninstall.h"

namespace setup {

SequenceResult RunInstallSequence(StepContext& ctx, SequenceControls& controls) {
  DialogState& dialog = ctx.dialog;
  const bool copies = !ctx.ini.RecordsInstallation();
  if (copies) {
    // Checked before anything changes, so the user can correct the folder.
    const std::string typed = dialog.InstallFolderText();
    const std::string folder = ExpandHomeFolder(typed, ctx.folders.home_dir);
    if (folder.empty() || folder[0] != '/') {
      ctx.messages.Show(Text(Msg::kFolderNotFull) + typed, ctx.ini.Caption(), Icon::kWarning);
      return SequenceResult::kRefused;
    }
    // RemoveOldMenu reads the folder back from the dialog, so the expanded path must be in the box
    // by then; a typed "~/app" would not lead it to the installed Setup.ini.
    if (folder != typed) dialog.SetInstallFolderText(folder);
    if (auto blocker = InstallBlocker(ctx, folder)) {
      ctx.messages.Show(*blocker, ctx.ini.Caption(), Icon::kWarning);
      return SequenceResult::kRefused;
    }
  }
  RemoveOldMenu(ctx);
  // Named is replaced only after the old menu is gone, since the installed Setup.ini may be this
  // same file and Named tells where that menu is. An empty Change empties Named, and GetMenuFolder
  // then goes by [Menu] Name.
  ctx.ini.Write("Menu", "Named", ctx.ini.GetString("Menu", "Change"));
  ctx.ini.Write("Menu", "Change", "");
  for (ControlId id : {ControlId::kInstallFolder, ControlId::kMenu, ControlId::kDesktop,
                       ControlId::kStartup, ControlId::kExt, ControlId::kSendTo, ControlId::kCopy,
                       ControlId::kDeleteAfter, ControlId::kInstallerGroup}) {
    controls.Disable(id);
  }
  // An installed copy run again only redoes the shortcuts, associations and entries.
  if (copies) {
    dialog.SetStatus(Text(Msg::kStatusCopying));
    const CopyOutcome copied = CopyFiles(ctx);
    if (!copied.ok()) {
      if (copied.log_failed) {
        ctx.messages.Show(Text(Msg::kLogNotWritten) + ctx.ini.path(), ctx.ini.Caption(),
                          Icon::kWarning);
      }
      FinishInstallFolder(ctx);
      // The package is not installed: running it again copies again.
      ctx.ini.Write("CopiedFile", "Count", "0");
      ctx.ini.Flush();
      ctx.flags.failed = true;
      dialog.SetStatus(Text(Msg::kStatusInstallFailed));
      controls.Wait(kFinalStatusMs);
      return SequenceResult::kFailed;
    }
  }
  dialog.Pause(ControlId::kInstallFolder);
  dialog.SetStatus(Text(Msg::kStatusSystemSetup));

  // Each box chooses between making and removing, so an unchecked one also clears what an earlier
  // run may have made.
  MakeMenuShortcuts(ctx, ctx.ini, dialog.IsChecked(ControlId::kMenu));
  dialog.Pause(ControlId::kMenu);
  MakeFolderShortcut(ctx, ctx.ini, dialog.IsChecked(ControlId::kDesktop), "Desktop");
  dialog.Pause(ControlId::kDesktop);
  MakeFolderShortcut(ctx, ctx.ini, dialog.IsChecked(ControlId::kStartup), "Startup");
  dialog.Pause(ControlId::kStartup);
  MakeAssociations(ctx, dialog.IsChecked(ControlId::kExt));
  dialog.Pause(ControlId::kExt);
  MakeSendToShortcuts(ctx, ctx.ini, dialog.IsChecked(ControlId::kSendTo));
  dialog.Pause(ControlId::kSendTo);

  RegisterUninstall(ctx);
  ApplyRegEntries(ctx, true);
  FinishInstallFolder(ctx);
  controls.Hide(ControlId::kCopy);
  controls.Hide(ControlId::kDeleteAfter);
  dialog.Pause(ControlId::kInstallerGroup);

  // Reads the link paths that MakeFolderShortcut stored in [LastGo], so it has to follow the
  // shortcut steps.
  StartAfterInstall(ctx);
  RunEntries(ctx, "Make");
  dialog.SetStatus(Text(Msg::kStatusInstallDone));
  controls.Wait(kFinalStatusMs);
  return SequenceResult::kDone;
}

SequenceResult RunUninstallSequence(StepContext& ctx, SequenceControls& controls) {
  DialogState& dialog = ctx.dialog;
  dialog.SetStatus(Text(Msg::kStatusUninstallBegins));
  RunEntries(ctx, "Erase");
  // Takes the menu names from the Setup.ini in the install folder, so it comes before the files
  // there are deleted.
  RemoveOldMenu(ctx);
  dialog.Pause(ControlId::kMenu);
  MakeFolderShortcut(ctx, ctx.ini, false, "Desktop");
  dialog.Pause(ControlId::kStartup);
  MakeFolderShortcut(ctx, ctx.ini, false, "Startup");
  controls.Hide(ControlId::kDesktop);
  MakeAssociations(ctx, false);
  UnregisterProgram(ctx);
  dialog.Pause(ControlId::kExt);
  MakeSendToShortcuts(ctx, ctx.ini, false);
  dialog.Pause(ControlId::kSendTo);
  ApplyRegEntries(ctx, false);

  dialog.SetStatus(Text(Msg::kStatusDeletingFiles));
  DeleteInstalledFiles(ctx);
  dialog.Pause(ControlId::kInstallFolder);
  // Files waiting for the next start do not count as a failure: two logged files left give true
  // with Reboot 0 and false with Reboot 1.
  const bool files_left = LoggedFilesLeft(ctx) && ctx.ini.GetInt("Del", "Reboot", 0) == 0;
  ShowLeftoverMessage(ctx, files_left);  // repaints the host window after its message box

  ctx.ini.Flush();
  if (files_left) {
    // UnregisterProgram has already run, so the entry has to be made anew for another try.
    RegisterUninstall(ctx);
    ctx.flags.failed = true;
    dialog.SetStatus(Text(Msg::kStatusUninstallFailed));
    controls.Wait(kFinalStatusMs);
    return SequenceResult::kFailed;
  }
  dialog.SetStatus(Text(Msg::kStatusUninstallDone));
  controls.Wait(kFinalStatusMs);
  ctx.flags.state = SetupState::kUninstalled;
  return SequenceResult::kDone;
}

}  // namespace setup
