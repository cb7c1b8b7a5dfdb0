// The built setup program on a fresh account, as an unprivileged user with an empty home
// and no display: small packages that exercise what real accounts run into (missing
// fixed folders, folders without a trash, folders that cannot be written, restart-time
// work, typed folders, associations) and what the program must then say and leave.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "setup/desktop_assoc.h"
#include "setup/desktop_entry.h"

namespace {

namespace fs = std::filesystem;
using test_support::EntriesUnder;
using test_support::FreshAccount;
using test_support::GiveToRunner;
using test_support::ReadText;
using test_support::RunResult;
using test_support::WaitFor;

constexpr std::chrono::seconds kGone(60);

class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = account_.UserFolder("package");
    const std::string built = std::string(FOLVET_BINARY_DIR) + "/setup/setup";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, package_ + "/setup");
    GiveToRunner(package_ + "/setup");
  }

  // Writes a package file the user owns (parents included).
  void Write(const std::string& path, const std::string& text) {
    std::vector<fs::path> made;
    for (fs::path p = fs::path(path).parent_path(); !fs::exists(p); p = p.parent_path()) {
      made.push_back(p);
    }
    fs::create_directories(fs::path(path).parent_path());
    for (const auto& p : made) GiveToRunner(p);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    GiveToRunner(path);
  }
  void WritePackage(const std::string& ini) { Write(package_ + "/Setup.ini", ini); }
  // A registry value the account has before setup runs (a hand-written REGEDIT4 file).
  void WriteMachineRegistry(const std::string& body) {
    Write(account_.home + "/.config/registry/HKEY_LOCAL_MACHINE.reg", "REGEDIT4\n\n" + body);
  }

  RunResult Install() { return account_.Run({package_ + "/setup"}, package_); }
  RunResult Uninstall(const std::string& install) {
    return account_.Run({install + "/setup", "uninstall"}, install);
  }
  std::string Registry(const std::string& root) const {
    return ReadText(account_.home + "/.config/registry/" + root + ".reg");
  }
  std::string Opt() const { return account_.home + "/.local/opt"; }

  // Files (not folders) under the home, outside the trash, the registry and the caches
  // (the toolkit's font cache).
  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> files;
    for (const auto& e : EntriesUnder(account_.home)) {
      if (e.rfind(account_.data + "/Trash", 0) == 0) continue;
      if (e.rfind(account_.home + "/.cache", 0) == 0) continue;
      if (e.rfind(account_.home + "/.config/registry", 0) == 0) continue;
      if (fs::is_regular_file(e)) files.push_back(e);
    }
    return files;
  }

  FreshAccount account_;
  std::string package_;
};

// A fresh home has none of the fixed folders; setup makes those it needs, and a clean
// uninstall takes everything away again without a word, even with [Del] Reboot set.
TEST_F(AccountTest, FreshHomeInstallAndUninstallLeaveNothingAndReportNothing) {
  Write(package_ + "/app.txt", "application");
  Write(package_ + "/%system%/demo.so", "library");
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n"
      "[CopyFile]\n0=app.txt\n1=%system%\\demo.so\nSelf=setup\n"
      "[Check]\nCopy=3\nDel=0\n[Del]\nAuto=1\nReboot=1\nShowError=1\n");
  ASSERT_FALSE(fs::exists(Opt()));
  const RunResult installed = Install();
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const std::string install = Opt() + "/Demo";
  EXPECT_EQ(ReadText(install + "/app.txt"), "application");
  // "%system%\demo.so" is the package's own folder named "%system%", copied into the
  // system folder, which a fresh home does not have yet.
  EXPECT_EQ(ReadText(account_.home + "/.local/lib/demo.so"), "library") << installed.output;

  const RunResult removed = Uninstall(install);
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  EXPECT_EQ(removed.output.find("Delete files and folders"), std::string::npos) << removed.output;
  EXPECT_EQ(removed.output.find("Reboot now?"), std::string::npos) << removed.output;
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(install); }, kGone));
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(Opt()); }, kGone)) << "an empty ~/.local/opt stays";
  EXPECT_FALSE(fs::exists(account_.home + "/.local/lib"));
  EXPECT_FALSE(fs::exists(account_.home + "/reboot.log"));
  EXPECT_FALSE(fs::exists(account_.config + "/autostart"));
  EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

