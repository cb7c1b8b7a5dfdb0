// Folvet's install package from the outside: scripts/package builds it, the packaged
// setup installs it without a display in a private home, the installed Folvet prints the
// examples to PDF, the desktop lists Folvet's print entry for text files, and the
// installed "setup uninstall" takes everything away again (into the trash).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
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

#include "setup/desktop_assoc.h"
#include "setup/desktop_entry.h"
#include "setup/setup_ini.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool HaveProgram(const std::string& name) {
  const std::string command = "command -v " + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

struct RunResult {
  int exit_code = -1;  // -1: did not end in time or did not start
  std::string output;  // standard output and error together
};

// Runs argv in `folder` with exactly `env`, no shell; killed after `timeout`.
RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env, const std::string& folder,
                     std::chrono::seconds timeout) {
  RunResult result;
  char log_name[] = "/tmp/package-test-log-XXXXXX";
  const int log = mkstemp(log_name);
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(log, 1);
    dup2(log, 2);
    setpgid(0, 0);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  close(log);
  result.output = ReadText(log_name);
  unlink(log_name);
  return result;
}

// Waits until `done` holds or `timeout` passes.
template <typename Pred>
bool WaitFor(Pred done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    files.push_back(it->path().string());
  }
  return files;
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/package-test-XXXXXX";
    root_ = mkdtemp(pattern);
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
    if (!HasFailure()) fs::remove_all(root_);
  }

  std::string RegistryText() const {
    std::string all;
    for (const auto& f : FilesUnder(registry_)) {
      if (fs::is_regular_file(f)) all += ReadText(f);
    }
    return all;
  }

  std::string root_, home_, data_, config_, registry_, pdf_;
  std::map<std::string, std::string> env_;
};

TEST_F(PackageTest, InstallPrintAssociateAndUninstallLeavesNothing) {
  // 1. The package, built from this tree's build folder.
  const std::string out = root_ + "/out";
  std::map<std::string, std::string> package_env = env_;
  package_env["PACKAGE_BUILD_DIR"] = FOLVET_BINARY_DIR;
  package_env["PACKAGE_OUT_DIR"] = out;
  package_env["PACKAGE_NO_BOOTSTRAP"] = "1";
  RunResult packaged = RunProgram({FOLVET_SOURCE_DIR "/scripts/package"}, package_env,
                                  FOLVET_SOURCE_DIR, std::chrono::seconds(1800));
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  EXPECT_NE(packaged.output.find(out + "/Folvet.tar.gz"), std::string::npos) << packaged.output;

  // 2. Unpacked as a user would.
  const std::string unpacked = root_ + "/unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(RunProgram({"/bin/tar", "-xzf", out + "/Folvet.tar.gz", "-C", unpacked}, env_, root_,
                       std::chrono::seconds(60))
                .exit_code,
            0);
  const std::string package = unpacked + "/Folvet";
  for (const char* f : {"setup", "Setup.ini", "folvet", "icons/folvet.svg", "ReadMe.txt",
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
       {"folvet", "icons/folvet.svg", "ReadMe.txt", "ReadMe_en.txt", "setup", "Setup.ini"}) {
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
  EXPECT_FALSE(setup::MimeAppsValue(list, "Default Applications", "text/plain"));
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

}  // namespace
