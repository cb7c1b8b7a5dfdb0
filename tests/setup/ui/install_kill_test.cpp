// The built setup program killed (SIGKILL) at many points of an automatic install of a
// 2,000-file package: whatever the moment, the working Setup.ini must hold a whole log
// (every entry below its Count present, every file it names there), the files copied
// but not yet logged must be at most one batch of the log, and an uninstall run
// afterwards must remove every file the log names.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ini.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::FreshAccount;
using test_support::GiveToRunner;
using test_support::ReadText;

constexpr int kFiles = 2000;
constexpr int kFolders = 20;
// Files the copy step may have copied but not yet logged: one batch of its log.
constexpr std::size_t kLogBatchFiles = 200;
constexpr std::chrono::seconds kLimit(120);

// Regular files under `folder`, hidden half-made copies included.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path().string());
  }
  return files;
}

// The copies that have arrived: files in the package's folders that are not hidden
// temporary files (a copy is renamed into place when it is whole).
std::size_t ArrivedFiles(const std::string& install) {
  std::size_t n = 0;
  std::error_code ec;
  for (int d = 1; d <= kFolders; ++d) {
    for (auto it = fs::directory_iterator(install + "/d" + std::to_string(d), ec);
         it != fs::directory_iterator(); it.increment(ec)) {
      if (it->path().filename().string()[0] != '.') ++n;
    }
  }
  return n;
}

class InstallKillTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    package_ = account_.UserFolder("package");
    install_ = account_.home + "/.local/opt/Many";
    const std::string built = std::string(FOLVET_BINARY_DIR) + "/setup/setup";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, package_ + "/setup");
    GiveToRunner(package_ + "/setup");
    std::string ini =
        "[Setup]\nName=Many\nAuto=1\n[Root]\nName=%programs%\\Many\n[Del]\nAuto=1\n"
        "[Check]\nCopy=3\n[MakeDirectory]\n";
    for (int d = 1; d <= kFolders; ++d) {
      const std::string folder = "d" + std::to_string(d);
      ini += std::to_string(d) + "=" + folder + "\n";
      fs::create_directory(package_ + "/" + folder);
      GiveToRunner(package_ + "/" + folder);
    }
    ini += "[CopyFile]\nSelf=setup\n";
    for (int f = 0; f < kFiles; ++f) {
      const std::string name = "d" + std::to_string(f % kFolders + 1) + "/f" + std::to_string(f);
      std::ofstream(package_ + "/" + name) << "file " << f << "\n";
      GiveToRunner(package_ + "/" + name);
      ini += std::to_string(f) + "=" + name.substr(0, name.find('/')) + "\\" +
             name.substr(name.find('/') + 1) + "\n";
    }
    std::ofstream(package_ + "/Setup.ini") << ini;
    GiveToRunner(package_ + "/Setup.ini");
  }

  // Starts the package's setup as the user would, without waiting for it.
  pid_t StartInstall() {
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : account_.env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string program = package_ + "/setup";
    const std::string log = account_.root + "/install.log";
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      setpgid(0, 0);
      if (geteuid() == 0) filestest::BecomeUser(filestest::kNobody);
      if (chdir(package_.c_str()) != 0) _exit(126);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
    return pid;
  }

  FreshAccount account_;
  std::string package_;
  std::string install_;
};

// The parameter: how many copied files must have arrived before the kill (-1: as soon
// as the install folder is there; kFiles: all of them, the kill then lands in the steps
// after the copy or after the end).
TEST_P(InstallKillTest, LogIsWholeAndUninstallRemovesWhatItNames) {
  const int arrived = GetParam();
  const pid_t pid = StartInstall();
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    if (fs::exists(install_) &&
        (arrived < 0 || ArrivedFiles(install_) >= static_cast<std::size_t>(arrived))) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!ended) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string output = ReadText(account_.root + "/install.log");
  // Only the last point may see the install end by itself (and then successfully).
  if (ended) {
    ASSERT_EQ(arrived, kFiles) << output;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  }
  ASSERT_TRUE(fs::exists(install_)) << "setup did not get as far as the install folder\n" << output;

  const std::string ini = package_ + "/Setup.ini";
  std::set<std::string> listed;
  const int count = platform::IniReadInt(ini, "CopiedFile", "Count", 0);
  for (int i = 0; i < count; ++i) {
    const std::string path = platform::IniReadString(ini, "CopiedFile", std::to_string(i), "");
    ASSERT_FALSE(path.empty()) << "entry " << i << " of " << count << " is missing";
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    listed.insert(path);
  }
  const int folders = platform::IniReadInt(ini, "MakedDirectory", "Count", 0);
  if (arrived > 0) {
    EXPECT_GE(folders, kFolders + 1) << "the folders are logged before any file";
  }
  for (int i = 0; i < folders; ++i) {
    const std::string path = platform::IniReadString(ini, "MakedDirectory", std::to_string(i), "");
    EXPECT_TRUE(fs::is_directory(path)) << i << ": " << path;
  }
  std::vector<std::string> unlisted;
  for (const std::string& file : FilesUnder(install_)) {
    if (!listed.count(file)) unlisted.push_back(file);
  }
  EXPECT_LE(unlisted.size(), kLogBatchFiles)
      << "killed after " << ArrivedFiles(install_) << " files, " << listed.size() << " listed";
  if (arrived > static_cast<int>(kLogBatchFiles)) {
    EXPECT_FALSE(listed.empty());
  }

  const auto removed = account_.Run({package_ + "/setup", "uninstall"}, package_, kLimit);
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  for (const std::string& path : listed) EXPECT_FALSE(fs::exists(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(KillPoints, InstallKillTest,
                         ::testing::Values(-1, 1, 150, 201, 450, 1000, 1700, 1999, kFiles));

}  // namespace