// With ~/.local/opt there already, it stays after the uninstall.
TEST_F(AccountTest, ExistingProgramsFolderStays) {
  fs::create_directories(Opt());
  GiveToRunner(account_.home + "/.local");
  GiveToRunner(Opt());
  Write(package_ + "/app.txt", "application");
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[CopyFile]\n0=app.txt\n"
      "Self=setup\n[Check]\nCopy=3\n[Del]\nAuto=1\nShowError=1\n");
  ASSERT_EQ(Install().exit_code, 0);
  const RunResult removed = Uninstall(Opt() + "/Demo");
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  EXPECT_EQ(removed.output.find("Delete files and folders"), std::string::npos) << removed.output;
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(Opt() + "/Demo"); }, kGone));
  EXPECT_TRUE(fs::is_directory(Opt()));
}

// What waits for the next login is carried out by a copy of setup that survives the
// uninstall: not the uninstaller (scheduled for deletion itself), not the package's program.
TEST_F(AccountTest, RestartTimeWorkRunsFromACopyThatSurvives) {
  Write(package_ + "/app.txt", "application");
  Write(package_ + "/doc/guide.txt", "guide");
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[MakeDirectory]\n1=doc\n"
      "[CopyFile]\n0=app.txt\n1=doc\\guide.txt\nSelf=setup\n[Check]\nCopy=2\nDel=0\n"
      "[Del]\nAuto=1\nReboot=1\n");
  ASSERT_EQ(Install().exit_code, 0);
  const std::string install = Opt() + "/Demo";
  // A logged file that cannot go now (its folder is locked) goes at the next login.
  chmod((install + "/doc").c_str(), 0555);
  const RunResult removed = Uninstall(install);
  chmod((install + "/doc").c_str(), 0755);
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  EXPECT_NE(removed.output.find("These will delete after reboot."), std::string::npos)
      << removed.output;
  // The package is gone too before the next login.
  fs::remove_all(package_);

  const std::string entry_path = account_.config + "/autostart/setup-pending-moves.desktop";
  auto entry = setup::ReadDesktopEntry(entry_path);
  ASSERT_TRUE(entry) << entry_path;
  const std::vector<std::string> exec = setup::ParseExec((*entry)["Exec"]);
  ASSERT_EQ(exec.size(), 2u) << (*entry)["Exec"];
  EXPECT_EQ(exec[0].rfind(account_.data + "/setup/", 0), 0u) << exec[0];
  ASSERT_TRUE(fs::exists(exec[0])) << exec[0];

  // The next login.
  const RunResult login = account_.Run(exec, account_.home);
  EXPECT_EQ(login.exit_code, 0) << login.output;
  EXPECT_FALSE(fs::exists(install + "/doc"));
  EXPECT_FALSE(fs::exists(install + "/setup"));
  EXPECT_FALSE(fs::exists(install + "/Setup.ini"));
  EXPECT_FALSE(fs::exists(entry_path));
  EXPECT_FALSE(fs::exists(exec[0]));
  EXPECT_FALSE(fs::exists(account_.data + "/setup"));
}

// A folder given as "~/..." is the user's; a relative folder is refused before anything
// is installed. (The folder box is filled here from a previous installation's entry.)
TEST_F(AccountTest, TildeFoldersExpandAndRelativeFoldersAreRefused) {
  Write(package_ + "/app.txt", "application");
  const std::string ini =
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=Apps\\X\n[CopyFile]\n0=app.txt\n"
      "[Check]\nCopy=0\n[Menu]\nName=Demo\n[Menu0]\nName=App\nPath=app.txt\n[Check]\nMenu=3\n";
  const std::string key =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X]\n";
  WritePackage(ini);
  WriteMachineRegistry(key + "\"UninstallString\"=\"~/Apps/X/setup\"\n");
  const RunResult home = Install();
  EXPECT_EQ(home.exit_code, 0) << home.output;
  EXPECT_EQ(ReadText(account_.home + "/Apps/X/app.txt"), "application") << home.output;
  EXPECT_FALSE(fs::exists(package_ + "/~"));
  const std::string menu = ReadText(account_.data + "/applications/Demo/App.desktop");
  EXPECT_NE(menu.find(account_.home + "/Apps/X/app.txt"), std::string::npos) << menu;

  fs::remove_all(account_.home + "/Apps");
  WritePackage(ini);
  WriteMachineRegistry(key + "\"UninstallString\"=\"Apps/Y/setup\"\n");
  const RunResult relative = Install();
  EXPECT_NE(relative.exit_code, 0) << relative.output;
  EXPECT_NE(relative.output.find("Apps/Y"), std::string::npos) << relative.output;
  EXPECT_FALSE(fs::exists(package_ + "/Apps"));
  EXPECT_EQ(ReadText(package_ + "/Setup.ini").find("[CopiedFile]"), std::string::npos);
}

