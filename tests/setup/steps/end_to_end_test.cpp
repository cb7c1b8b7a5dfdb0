// A whole package installed into a private home by the install sequence's steps and
// removed again by the uninstall sequence's steps, as the setup dialog runs them.
#include <gtest/gtest.h>

#include "setup/associations.h"
#include "setup/copy_files.h"
#include "setup/reboot.h"
#include "setup/reg_entries.h"
#include "setup/run_entries.h"
#include "setup/shortcuts.h"
#include "setup/uninstall.h"
#include "step_fixture.h"

namespace setup {
namespace {

using platform::RegRoot;

// Install and Uninstall repeat the dialog's order of steps. A step added to the real sequence has
// to be added here too, or this test will not cover it.
class EndToEndTest : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    WriteText(package_ + "/setup", "#!/bin/sh\n");
    WriteText(package_ + "/bin/viewer", "#!/bin/sh\n");
    chmod((package_ + "/bin/viewer").c_str(), 0755);
    WriteText(package_ + "/doc/guide.txt", "guide");
    // The "Program Files" folder exists, as it would on any system.
    std::filesystem::create_directories(home_ + "/.local/opt");
    // Numbering differs by section: [CopyFile] starts at 0, [MakeDirectory] and [DirRemove] at 1.
    // The folder data receives no packaged file, so it exists only because of [MakeDirectory], and
    // [Del] and [DirRemove] clear it later. Erase0 covers Sample Tools but no entry covers Sample
    // Co, which leaves that key to the other uninstall steps.
    WriteIni(
        "[Setup]\nName=Sample\n"
        "[Root]\nName=Sample\n"
        "[Registry]\nCompany=Sample Co\nName=Sample\n"
        "[Check]\nMenu=1\nDesktop=1\nStartup=1\nExt=1\nSend=1\n"
        "[CopyFile]\n0=bin\\viewer\n1=doc\\guide.txt\n"
        "[MakeDirectory]\n1=bin\n2=doc\n3=data\n"
        "[Menu]\nName=Sample\n"
        "[Menu0]\nName=Docs\\Guide\nPath=doc\\guide.txt\n"
        "[Menu1]\nName=Viewer\nPath=bin\\viewer\nIcon=bin\\viewer\n"
        "[Desktop]\nName=Sample Viewer\nPath=bin\\viewer\nShort=V\n"
        "[Startup]\nName=Sample Startup\nPath=bin\\viewer\nShow=2\n"
        "[Send0]\nName=Sample Viewer\nPath=bin\\viewer\n"
        "[Ext0]\nExt=.smp\nKind=Sample.Doc\nIcon=bin\\viewer\nVerb=open\n"
        "Command=bin\\viewer %1\n"
        "[Reg]\n"
        "Make0=HKEY_CURRENT_USER\\Software\\Sample Co\\Sample\\\\Folder\\%root%\n"
        "Make1=HKEY_CURRENT_USER\\Software\\Sample Tools\\\\Version\\!1.0\n"
        "Erase0=HKEY_CURRENT_USER\\Software\\Sample Tools\n"
        "[Del]\n0=data\\*.log\nShowError=1\n"
        "[DirRemove]\n1=data\n");
    dialog_.install_folder = install_;
    // Ticks all five options, matching the entries under [Check], so that no shortcut or
    // association step is skipped.
    for (ControlId id : {ControlId::kMenu, ControlId::kDesktop, ControlId::kStartup,
                         ControlId::kExt, ControlId::kSendTo}) {
      dialog_.checked[id] = true;
    }
  }

  // Each option step receives the state of its check box: true creates, false removes. The same
  // functions therefore serve both directions.
  void Install(StepContext& c) {
    // Runs while Named and Change still hold their earlier values. Only then is Change moved into
    // Named and emptied, ahead of the new menu being made.
    RemoveOldMenu(c);
    c.ini.Write("Menu", "Named", c.ini.GetString("Menu", "Change"));
    c.ini.Write("Menu", "Change", "");
    // A count other than 0 means the files were already copied and recorded, so they are not
    // copied again. The package's own Setup.ini has no such record, reads 0 and is copied.
    if (c.ini.GetInt("CopiedFile", "Count", 0) == 0) CopyFiles(c);
    MakeMenuShortcuts(c, c.ini, c.dialog.IsChecked(ControlId::kMenu));
    MakeFolderShortcut(c, c.ini, c.dialog.IsChecked(ControlId::kDesktop), "Desktop");
    MakeFolderShortcut(c, c.ini, c.dialog.IsChecked(ControlId::kStartup), "Startup");
    MakeAssociations(c, c.dialog.IsChecked(ControlId::kExt));
    MakeSendToShortcuts(c, c.ini, c.dialog.IsChecked(ControlId::kSendTo));
    RegisterUninstall(c);
    ApplyRegEntries(c, true);
    FinishInstallFolder(c);
    StartAfterInstall(c);
    RunEntries(c, "Make");
    // Comes after the last step so that everything the steps recorded is written. The uninstall
    // half opens the file through a SetupIni of its own and depends on those records.
    c.ini.Flush();
  }

