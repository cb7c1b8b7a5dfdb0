/*
 * Drives the steps that make and remove menu, desktop, startup and send-to shortcuts, against real
 * folders in the temporary home. A test writes a Setup.ini, runs a step with true to make or false
 * to remove, then reads the .desktop files back and looks at the values the step wrote into
 * [Check] and [LastGo]. Removal works from the same ini, so the make call has to come first.
 * Window starts, opened folders and waiting time are only recorded by the fakes.
 */
#include "setup/shortcuts.h"

#include <gtest/gtest.h>

#include "setup/desktop_entry.h"
#include "step_fixture.h"

namespace setup {
namespace {

class ShortcutsTest : public StepTest {
 protected:
  // The base SetUp must run first: it fills install_, registry_ and folders_, which the lines
  // below use. One file is executable and one is plain, so that both forms of the Exec line can be
  // checked.
  void SetUp() override {
    StepTest::SetUp();
    WriteText(install_ + "/viewer", "#!/bin/sh\n");
    chmod((install_ + "/viewer").c_str(), 0755);
    WriteText(install_ + "/guide.txt", "guide");
    programs_ = ShellFolder(*registry_, folders_, "Programs");
  }
  // The text ends with a newline so that a test can append its next section directly.
  std::string Head() { return "[Root]\nNamed=" + install_ + "\n"; }
  std::string programs_;
};

TEST_F(ShortcutsTest, MenuShortcutsWithSubfolderAndProgramsEntry) {
  // A backslash inside a name makes a subfolder (Docs\Guide), while a leading one places the
  // shortcut in the programs folder itself, beside the menu folder. That is why the second
  // expected link has no "Sample" folder in its path.
  WriteIni(Head() +
           "[Check]\nMenu=1\n[Menu]\nName=Sample\n"
           "[Menu0]\nName=Docs\\Guide\nPath=guide.txt\n"
           "[Menu1]\nName=\\Sample Viewer\nPath=viewer\nArg=\"a b\" c\nShow=1\nWork=!/tmp\n"
           "[Menu2]\nName=Viewer\nPath=viewer\nIcon=viewer\nIconNo=1\n");
  MakeMenuShortcuts(*context_, context_->ini, true);
  const std::string menu = programs_ + "/Sample";
  const std::string links[] = {menu + "/Docs/Guide.desktop", programs_ + "/Sample Viewer.desktop",
                               menu + "/Viewer.desktop"};
  for (const auto& link : links) {
    ASSERT_TRUE(Exists(link)) << link;
    EXPECT_EQ(ValidateDesktopEntry(link), "") << link;
  }
  auto viewer = *ReadDesktopEntry(links[1]);
  // Show=1 comes out as window mode 3, passed through env because a desktop entry has no key for
  // it. The quoted "a b" stays one argument.
  EXPECT_EQ(
      ParseExec(viewer["Exec"]),
      (std::vector<std::string>{"env", "WINDOW_SHOW_COMMAND=3", install_ + "/viewer", "a b", "c"}));
  // The "!" before the Work folder is not part of the path. The next entry has no Work key and
  // falls back to the install folder.
  EXPECT_EQ(viewer["Path"], "/tmp");
  EXPECT_EQ((*ReadDesktopEntry(links[2]))["Path"], install_);
  EXPECT_EQ((*ReadDesktopEntry(links[2]))["Icon"], install_ + "/viewer");
  EXPECT_EQ(ParseExec((*ReadDesktopEntry(links[0]))["Exec"]),
            (std::vector<std::string>{"xdg-open", install_ + "/guide.txt"}));
  // The state goes from 1 to 2 when the shortcuts are made, and back to 1 when they are removed.
  EXPECT_EQ(Ini("Check", "Menu"), "2");
  EXPECT_TRUE(messages_.shown.empty());

  MakeMenuShortcuts(*context_, context_->ini, false);
  for (const auto& link : links) EXPECT_FALSE(Exists(link)) << link;
  // Removal takes the emptied menu folder but stops at the programs folder, which other programs
  // share.
  EXPECT_FALSE(Exists(menu));
  EXPECT_TRUE(Exists(programs_));
  EXPECT_EQ(Ini("Check", "Menu"), "1");
}

TEST_F(ShortcutsTest, MenuFolderBelowMissingFolderFailsAfterSevenAttempts) {
  WriteIni(Head() + "[Menu]\nName=Tools\\Sample\n[Menu0]\nName=Viewer\nPath=viewer\n");
  MakeMenuShortcuts(*context_, context_->ini, true);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Could not make menu.");
  EXPECT_EQ(messages_.shown[0].text, programs_ + "/Tools/Sample");
  // Seven attempts have six pauses of 500 ms between them, 3000 ms in all, which the fake adds up
  // instead of sleeping.
  EXPECT_EQ(system_.slept_ms, 6 * 500);
  // The missing parent is not created on the way, and the state in [Check] stays unset after the
  // failure.
  EXPECT_FALSE(Exists(programs_ + "/Tools"));
  EXPECT_EQ(Ini("Check", "Menu"), "");
}

TEST_F(ShortcutsTest, EmptyMenuIsRemovedAgainAndNotOpened) {
  WriteIni(Head() + "[Menu]\nName=Sample\nOpen=1\n");
  MakeMenuShortcuts(*context_, context_->ini, true);
  // With no [Menu0] nothing is put into the folder, so it goes away again and Open=1 has nothing
  // to open.
  EXPECT_FALSE(Exists(programs_ + "/Sample"));
  EXPECT_TRUE(system_.opened.empty());

  WriteIni(Head() + "[Menu]\nName=Sample\nOpen=1\n[Menu0]\nName=Viewer\nPath=viewer\n");
  MakeMenuShortcuts(*context_, context_->ini, true);
  EXPECT_EQ(system_.opened, std::vector<std::string>{programs_ + "/Sample"});
}

TEST_F(ShortcutsTest, NamesThatLeaveTheirFolderAreRefused) {
  // Refused are names with ".." and names with an empty part, as in Docs\\Twice. A refused entry
  // does not stop the list: Menu2 is still made.
  WriteIni(Head() +
           "[Menu]\nName=Sample\n"
           "[Menu0]\nName=..\\..\\Escaped\nPath=viewer\n"
           "[Menu1]\nName=Docs\\\\Twice\nPath=viewer\n"
           "[Menu2]\nName=Kept\nPath=viewer\n"
           "[Send0]\nName=..\\Out\nPath=viewer\n"
           "[Desktop]\nName=..\\Out\nPath=viewer\n");
  MakeMenuShortcuts(*context_, context_->ini, true);
  MakeSendToShortcuts(*context_, context_->ini, true);
  MakeFolderShortcut(*context_, context_->ini, true, "Desktop");
  EXPECT_TRUE(Exists(programs_ + "/Sample/Kept.desktop"));
  // Counting every .desktop file below both temporary folders finds a stray shortcut wherever it
  // landed; the only one allowed is Kept.
  int found = 0;
  for (const std::string& top : {root_, home_}) {
    for (auto& e : std::filesystem::recursive_directory_iterator(top)) {
      if (e.path().extension() == ".desktop") ++found;
    }
  }
  EXPECT_EQ(found, 1);
}

TEST_F(ShortcutsTest, DesktopAndStartupShortcutsKeepTheirPathInLastGo) {
  WriteIni(Head() +
           "[Check]\nDesktop=1\nStartup=3\n"
           "[Desktop]\nName=Sample\nPath=viewer\nShort=\\1617\n"
           "[Startup]\nName=Sample Startup\nPath=viewer\nShow=2\nShort=Q\n");
  MakeFolderShortcut(*context_, context_->ini, true, "Desktop");
  MakeFolderShortcut(*context_, context_->ini, true, "Startup");
  const std::string desktop = folders_.desktop_dir + "/Sample.desktop";
  const std::string startup = home_ + "/.config/autostart/Sample Startup.desktop";
  ASSERT_TRUE(Exists(desktop));
  ASSERT_TRUE(Exists(startup));
  EXPECT_EQ(ValidateDesktopEntry(desktop), "");
  EXPECT_EQ(ValidateDesktopEntry(startup), "");
  EXPECT_EQ(Ini("LastGo", "Desktop"), desktop);
  EXPECT_EQ(Ini("LastGo", "Startup"), startup);
  // A state of 1 becomes 2, but the 3 given for Startup is kept. Removal sets both to 1.
  EXPECT_EQ(Ini("Check", "Desktop"), "2");
  EXPECT_EQ(Ini("Check", "Startup"), "3");
  // 1617 is 0x0651 and already contains the bits of 0x0600, so the expected value is again 1617.
  EXPECT_EQ((*ReadDesktopEntry(desktop))["X-Setup-HotKey"], std::to_string(1617 | 0x0600));
  // Index 1 is the assignment that follows "env"; Show=2 comes out as mode 7.
  EXPECT_EQ(ParseExec((*ReadDesktopEntry(startup))["Exec"])[1], "WINDOW_SHOW_COMMAND=7");
  struct stat st;
  ASSERT_EQ(stat(desktop.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  MakeFolderShortcut(*context_, context_->ini, false, "Desktop");
  MakeFolderShortcut(*context_, context_->ini, false, "Startup");
  EXPECT_FALSE(Exists(desktop));
  EXPECT_FALSE(Exists(startup));
  EXPECT_EQ(Ini("LastGo", "Desktop"), "");
  EXPECT_EQ(Ini("Check", "Desktop"), "1");
  EXPECT_EQ(Ini("Check", "Startup"), "1");
}

TEST_F(ShortcutsTest, SendToShortcutsWithSubfolders) {
  WriteIni(Head() +
           "[Check]\nSend=1\n[Send0]\nName=Sample\\To "
           "Viewer\nPath=viewer\n[Send2]\nName=Gap\nPath=viewer\n");
  MakeSendToShortcuts(*context_, context_->ini, true);
  const std::string sendto = ShellFolder(*registry_, folders_, "SendTo");
  const std::string link = sendto + "/Sample/To Viewer.desktop";
  ASSERT_TRUE(Exists(link));
  // Numbering must be without gaps: Send1 is missing, so the list ends there and Send2 is not
  // read.
  EXPECT_FALSE(Exists(sendto + "/Gap.desktop"));
  EXPECT_EQ(ValidateDesktopEntry(link), "");
  // Compared as raw text, because the field code %F, which stands for the chosen files, must be in
  // the line itself.
  EXPECT_EQ((*ReadDesktopEntry(link))["Exec"], install_ + "/viewer %F");
  EXPECT_EQ(Ini("Check", "Send"), "2");

  MakeSendToShortcuts(*context_, context_->ini, false);
  EXPECT_FALSE(Exists(sendto + "/Sample"));
  EXPECT_TRUE(Exists(sendto));
  EXPECT_EQ(Ini("Check", "Send"), "1");
}

TEST_F(ShortcutsTest, RemoveOldMenuUsesTheInstalledSetupIni) {
  WriteText(programs_ + "/Old Menu/Old.desktop", "[Desktop Entry]\n");
  WriteText(programs_ + "/Old Menu/Docs/Sub.desktop", "[Desktop Entry]\n");
  WriteText(programs_ + "/Old Menu/Kept/Sub.desktop", "[Desktop Entry]\n");
  WriteText(programs_ + "/Old Menu/Kept/mine.txt", "mine");
  WriteText(install_ + "/Setup.ini", "[Menu]\nNamed=" + programs_ +
                                         "/Old Menu\n[Menu0]\nName=Old\n[Menu1]\nName=Docs\\Sub\n"
                                         "[Menu2]\nName=Kept\\Sub\n");
  // The new ini names another menu, so whatever disappears from "Old Menu" was found through the
  // Setup.ini in the install folder.
  WriteIni(Head() + "[Menu]\nName=New\n");
  dialog_.install_folder = install_;
  RemoveOldMenu(*context_);
  EXPECT_FALSE(Exists(programs_ + "/Old Menu/Old.desktop"));
  EXPECT_FALSE(Exists(programs_ + "/Old Menu/Docs/Sub.desktop"));
  // Emptied subfolders go; a subfolder holding a file of the user stays.
  EXPECT_FALSE(Exists(programs_ + "/Old Menu/Docs"));
  EXPECT_FALSE(Exists(programs_ + "/Old Menu/Kept/Sub.desktop"));
  EXPECT_TRUE(Exists(programs_ + "/Old Menu/Kept/mine.txt"));
}

TEST_F(ShortcutsTest, StartAfterInstallOpensAndTrashesDollarEntries) {
  // [LastGo] picks what to start: key 0 names a menu entry, and DesktopAndGo=1 selects the desktop
  // shortcut. The "$" marks an entry that is thrown away after its start.
  WriteIni(Head() +
           "[Menu]\nName=Sample\n"
           "[Menu0]\nName=$Welcome\nPath=viewer\nArg=--first-run\n"
           "[LastGo]\n0=$Welcome\nDesktopAndGo=1\n"
           "[Desktop]\nName=$Tour\nPath=viewer\n");
  MakeMenuShortcuts(*context_, context_->ini, true);
  MakeFolderShortcut(*context_, context_->ini, true, "Desktop");
  // Runs after both make steps, since it works on the shortcut files they left.
  StartAfterInstall(*context_);
  ASSERT_EQ(system_.starts.size(), 2u);
  EXPECT_EQ(system_.starts[0].argv,
            (std::vector<std::string>{install_ + "/viewer", "--first-run"}));
  EXPECT_EQ(system_.starts[0].folder, install_);
  EXPECT_FALSE(Exists(programs_ + "/Sample/$Welcome.desktop"));
  // The only entry is gone, so the menu folder goes with it.
  EXPECT_FALSE(Exists(programs_ + "/Sample"));
  EXPECT_FALSE(Exists(folders_.desktop_dir + "/$Tour.desktop"));
  // The shortcut is moved to the trash below XDG_DATA_HOME, not deleted outright.
  EXPECT_TRUE(Exists(data_home_ + "/Trash/files/$Welcome.desktop"));
}

}  // namespace
}  // namespace setup
