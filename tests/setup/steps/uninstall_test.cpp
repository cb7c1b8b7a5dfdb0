/*
 * Covers the uninstall entry in the registry, the removal of a program's keys, and the report on
 * files an uninstall leaves behind. Registry tests use the in-memory registry of the fixture and
 * look at the keys after RegisterUninstall or UnregisterProgram. Leftover tests write an install
 * log into the ini beside real files in the install folder, then ask ListLeftovers or
 * ShowLeftoverMessage what remains. With Reboot set, the same items must also appear in the list
 * of pending moves.
 */
#include "setup/uninstall.h"

#include <gtest/gtest.h>

#include "setup/reboot.h"
#include "step_fixture.h"

namespace setup {
namespace {

using platform::RegRoot;

class UninstallTest : public StepTest {};

TEST_F(UninstallTest, UninstallStringQuotesTheProgramPath) {
  // The blank in "My Apps" is what makes the quotes matter: unquoted, the path would end at "My".
  const std::string folder = home_ + "/My Apps/Sample";
  const struct {
    const char* auto_value;
    std::string expected;
  } cases[] = {
      {"0", "\"" + folder + "/setup\""},
      {"1", "\"" + folder + "/setup\" uninstall"},
  };
  for (const auto& c : cases) {
    WriteIni("[Setup]\nName=Sample Product\n[Root]\nName=Sample\nNamed=" + folder +
             "\n[Del]\nAuto=" + c.auto_value + "\n");
    RegisterUninstall(*context_);
    // The key is named after [Root] Name, while the displayed name comes from [Setup] Name.
    const std::string key = std::string(kUninstallKey) + "\\Sample";
    EXPECT_EQ(RegString(RegRoot::kLocalMachine, key, "UninstallString"), c.expected);
    EXPECT_EQ(RegString(RegRoot::kLocalMachine, key, "DisplayName"), "Sample Product");
    // The folder resolver of the next run reads the quoted form back.
    EXPECT_EQ(FolderFromUninstallString(c.expected), folder);
  }
}

TEST_F(UninstallTest, UnregisterRemovesEntryAndCompanyTreeUnderBothRoots) {
  // The keys are made under both roots because the company tree must go from each. "Other Co" is a
  // neighbour that shows the removal stays within its own key.
  for (RegRoot root : {RegRoot::kCurrentUser, RegRoot::kLocalMachine}) {
    registry_->CreateKey(root, "SOFTWARE\\Sample Co\\Settings");
    registry_->CreateKey(root, "SOFTWARE\\Other Co");
  }
  WriteIni("[Root]\nName=Sample\nNamed=/opt/Sample\n[Registry]\nCompany=Sample Co\n");
  RegisterUninstall(*context_);
  UnregisterProgram(*context_);
  EXPECT_FALSE(
      registry_->KeyExists(RegRoot::kLocalMachine, std::string(kUninstallKey) + "\\Sample"));
  for (RegRoot root : {RegRoot::kCurrentUser, RegRoot::kLocalMachine}) {
    EXPECT_FALSE(registry_->KeyExists(root, "SOFTWARE\\Sample Co"));
    EXPECT_TRUE(registry_->KeyExists(root, "SOFTWARE\\Other Co"));
  }
}

TEST_F(UninstallTest, RegistryNamesThatReachOtherKeysAreIgnored) {
  registry_->CreateKey(RegRoot::kCurrentUser, "SOFTWARE\\Keep\\Me");
  registry_->CreateKey(RegRoot::kLocalMachine, std::string(kUninstallKey) + "\\Other");
  // A lone backslash, a ".." part and a trailing backslash could each turn the joined path into a
  // parent or a neighbour key. In the last case the bad program name must not widen the removal to
  // the whole company key.
  for (const char* ini : {"[Root]\nName=\\\n[Registry]\nCompany=\\\n",
                          "[Root]\nName=x\\..\n[Registry]\nCompany=Keep\\\nName=Me\n",
                          "[Registry]\nCompany=Keep\nName=\\\n"}) {
    WriteIni(ini);
    UnregisterProgram(*context_);
  }
  // The keys are made once before the loop, so a removal in any of the three passes would show
  // here.
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "SOFTWARE\\Keep\\Me"));
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kLocalMachine, std::string(kUninstallKey) + "\\Other"));
}

