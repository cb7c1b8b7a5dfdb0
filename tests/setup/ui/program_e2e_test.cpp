// The built setup program as a user runs it, without a display, in a private HOME, XDG
// folders and registry: an automatic installation, the uninstall the installed copy
// runs with "uninstall", its self-removal, and runs that have nothing to do.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "program_run.h"
#include "tests/setup/setup_test_env.h"

namespace {

namespace fs = std::filesystem;
using setup_test::ReadText;
using setup_test::WriteText;

// Long enough for a run and for the removal it leaves behind, under load.
constexpr std::chrono::seconds kRunLimit(120);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
    home_ = root_ + "/home";
    package_ = root_ + "/package";
    fs::create_directories(home_);
    fs::create_directories(package_);
    const std::string built = std::string(FOLVET_BINARY_DIR) + "/setup/setup";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, package_ + "/setup");
  }
  // Runs a program with the private environment and no display; returns its exit code.
  // What it writes goes to stderr.txt in the test's folder.
  int Run(const std::vector<std::string>& args, const std::string& folder,
          const std::map<std::string, std::string>& extra_env = {}) {
    std::map<std::string, std::string> env = {
        {"HOME", home_},
        {"XDG_DATA_HOME", home_ + "/.local/share"},
        {"XDG_CONFIG_HOME", home_ + "/.config"},
        {"XDG_CACHE_HOME", home_ + "/.cache"},
        {"XDG_RUNTIME_DIR", root_},
        {"REGISTRY_HOME", root_ + "/registry"},
        {"SETUP_REBOOT_LOG", root_ + "/reboot.log"},
        {"PATH", "/usr/bin:/bin"},
        {"LANG", "C.UTF-8"},
    };
    for (const auto& [name, value] : extra_env) env[name] = value;
    const test_support::RunResult run = test_support::RunProgram(args, env, folder, kRunLimit);
    std::ofstream(root_ + "/stderr.txt", std::ios::binary | std::ios::app) << run.output;
    return run.exit_code;
  }

  static bool WaitUntilGone(const std::string& path) {
    return test_support::WaitFor([&] { return !fs::exists(path); }, kRunLimit);
  }

  test_support::TempFolder folder_{"setupui-e2e"};
  std::string root_, home_, package_;
};

TEST_F(ProgramTest, InstallsThenUninstallsAndRemovesItself) {
  WriteText(package_ + "/app.txt", "application");
  WriteText(package_ + "/doc/guide.txt", "guide");
  WriteText(package_ + "/Setup.ini",
            "[Setup]\nName=Demo\nAuto=1\n[Root]\nName=%programs%\\Demo\n"
            "[CopyFile]\n0=app.txt\n1=doc\\guide.txt\n"
            "[MakeDirectory]\n1=doc\n[Check]\nCopy=0\nDel=0\n[Del]\nAuto=1\n");
  ASSERT_EQ(Run({"./setup"}, package_), 0) << ReadText(root_ + "/stderr.txt");

  const std::string installed = home_ + "/.local/opt/Demo";
  EXPECT_EQ(ReadText(installed + "/app.txt"), "application");
  EXPECT_EQ(ReadText(installed + "/doc/guide.txt"), "guide");
  ASSERT_TRUE(fs::exists(installed + "/setup"));
  ASSERT_TRUE(fs::exists(installed + "/Setup.ini"));
  const std::string hklm = ReadText(root_ + "/registry/HKEY_LOCAL_MACHINE.reg");
  EXPECT_NE(hklm.find(installed + "/setup\\\" uninstall"), std::string::npos) << hklm;
  // The package itself is untouched.
  EXPECT_TRUE(fs::exists(package_ + "/app.txt"));

  ASSERT_EQ(Run({installed + "/setup", "uninstall"}, installed), 0)
      << ReadText(root_ + "/stderr.txt");
  EXPECT_FALSE(fs::exists(installed + "/app.txt"));
  // The "remove" run it started waits a moment before it deletes the program file.
  EXPECT_TRUE(fs::exists(installed + "/setup"));
  EXPECT_TRUE(WaitUntilGone(installed + "/setup"));
  EXPECT_TRUE(WaitUntilGone(installed));
  const std::string trash = home_ + "/.local/share/Trash";
  EXPECT_TRUE(fs::exists(trash + "/files/Setup.ini"));
  EXPECT_NE(ReadText(trash + "/info/Setup.ini.trashinfo").find("Path="), std::string::npos);
  EXPECT_EQ(ReadText(root_ + "/registry/HKEY_LOCAL_MACHINE.reg").find("Uninstall\\Demo]"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(root_ + "/reboot.log"));
}

TEST_F(ProgramTest, RunsWithNothingToDoEndWithoutInstalling) {
  // An empty Setup.ini, and one that would wait for a click nobody can give. (A missing
  // one is an error: see the account tests.)
  for (const std::string& ini :
       {std::string("\n"), std::string("[Setup]\nName=Demo\n[Root]\nName=Demo\n"
                                       "[CopyFile]\n0=setup\n[Readme]\nDone=2\n"
                                       "File=missing.txt\n[Go]\nAgree=1\n")}) {
    WriteText(package_ + "/Setup.ini", ini);
    EXPECT_EQ(Run({"./setup"}, package_), 0) << ReadText(root_ + "/stderr.txt");
    EXPECT_FALSE(fs::exists(home_ + "/.local/opt/Demo"));
    EXPECT_FALSE(fs::exists("/Demo"));
  }
  EXPECT_TRUE(fs::exists(package_ + "/setup"));
}

// The screenshot switch lives in a harness of its own, not in the product: the harness
// pictures the waiting dialog also without a display, cancels it and installs nothing;
// setup itself ignores the old environment switch.
TEST_F(ProgramTest, ScreenshotHarnessPicturesTheDialogAndTheProgramHasNoSuchSwitch) {
  WriteText(package_ + "/app.txt", "application");
  WriteText(package_ + "/Setup.ini",
            "[Setup]\nName=Demo\n[Root]\nName=%programs%\\Demo\n[CopyFile]\n0=app.txt\n");
  const std::string shot = root_ + "/shot.png";
  ASSERT_EQ(Run({SETUP_SCREENSHOT_PROGRAM, shot, package_ + "/setup"}, package_), 0)
      << ReadText(root_ + "/stderr.txt");
  const QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull()) << ReadText(root_ + "/stderr.txt");
  EXPECT_GT(picture.width(), 100);
  EXPECT_GT(picture.height(), 100);
  EXPECT_FALSE(fs::exists(home_ + "/.local/opt/Demo"));

  // A picture that cannot be saved is a failure of the harness.
  EXPECT_EQ(
      Run({SETUP_SCREENSHOT_PROGRAM, root_ + "/missing/shot.png", package_ + "/setup"}, package_),
      3);

  const std::string ignored = root_ + "/ignored.png";
  EXPECT_EQ(Run({"./setup"}, package_, {{"SETUP_SCREENSHOT", ignored}}), 0);
  EXPECT_FALSE(fs::exists(ignored));
  EXPECT_FALSE(fs::exists(home_ + "/.local/opt/Demo"));
}

}  // namespace
