// Folvet's install package from the outside: scripts/package builds it, the packaged
// setup installs it without a display in a private home, the installed Folvet prints the
// examples to PDF, the desktop lists Folvet's print entry for text files, and the
// installed "setup uninstall" takes everything away again (into the trash).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "files.h"
#include "platform/strings.h"
#include "program_run.h"
#include "setup/desktop_assoc.h"
#include "setup/desktop_entry.h"
#include "setup/setup_ini.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadText;
using test_support::RunProgram;
using test_support::RunResult;
using test_support::WaitFor;

using platform::Lower;

using test_support::HaveProgram;

std::vector<std::string> FilesUnder(const std::string& folder) {
  return test_support::EntriesUnder(folder);
}

// The package, built once for all tests of this program from this tree's build folder
// and unpacked into `folder` as a user would.
std::string UnpackedPackage(const std::string& folder,
                            const std::map<std::string, std::string>& env) {
  static std::string archive;
  static std::string failure;
  if (archive.empty() && failure.empty()) {
    // Removed when the test program ends.
    static const test_support::TempFolder build_folder("package-build");
    const std::string out = build_folder.path() + "/out";
    std::map<std::string, std::string> package_env = env;
    package_env["PACKAGE_BUILD_DIR"] = FOLVET_BINARY_DIR;
    package_env["PACKAGE_OUT_DIR"] = out;
    package_env["PACKAGE_NO_BOOTSTRAP"] = "1";
    // CTest runs each test case as a process of its own, in parallel: one build at a time.
    const int lock =
        open(FOLVET_BINARY_DIR "/package-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    RunResult packaged = RunProgram({FOLVET_SOURCE_DIR "/scripts/package"}, package_env,
                                    FOLVET_SOURCE_DIR, std::chrono::seconds(1800));
    if (packaged.exit_code != 0 ||
        packaged.output.find(out + "/Folvet.tar.gz") == std::string::npos) {
      failure = packaged.output;
    } else {
      archive = out + "/Folvet.tar.gz";
    }
    if (lock >= 0) close(lock);
  }
  EXPECT_TRUE(failure.empty()) << failure;
  if (archive.empty()) return std::string();
  fs::create_directories(folder);
  test_support::RunProgram({"/bin/tar", "-xzf", archive, "-C", folder}, env, "/",
                           std::chrono::seconds(60));
  // The user who unpacked it owns it.
  for (const auto& e : FilesUnder(folder)) test_support::GiveToRunner(e);
  test_support::GiveToRunner(folder);
  return folder + "/Folvet";
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
    home_ = root_ + "/home";
    fs::create_directories(home_);
    data_ = home_ + "/.local/share";
    config_ = home_ + "/.config";
    registry_ = root_ + "/registry";
    pdf_ = root_ + "/pdf";
    fs::create_directories(pdf_);
    env_ = {
        {"HOME", home_},
        {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
        {"XDG_DATA_HOME", data_},
        {"XDG_CONFIG_HOME", config_},
        {"XDG_CACHE_HOME", home_ + "/.cache"},
        {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
        {"REGISTRY_HOME", registry_},
        {"FOLVET_PDF_DIR", pdf_},
        // No CUPS destination, so the built-in PDF printer is the default.
        {"CUPS_SERVER", root_ + "/no-cups.sock"},
        {"LANG", "C.UTF-8"},
        {"TMPDIR", root_},
    };
  }
  void TearDown() override {
    if (HasFailure()) folder_.Keep();
  }

  std::string RegistryText() const {
    std::string all;
    for (const auto& f : FilesUnder(registry_)) {
      if (fs::is_regular_file(f)) all += ReadText(f);
    }
    return all;
  }

  test_support::TempFolder folder_{"package-test"};
  std::string root_, home_, data_, config_, registry_, pdf_;
  std::map<std::string, std::string> env_;
};

TEST_F(PackageTest, InstallPrintAssociateAndUninstallLeavesNothing) {
  // 1, 2. The package, built from this tree's build folder and unpacked as a user would.
  const std::string package = UnpackedPackage(root_ + "/unpacked", env_);
  ASSERT_FALSE(package.empty());
  for (const char* f :
       {"setup", "Setup.ini", "folvet", "libfolvet-window.so", "icons/folvet.svg", "ReadMe.txt",
        "ReadMe_en.txt", "folvet.html", "folvet-help/main-window.png"}) {
    EXPECT_TRUE(fs::exists(package + "/" + f)) << f;
  }
  const setup::SetupIni test_ini(package + "/Setup.ini");
  test_ini.Write("Setup", "Auto", "1");
  // The offered desktop and login entries chosen too, so their removal is checked.
  test_ini.Write("Check", "Desktop", "2");
  test_ini.Write("Check", "Startup", "2");

  // 3. Install with no display and nobody to click.
  RunResult installed = RunProgram({package + "/setup"}, env_, package, std::chrono::seconds(120));
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const std::string install = home_ + "/.local/opt/Folvet";
  for (const char* f :
       {"folvet", "icons/folvet.svg", "ReadMe.txt", "ReadMe_en.txt", "setup", "Setup.ini",
        "folvet.html", "folvet-help/printed-page.png", "man/man1/folvet.1", "man/ja/man1/folvet.1",
        "cups/folvettopdf", "cups/folvettopdf.convs", "libfolvet-window.so"}) {
    EXPECT_TRUE(fs::exists(install + "/" + f)) << f << "\n" << installed.output;
  }
  EXPECT_TRUE(fs::exists(data_ + "/applications/Folvet/Folvet.desktop"));
  EXPECT_TRUE(fs::exists(home_ + "/Desktop/Folvet.desktop"));
  // From login Folvet starts minimised, for resident printing.
  auto autostart = setup::ReadDesktopEntry(config_ + "/autostart/Folvet.desktop");
  ASSERT_TRUE(autostart);
  EXPECT_EQ((*autostart)["Exec"], "env WINDOW_SHOW_COMMAND=7 " + install + "/folvet");
  EXPECT_NE(RegistryText().find("Uninstall\\Folvet]"), std::string::npos);

  // Every desktop entry setup made passes the validator.
  std::vector<std::string> entries;
  for (const auto& f : FilesUnder(home_)) {
    if (fs::path(f).extension() == ".desktop") entries.push_back(f);
  }
  EXPECT_GE(entries.size(), 5u);  // menu, desktop, login, Send To, the .txt print entry
  if (HaveProgram("desktop-file-validate")) {
    for (const auto& e : entries) {
      RunResult v = RunProgram({"desktop-file-validate", e}, env_, root_, std::chrono::seconds(30));
      EXPECT_EQ(v.exit_code, 0) << e << "\n" << v.output;
    }
  }

  // 4. The desktop's handlers of text/plain include Folvet's print entry, which runs
  // the installed Folvet.
  const std::string list = ReadText(config_ + "/mimeapps.list");
  auto added = setup::MimeAppsValue(list, "Added Associations", "text/plain");
  ASSERT_TRUE(added) << list;
  std::string id;
  for (const auto& e : entries) {
    auto keys = setup::ReadDesktopEntry(e);
    if (keys && (*keys)["MimeType"] == "text/plain;") id = fs::path(e).filename().string();
  }
  ASSERT_FALSE(id.empty());
  EXPECT_NE(added->find(id), std::string::npos) << *added;
  // Our print entry never becomes the default (the default the desktop had may be
  // written down, so the added entry cannot take its place).
  const auto text_default = setup::MimeAppsValue(list, "Default Applications", "text/plain");
  EXPECT_TRUE(!text_default || text_default->find(id) == std::string::npos) << list;
  auto handler = setup::ReadDesktopEntry(data_ + "/applications/" + id);
  ASSERT_TRUE(handler);
  std::vector<std::string> exec = setup::ParseExec((*handler)["Exec"]);
  ASSERT_FALSE(exec.empty());
  EXPECT_EQ(exec[0], install + "/folvet");
  if (HaveProgram("gio")) {
    RunResult gio =
        RunProgram({"gio", "mime", "text/plain"}, env_, root_, std::chrono::seconds(30));
    EXPECT_NE(gio.output.find(id), std::string::npos) << gio.output;
  }

  // 5. The installed Folvet prints the examples to PDF through the entry's own command.
  const std::string raw_exec = (*handler)["Exec"];
  const std::vector<std::string> examples = {"english.txt", "japanese_sjis.txt"};
  for (const auto& example : examples) {
    std::vector<std::string> argv;
    for (const auto& arg : setup::SplitCommandLine(raw_exec)) {
      argv.push_back(arg == "%f" ? std::string(FOLVET_SOURCE_DIR "/examples/") + example : arg);
    }
    RunResult printed = RunProgram(argv, env_, home_, std::chrono::seconds(120));
    EXPECT_EQ(printed.exit_code, 0) << example << "\n" << printed.output;
  }
  std::vector<std::string> pdfs;
  for (const auto& f : FilesUnder(pdf_)) {
    if (fs::path(f).extension() == ".pdf" && fs::file_size(f) > 0) pdfs.push_back(f);
  }
  EXPECT_EQ(pdfs.size(), examples.size());
  // Folvet keeps its settings under its own key; the uninstall must take them too.
  EXPECT_NE(RegistryText().find("By Oskavi\\Folvet"), std::string::npos);

  // 6. The installed uninstaller, started as the uninstall entry starts it.
  RunResult removed =
      RunProgram({install + "/setup", "uninstall"}, env_, install, std::chrono::seconds(120));
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  // The program file and its folder go last, from a copy started for that.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(install); }, std::chrono::seconds(60)))
      << removed.output;

  // 7. Nothing of the package is left: no file outside the trash, no entry in
  // mimeapps.list, no MIME package, no registry key.
  for (const auto& f : FilesUnder(home_)) {
    if (f.rfind(data_ + "/Trash", 0) == 0) continue;
    const std::string name = fs::path(f).filename().string();
    EXPECT_EQ(Lower(name).find("folvet"), std::string::npos) << f;
    EXPECT_NE(fs::path(f).extension(), ".desktop") << f;
    if (name == "mimeinfo.cache") {
      EXPECT_EQ(ReadText(f).find(id), std::string::npos) << f;
    } else if (fs::is_regular_file(f)) {
      ADD_FAILURE() << "left behind: " << f << "\n" << ReadText(f);
    }
  }
  EXPECT_FALSE(fs::exists(data_ + "/mime/packages"));
  EXPECT_FALSE(fs::exists(config_ + "/mimeapps.list")) << ReadText(config_ + "/mimeapps.list");
  const std::string registry = Lower(RegistryText());
  EXPECT_EQ(registry.find("oskavi"), std::string::npos) << registry;
  EXPECT_EQ(registry.find("folvet"), std::string::npos) << registry;

  // 8. What was deleted went to the trash.
  std::set<std::string> trashed;
  for (const auto& f : FilesUnder(data_ + "/Trash/files")) trashed.insert(fs::path(f).filename());
  for (const char* f : {"folvet", "ReadMe.txt", "ReadMe_en.txt", "Setup.ini"}) {
    EXPECT_TRUE(trashed.count(f)) << f;
  }
}

// Folvet's package on a fresh account, as an unprivileged user with an empty home, with
// and without ~/.local/opt there before: installed by running the unpacked package's
// setup from elsewhere, used from the menu and the file manager, uninstalled by the
// installed copy; then nothing of it is left and nothing was reported.
class FreshAccountPackageTest : public ::testing::TestWithParam<bool> {};

TEST_P(FreshAccountPackageTest, InstallUseAndUninstallLeaveNothing) {
  const bool programs_folder_there = GetParam();
  test_support::FreshAccount account;
  const std::string package = UnpackedPackage(account.UserFolder("Downloads"), account.env);
  ASSERT_FALSE(package.empty());
  const std::string opt = account.home + "/.local/opt";
  if (programs_folder_there) {
    fs::create_directories(opt);
    test_support::GiveToRunner(account.home + "/.local");
    test_support::GiveToRunner(opt);
  }
  const setup::SetupIni package_ini(package + "/Setup.ini");
  package_ini.Write("Setup", "Auto", "1");
  test_support::GiveToRunner(package_ini.path());
  // The first line of "gio mime": the handler a double-click uses.
  const auto default_text_handler = [&] {
    const std::string out = account.Run({"gio", "mime", "text/plain"}, account.home).output;
    return out.substr(0, out.find('\n'));
  };
  const bool have_gio = HaveProgram("gio");
  const std::string handler_before = have_gio ? default_text_handler() : std::string();

  const RunResult installed = account.Run({package + "/setup"}, account.home);
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const std::string install = opt + "/Folvet";
  for (const char* f :
       {"folvet", "icons/folvet.svg", "ReadMe.txt", "ReadMe_en.txt", "setup", "Setup.ini",
        "folvet.html", "folvet-help/printed-page.png", "man/man1/folvet.1", "man/ja/man1/folvet.1",
        "cups/folvettopdf", "cups/folvettopdf.convs", "libfolvet-window.so"}) {
    EXPECT_TRUE(fs::exists(install + "/" + f)) << f << "\n" << installed.output;
  }

  // The menu entry starts the installed Folvet, which runs as this user.
  auto menu = setup::ReadDesktopEntry(account.data + "/applications/Folvet/Folvet.desktop");
  ASSERT_TRUE(menu) << installed.output;
  EXPECT_FALSE((*menu)["Categories"].empty());
  const std::vector<std::string> exec = setup::ParseExec((*menu)["Exec"]);
  ASSERT_FALSE(exec.empty());
  EXPECT_EQ(exec[0], install + "/folvet");
  const RunResult version = account.Run({exec[0], "--version"}, account.home);
  EXPECT_EQ(version.exit_code, 0) << version.output;
  EXPECT_NE(version.output.find("Folvet"), std::string::npos) << version.output;

  // The file manager offers Folvet's print entry for text files; a double-click still
  // opens them with what opened them before.
  const std::string list = ReadText(account.config + "/mimeapps.list");
  auto added = setup::MimeAppsValue(list, "Added Associations", "text/plain");
  ASSERT_TRUE(added) << list;
  auto handler =
      setup::ReadDesktopEntry(account.data + "/applications/" + added->substr(0, added->find(';')));
  ASSERT_TRUE(handler) << *added;
  ASSERT_FALSE(setup::ParseExec((*handler)["Exec"]).empty());
  EXPECT_EQ(setup::ParseExec((*handler)["Exec"])[0], install + "/folvet");
  if (have_gio) {
    EXPECT_EQ(default_text_handler(), handler_before) << list;
  }
  if (HaveProgram("desktop-file-validate")) {
    for (const auto& e : FilesUnder(account.home)) {
      if (fs::path(e).extension() != ".desktop") continue;
      const RunResult v =
          RunProgram({"desktop-file-validate", e}, account.env, "/", std::chrono::seconds(30));
      EXPECT_EQ(v.exit_code, 0) << e << "\n" << v.output;
    }
  }

  // The uninstall entry's command.
  const RunResult removed = account.Run({install + "/setup", "uninstall"}, install);
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  EXPECT_EQ(removed.output.find("Delete files and folders"), std::string::npos) << removed.output;
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(install); }, std::chrono::seconds(60)));
  if (programs_folder_there) {
    EXPECT_TRUE(fs::is_directory(opt));
  } else {
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(opt); }, std::chrono::seconds(60)));
  }
  for (const auto& f : FilesUnder(account.home)) {
    if (f.rfind(account.data + "/Trash", 0) == 0 || f.rfind(account.home + "/.cache", 0) == 0) {
      continue;
    }
    if (fs::path(f).filename() == "mimeinfo.cache") continue;  // the desktop's own index
    if (f.rfind(account.config + "/registry", 0) == 0) {
      EXPECT_EQ(Lower(ReadText(f)).find("folvet"), std::string::npos) << f << "\n" << ReadText(f);
      continue;
    }
    EXPECT_FALSE(fs::is_regular_file(f)) << "left behind: " << f << "\n" << ReadText(f);
  }
  if (have_gio) {
    EXPECT_EQ(default_text_handler(), handler_before);
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramsFolder, FreshAccountPackageTest, ::testing::Bool(),
                         [](const auto& info) {
                           return info.param ? std::string("Present") : std::string("Missing");
                         });

}  // namespace