  void Uninstall(StepContext& c) {
    // The Erase commands go first, while the installed files and registry entries they may need
    // are still in place.
    RunEntries(c, "Erase");
    RemoveOldMenu(c);
    MakeFolderShortcut(c, c.ini, false, "Desktop");
    MakeFolderShortcut(c, c.ini, false, "Startup");
    MakeAssociations(c, false);
    UnregisterProgram(c);
    MakeSendToShortcuts(c, c.ini, false);
    ApplyRegEntries(c, false);
    DeleteInstalledFiles(c);
    // Has to follow the deletion, since it reports what could not be deleted.
    ShowLeftoverMessage(c);
    // Written out before the file itself goes to the trash below, so that no change is still
    // pending for a path that should be gone.
    c.ini.Flush();
    // What the program does on its way out after an uninstall without restart.
    DeleteToRecycleBin(c.ini.path());
    // The running program goes last, once no further step needs it.
    RemoveSelf(c.program_path);
  }

  // Every file below `folder`, relative to it.
  static std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    // A folder that does not exist gives an empty list, so the caller needs no check of its own.
    if (!Exists(folder)) return files;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      // Directories are listed as well as files, so a folder left behind empty would also show up
      // in a comparison.
      files.push_back(std::filesystem::relative(e.path(), folder).string());
    }
    // Directory iteration has no fixed order, so the list is sorted to compare reliably.
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(EndToEndTest, InstalledPackageIsRemovedLeavingOnlyTheUsersFile) {
  // The shell folders are looked up through the registry and folder settings rather than spelled
  // out, so the expected paths follow whatever the steps use.
  const std::string programs = ShellFolder(*registry_, folders_, "Programs");
  const std::string desktop = ShellFolder(*registry_, folders_, "Desktop");
  const std::string startup = ShellFolder(*registry_, folders_, "Startup");
  const std::string sendto = ShellFolder(*registry_, folders_, "SendTo");
  Install(*context_);

  // One entry for each shortcut in the package. The backslash in the menu name Docs\Guide turns
  // into a subfolder of the Sample menu.
  const std::vector<std::string> entries = {
      programs + "/Sample/Docs/Guide.desktop", programs + "/Sample/Viewer.desktop",
      desktop + "/Sample Viewer.desktop", startup + "/Sample Startup.desktop",
      sendto + "/Sample Viewer.desktop"};
  for (const auto& entry : entries) {
    ASSERT_TRUE(Exists(entry)) << entry;
    EXPECT_EQ(ValidateDesktopEntry(entry), "") << entry;
  }
  EXPECT_TRUE(Exists(install_ + "/bin/viewer"));
  EXPECT_TRUE(Exists(install_ + "/doc/guide.txt"));
  EXPECT_TRUE(Exists(install_ + "/data"));
  EXPECT_TRUE(Exists(install_ + "/setup"));
  EXPECT_EQ(RegString(RegRoot::kClassesRoot, ".smp", ""), "Sample.Doc");
  EXPECT_EQ(RegString(RegRoot::kClassesRoot, "Sample.Doc\\shell\\open\\command", ""),
            install_ + "/bin/viewer %1");
  // Make0 spells the key Software and this check SOFTWARE, so lookups must ignore case. The data
  // %root% expands to the install folder with a trailing slash.
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "SOFTWARE\\Sample Co\\Sample", "Folder"),
            install_ + "/");
  EXPECT_EQ(
      RegString(RegRoot::kLocalMachine, std::string(kUninstallKey) + "\\Sample", "UninstallString"),
      "\"" + install_ + "/setup\"");
  // An undisturbed installation shows no message box. This also gives the count of one message
  // further down its meaning.
  EXPECT_TRUE(messages_.shown.empty());

  // The product at work, and the user's own file in the install folder.
  WriteText(install_ + "/data/run.log", "log");
  // Nothing in Setup.ini names this file, so it must survive. The run.log above matches data\*.log
  // and must go.
  WriteText(install_ + "/notes.txt", "mine");

  // The installed copy runs the uninstall on the installed Setup.ini.
  const SetupIni installed(install_ + "/Setup.ini");
  // Confirms that the installation left its record in the installed Setup.ini. Without it the
  // uninstall would have nothing to work from.
  ASSERT_TRUE(installed.RecordsInstallation());
  // Program path and source folder now both lie in the install folder, unlike the first context,
  // which ran from the package.
  StepContext uninstall{installed, install_ + "/setup", install_, *registry_, folders_, flags_,
                        dialog_,   messages_,           system_};
  Uninstall(uninstall);

  for (const auto& entry : entries) EXPECT_FALSE(Exists(entry)) << entry;
  EXPECT_FALSE(Exists(programs + "/Sample"));
  // An exact match: bin, doc, data, setup and Setup.ini must all be gone, including the emptied
  // folders.
  EXPECT_EQ(FilesBelow(install_), std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, ".smp"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Sample.Doc"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "SOFTWARE\\Sample Co"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\Sample Tools"));
  EXPECT_FALSE(
      registry_->KeyExists(RegRoot::kLocalMachine, std::string(kUninstallKey) + "\\Sample"));

  // Deleted files went to the trash, not away for good.
  const std::vector<std::string> trashed = FilesBelow(data_home_ + "/Trash/files");
  // The list holds copied files, a file made at run time and the ini itself, so each way of
  // deleting is seen to use the trash.
  for (const char* name : {"viewer", "guide.txt", "run.log", "Setup.ini"}) {
    EXPECT_NE(std::find(trashed.begin(), trashed.end(), name), trashed.end()) << name;
  }

  ASSERT_EQ(messages_.shown.size(), 1u);
  // The folder is reported because notes.txt keeps it from being empty. The file itself is not
  // listed.
  EXPECT_EQ(messages_.shown[0].text, "Could not delete these...\n\n" + install_ + "\n");
  // A folder kept for the user's file is no reason to ask for a restart.
  EXPECT_FALSE(flags_.reboot_to_delete);
}

}  // namespace
}  // namespace setup