class LeftoverTest : public UninstallTest {
 protected:
  // No deletion step runs before the leftover checks, so the files count as left simply because
  // they exist; "locked" is just a name, with no permissions changed.
  void SetUp() override {
    UninstallTest::SetUp();
    WriteText(install_ + "/setup", "program");
    WriteText(install_ + "/Setup.ini", "");
    WriteText(install_ + "/bin/locked", "x");
    std::filesystem::create_directories(install_ + "/bin");
  }
  // The log lists the install folder before its subfolder bin, in the order they were made. The
  // text ends inside [Del], so the argument only supplies keys of that section.
  std::string Log(const std::string& del) {
    return "[Root]\nNamed=" + install_ + "\n[CopiedFile]\nCount=1\n0=" + install_ +
           "/bin/locked\n[MakedDirectory]\nCount=2\n0=" + install_ + "\n1=" + install_ +
           "/bin\n[Del]\n" + del;
  }
};

TEST_F(LeftoverTest, ShowErrorListsWhatIsLeft) {
  WriteIni(Log("ShowError=1\n"));
  // A file missing from the log is not named in the message, although it keeps the install folder
  // from being empty.
  WriteText(install_ + "/notes.txt", "mine");
  ASSERT_TRUE(ShowLeftoverMessage(*context_));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Delete files and folders");
  // Folders appear in reverse order of the log, bin before the folder that contains it.
  EXPECT_EQ(messages_.shown[0].text, "Could not delete these...\n\n" + install_ + "/bin/locked\n" +
                                         install_ + "/bin\n" + install_ + "\n");
  EXPECT_FALSE(flags_.reboot_to_delete);
  EXPECT_EQ(dialog_.host_repaints, 1);
}

TEST_F(LeftoverTest, RebootSchedulesEveryItemAndThePrograms) {
  WriteIni(Log("Reboot=1\n"));
  ASSERT_TRUE(ShowLeftoverMessage(*context_));
  EXPECT_TRUE(flags_.reboot_to_delete);
  // The install folder still holds bin, so it is listed (and scheduled) once.
  EXPECT_EQ(messages_.shown[0].text, "These will delete after reboot.\n\n" + install_ +
                                         "/bin/locked\n" + install_ + "/bin\n" + install_ + "\n");
  std::vector<std::string> scheduled;
  for (const auto& move : ReadPendingMoves(PendingMoveFiles::FromEnvironment())) {
    // A pending move without a target is a deletion.
    EXPECT_FALSE(move.target.has_value());
    scheduled.push_back(move.source);
  }
  // The order matters at restart: a folder can only be removed once it is empty, so files come
  // first and the install folder last. The program and ini at the head are those of the running
  // context, in the package folder.
  EXPECT_EQ(scheduled,
            (std::vector<std::string>{context_->program_path, ini_path_, install_ + "/bin/locked",
                                      install_ + "/bin", install_}));
}

TEST_F(LeftoverTest, FolderWithOnlySetupAndHiddenEntriesIsNoLeftover) {
  WriteIni(Log("ShowError=1\n"));
  // This removes the logged file and its folder, leaving the install folder with setup, Setup.ini
  // and a hidden file, none of which counts.
  std::filesystem::remove_all(install_ + "/bin");
  WriteText(install_ + "/.hidden", "");
  EXPECT_EQ(ListLeftovers(*context_, nullptr), 0u);
  WriteText(install_ + "/notes.txt", "mine");
  // The result is the length of the list text, also when no string is passed in: the folder's path
  // plus one newline.
  EXPECT_EQ(ListLeftovers(*context_, nullptr), install_.size() + 1);
}

TEST_F(LeftoverTest, NothingShownWithoutShowErrorOrReboot) {
  WriteIni(Log(""));
  EXPECT_GT(ListLeftovers(*context_, nullptr), 0u);
  EXPECT_FALSE(ShowLeftoverMessage(*context_));
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(LeftoverTest, WithoutAnInstallFolderRelativeEntriesAreLeftAlone) {
  // No [Root] Named: a pattern would resolve in whatever folder setup runs in.
  WriteIni("[Del]\n0=*.*\n[DirRemove]\n1=bin\n[CopiedFile]\nCount=1\n0=relative.txt\n");
  // If relative entries were followed, [DirRemove] would hit this folder and the pattern *.* would
  // match Setup.ini.
  WriteText(package_ + "/bin/keep", "x");
  const std::filesystem::path previous = std::filesystem::current_path();
  ASSERT_EQ(chdir(package_.c_str()), 0);
  DeleteInstalledFiles(*context_);
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before the temporary folder is removed.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(Exists(ini_path_));
  EXPECT_TRUE(Exists(package_ + "/bin/keep"));
  EXPECT_EQ(ListLeftovers(*context_, nullptr), 0u);
}

}  // namespace
}  // namespace setup