// "[Root] Name=App" means a folder at the root of the file system; an account that cannot
// write there gets the per-user programs folder instead.
TEST_F(AccountTest, PlainRootNameGoesToTheProgramsFolderWhenTheRootIsNotWritable) {
  if (access("/", W_OK) == 0 && geteuid() != 0) GTEST_SKIP() << "this account can write /";
  Write(package_ + "/app.txt", "application");
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=SetupAccountTestApp\n[CopyFile]\n0=app.txt\n"
      "Self=setup\n[Check]\nCopy=3\n");
  const RunResult installed = Install();
  EXPECT_EQ(installed.exit_code, 0) << installed.output;
  EXPECT_EQ(ReadText(Opt() + "/SetupAccountTestApp/app.txt"), "application") << installed.output;
  EXPECT_FALSE(fs::exists("/SetupAccountTestApp"));
}

// Nothing half-done: when the install folder or the working Setup.ini cannot be written,
// or the program files could not be copied, no shortcut, association, registry entry or
// uninstall entry is made, the user is told, and the exit status says it failed.
TEST_F(AccountTest, NothingIsRegisteredForAnInstallThatFailed) {
  struct Case {
    const char* name;
    bool package_read_only;
    bool programs_read_only;
    bool source_missing;
    const char* says;
  };
  const Case cases[] = {
      {"package folder not writable", true, false, false, "Setup.ini"},
      {"install root read-only", false, true, false, "Demo"},
      {"a program file missing", false, false, true, "Could not copy these"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshAccount account;
    const std::string package = account.UserFolder("package");
    fs::copy_file(std::string(FOLVET_BINARY_DIR) + "/setup/setup", package + "/setup");
    auto write = [](const std::string& path, const std::string& text) {
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
      GiveToRunner(path);
    };
    GiveToRunner(package + "/setup");
    write(package + "/app", "#!/bin/sh\n");
    if (!c.source_missing) write(package + "/data.txt", "data");
    write(package + "/Setup.ini",
          "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n"
          "[CopyFile]\n0=app\n1=data.txt\nSelf=setup\n"
          "[Check]\nCopy=3\nMenu=3\nDesktop=3\nExt=3\n[Menu]\nName=Demo\n"
          "[Menu0]\nName=Demo\nPath=app\n[Desktop]\nName=Demo\nPath=app\n"
          "[Ext0]\nExt=.setupaccounttest\nKind=Demo.Doc\nVerb=open\nCommand=app %1\n"
          "[Reg]\nMake0=HKEY_CURRENT_USER\\Software\\Demo\\\\Path\\%root%\n");
    if (c.programs_read_only) {
      const std::string ro = account.root + "/read-only";
      fs::create_directories(ro);
      chmod(ro.c_str(), 0555);
      write(account.home + "/.config/registry/HKEY_LOCAL_MACHINE.reg",
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
            "\"ProgramFilesDir\"=\"" +
                ro + "\"\n");
      GiveToRunner(account.home + "/.config");
      GiveToRunner(account.home + "/.config/registry");
    }
    if (c.package_read_only) {
      // Unpacked by someone else: the user may read it but not write into it.
      if (geteuid() == 0) {
        EXPECT_EQ(chown(package.c_str(), 0, 0), 0);
        EXPECT_EQ(chown((package + "/Setup.ini").c_str(), 0, 0), 0);
      }
      chmod((package + "/Setup.ini").c_str(), 0444);
      chmod(package.c_str(), 0555);
    }
    const std::string before = ReadText(package + "/Setup.ini");
    const RunResult run = account.Run({package + "/setup"}, package);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    const std::string hklm = ReadText(account.home + "/.config/registry/HKEY_LOCAL_MACHINE.reg") +
                             ReadText(account.home + "/.config/registry/HKEY_CURRENT_USER.reg") +
                             ReadText(account.home + "/.config/registry/HKEY_CLASSES_ROOT.reg");
    EXPECT_EQ(hklm.find("Uninstall\\Demo"), std::string::npos) << hklm;
    EXPECT_EQ(hklm.find("Demo.Doc"), std::string::npos) << hklm;
    EXPECT_EQ(hklm.find("Software\\Demo"), std::string::npos) << hklm;
    for (const auto& e : EntriesUnder(account.home)) {
      EXPECT_NE(fs::path(e).extension(), ".desktop") << e;
    }
    if (!c.source_missing) {
      EXPECT_FALSE(fs::exists(account.home + "/.local/opt/Demo/app")) << run.output;
    }
    if (c.package_read_only) {
      EXPECT_EQ(ReadText(package + "/Setup.ini"), before);
    }
  }
}

// An install folder on a mount without a trash: the logged files are deleted outright,
// and the uninstall ends as it would elsewhere.
TEST_F(AccountTest, UninstallDeletesWhereThereIsNoTrash) {
  const std::string shm = "/dev/shm";
  if (!fs::is_directory(shm)) GTEST_SKIP() << "no /dev/shm";
  const test_support::TempFolder folder("setup-account", shm);
  if (folder.path().empty()) GTEST_SKIP() << "no /dev/shm";
  const std::string programs = folder.path();
  chmod(programs.c_str(), 0755);
  GiveToRunner(programs);
  {
    // Only meaningful where the trash really refuses.
    const std::string probe = programs + "/probe";
    std::ofstream(probe) << "x";
    GiveToRunner(probe);
    const RunResult trashed = account_.Run({"gio", "trash", probe}, account_.home);
    if (trashed.exit_code == 0 || !fs::exists(probe)) GTEST_SKIP() << "this mount has a trash";
    fs::remove(probe);
  }
  Write(package_ + "/app.txt", "application");
  Write(package_ + "/doc/guide.txt", "guide");
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[MakeDirectory]\n1=doc\n"
      "[CopyFile]\n0=app.txt\n1=doc\\guide.txt\nSelf=setup\n[Check]\nCopy=3\n[Del]\nAuto=1\n");
  WriteMachineRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
      "\"ProgramFilesDir\"=\"" +
      programs + "\"\n");
  ASSERT_EQ(Install().exit_code, 0);
  const std::string install = programs + "/Demo";
  ASSERT_TRUE(fs::exists(install + "/doc/guide.txt"));
  const RunResult removed = Uninstall(install);
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  EXPECT_FALSE(fs::exists(install + "/app.txt")) << removed.output;
  EXPECT_FALSE(fs::exists(install + "/doc")) << removed.output;
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(install); }, kGone));
  EXPECT_EQ(Registry("HKEY_LOCAL_MACHINE").find("Uninstall\\Demo]"), std::string::npos);
}

// A file that can neither be trashed nor deleted keeps the uninstaller and its entry, so
// the user can try again, and the uninstall says what is left and that it failed.
TEST_F(AccountTest, UninstallThatCannotRemoveAFileSaysSoAndKeepsTheUninstaller) {
  Write(package_ + "/app.txt", "application");
  Write(package_ + "/doc/guide.txt", "guide");
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[MakeDirectory]\n1=doc\n"
      "[CopyFile]\n0=app.txt\n1=doc\\guide.txt\nSelf=setup\n[Check]\nCopy=3\n[Del]\nAuto=1\n");
  ASSERT_EQ(Install().exit_code, 0);
  const std::string install = Opt() + "/Demo";
  // The folder of a logged file is locked: nothing in it can go.
  chmod((install + "/doc").c_str(), 0555);
  const RunResult removed = Uninstall(install);
  chmod((install + "/doc").c_str(), 0755);
  EXPECT_NE(removed.exit_code, 0) << removed.output;
  EXPECT_NE(removed.output.find(install + "/doc/guide.txt"), std::string::npos) << removed.output;
  EXPECT_EQ(removed.output.find("Uninstall completed."), std::string::npos) << removed.output;
  EXPECT_TRUE(fs::exists(install + "/setup"));
  EXPECT_TRUE(fs::exists(install + "/Setup.ini"));
  EXPECT_NE(Registry("HKEY_LOCAL_MACHINE").find("Uninstall\\Demo]"), std::string::npos);
  // Once the lock is gone the retry finishes the job.
  const RunResult again = Uninstall(install);
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(install); }, kGone)) << again.output;
}

// An added verb must never become the default handler: the handler the desktop chose
// before the install stays the default, and the uninstall gives back the old state.
TEST_F(AccountTest, AddedVerbDoesNotBecomeTheDefault) {
  if (system("command -v gio >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gio";
  const std::string mime_type = "text/plain";
  Write(account_.data + "/applications/viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nMimeType=text/plain;\n");
  // Installed as programs are: with the desktop's cache of its folder.
  account_.Run({"update-desktop-database", account_.data + "/applications"}, account_.home);
  auto default_handler = [&] {
    const RunResult r = account_.Run({"gio", "mime", mime_type}, account_.home);
    const std::size_t colon = r.output.find(": ");
    const std::size_t end = r.output.find('\n');
    if (r.output.find("Default application") != 0 || colon == std::string::npos) return r.output;
    return r.output.substr(colon + 2, end - colon - 2);
  };
  const std::string before = default_handler();
  ASSERT_NE(before.find(".desktop"), std::string::npos) << before;
  Write(package_ + "/printer", "#!/bin/sh\n");
  chmod((package_ + "/printer").c_str(), 0755);
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[CopyFile]\n0=printer\n"
      "Self=setup\n[Check]\nCopy=3\nExt=3\n[Del]\nAuto=1\n"
      "[Ext0]\nExt=.txt\nKind=Demo.Text\nVerb=Print with Demo\nVerb2=Print with Demo\n"
      "Command=printer /Print %1\n");
  const RunResult installed = Install();
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const std::string list = ReadText(account_.config + "/mimeapps.list");
  ASSERT_NE(list.find("Demo"), std::string::npos) << list;
  EXPECT_EQ(default_handler(), before) << list;

  ASSERT_EQ(Uninstall(Opt() + "/Demo").exit_code, 0);
  EXPECT_FALSE(fs::exists(account_.config + "/mimeapps.list"))
      << ReadText(account_.config + "/mimeapps.list");
  EXPECT_EQ(default_handler(), before);
}

// Desktop entries of an install folder with a blank, in the command's unquoted form, a
// literal [Reg] value, and a [Go2] program named with "%root%\".
TEST_F(AccountTest, BlanksBackslashesAndLiteralData) {
  const std::string programs = account_.UserFolder("My Programs");
  Write(package_ + "/viewer", "#!/bin/sh\n");
  Write(package_ + "/tool.sh", "#!/bin/sh\necho ran > \"$HOME/tool-ran\"\n");
  chmod((package_ + "/viewer").c_str(), 0755);
  chmod((package_ + "/tool.sh").c_str(), 0755);
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n"
      "[CopyFile]\n0=viewer\n1=tool.sh\nSelf=setup\n[Check]\nCopy=3\nExt=3\n[Del]\nAuto=1\n"
      "[Ext0]\nExt=.setupaccountdoc\nKind=Demo.Doc\nVerb=open\nCommand=viewer %1\n"
      "[Reg]\nMake0=HKEY_CURRENT_USER\\Software\\Demo\\\\User\\!DOMAIN\\user\n"
      "[Go2]\nMake0=\"%root%\\tool.sh\";;hide\n");
  WriteMachineRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
      "\"ProgramFilesDir\"=\"" +
      programs + "\"\n");
  const RunResult installed = Install();
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const std::string install = programs + "/Demo";

  std::string handler;
  for (const auto& e : EntriesUnder(account_.data + "/applications")) {
    if (ReadText(e).find("X-Setup-Extension=.setupaccountdoc") != std::string::npos) handler = e;
  }
  ASSERT_FALSE(handler.empty());
  auto keys = setup::ReadDesktopEntry(handler);
  ASSERT_TRUE(keys);
  const std::vector<std::string> exec = setup::ParseExec((*keys)["Exec"]);
  // One program (the field code %f is not an argument of its own).
  ASSERT_EQ(exec.size(), 1u) << (*keys)["Exec"];
  EXPECT_EQ(exec[0], install + "/viewer");
  EXPECT_NE((*keys)["Exec"].find(" %f"), std::string::npos);

  EXPECT_NE(Registry("HKEY_CURRENT_USER").find("\"User\"=\"DOMAIN\\\\user\""), std::string::npos)
      << Registry("HKEY_CURRENT_USER");
  EXPECT_TRUE(WaitFor([&] { return fs::exists(account_.home + "/tool-ran"); }, kGone))
      << installed.output;
}

// setup without a Setup.ini says what it is and what is missing, and writes nothing.
TEST_F(AccountTest, NoSetupIniHelpAndVersion) {
  const RunResult bare = account_.Run({package_ + "/setup"}, package_);
  EXPECT_NE(bare.exit_code, 0);
  EXPECT_NE(bare.output.find("Setup.ini"), std::string::npos) << bare.output;
  EXPECT_FALSE(fs::exists(package_ + "/Setup.ini"));

  const RunResult help = account_.Run({package_ + "/setup", "--help"}, package_);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("Setup.ini"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("uninstall"), std::string::npos) << help.output;
  const RunResult version = account_.Run({package_ + "/setup", "--version"}, package_);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output.rfind("setup ", 0), 0u) << version.output;
  EXPECT_FALSE(fs::exists(package_ + "/Setup.ini"));
}

// Menu entries land in a menu category, with a comment.
TEST_F(AccountTest, MenuEntriesCarryCommentAndCategories) {
  Write(package_ + "/app", "#!/bin/sh\n");
  chmod((package_ + "/app").c_str(), 0755);
  WritePackage(
      "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[CopyFile]\n0=app\n"
      "[Check]\nMenu=3\n[Menu]\nName=Demo\n[Menu0]\nName=Demo\nPath=app\n"
      "Comment=Prints text files\nCategories=Office;Printing;\n[Menu1]\nName=Other\nPath=app\n");
  ASSERT_EQ(Install().exit_code, 0);
  auto chosen = setup::ReadDesktopEntry(account_.data + "/applications/Demo/Demo.desktop");
  ASSERT_TRUE(chosen);
  EXPECT_EQ((*chosen)["Comment"], "Prints text files");
  EXPECT_EQ((*chosen)["Categories"], "Office;Printing;");
  auto plain = setup::ReadDesktopEntry(account_.data + "/applications/Demo/Other.desktop");
  ASSERT_TRUE(plain);
  EXPECT_FALSE((*plain)["Comment"].empty());
  EXPECT_FALSE((*plain)["Categories"].empty());
}

}  // namespace

// A disk that fills while the log is written (a file-size limit stands in for it): the
// installation is reported as failed and nothing is registered for it.
TEST_F(AccountTest, InstallWhoseLogCannotBeWrittenFailsAndRegistersNothing) {
  std::string files, comment;
  for (int i = 0; i < 30; ++i) {
    Write(package_ + "/file" + std::to_string(i) + ".txt", "data");
    files += std::to_string(i) + "=file" + std::to_string(i) + ".txt\n";
  }
  for (int i = 0; i < 40; ++i) comment += "; padding of the package's own description\n";
  WritePackage(comment + "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n[CopyFile]\n" +
               files + "[Check]\nMenu=3\n[Menu]\nName=Demo\n[Menu0]\nName=Demo\nPath=file0.txt\n");
  ASSERT_LT(fs::file_size(package_ + "/Setup.ini"), 2900u);
  account_.file_size_limit = 3000;
  const RunResult run = Install();
  account_.file_size_limit = 0;
  EXPECT_NE(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("could not be written"), std::string::npos) << run.output;
  const std::string hklm = Registry("HKEY_LOCAL_MACHINE");
  EXPECT_NE(hklm.find("ProgramFilesDir"), std::string::npos) << "the registry was writable";
  EXPECT_EQ(hklm.find("Uninstall\\Demo"), std::string::npos) << hklm;
  EXPECT_FALSE(fs::exists(account_.data + "/applications/Demo"));
}
