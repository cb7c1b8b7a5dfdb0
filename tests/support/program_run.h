// Runs the built programs from the outside, as a user would: a private folder tree
// with its own HOME, XDG folders and registry, no display, and (under root) as an
// unprivileged user, so permissions bind as they do on a real account.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "tests/platform/other_user.h"

namespace test_support {

struct RunResult {
  int exit_code = -1;  // -1: did not end in time or did not start
  std::string output;  // standard output and error together
};

// The user the programs run as: ourselves, or nobody when we are root.
inline uid_t RunnerUid() {
  return geteuid() == 0 ? filestest::kNobody : geteuid();
}

// Makes `path` belong to the runner (a no-op unless we are root).
inline void GiveToRunner(const std::string& path) {
  if (geteuid() != 0) return;
  if (chown(path.c_str(), RunnerUid(), RunnerUid()) != 0) perror(path.c_str());
}

// Runs argv in `folder` with exactly `env`, no shell; killed after `timeout`. With
// `unprivileged` under root the program runs as nobody; a `file_size_limit` (bytes)
// makes writes beyond it fail as on a full disk.
inline RunResult RunProgram(const std::vector<std::string>& argv,
                            const std::map<std::string, std::string>& env,
                            const std::string& folder, std::chrono::seconds timeout,
                            bool unprivileged = false, rlim_t file_size_limit = 0) {
  RunResult result;
  char log_name[] = "/tmp/program-run-log-XXXXXX";
  const int log = mkstemp(log_name);
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  // A sanitizer build's options (suppressions of system libraries' leaks, halt on error)
  // reach the program whatever environment the test gives it.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value && !env.count(name)) env_strings.push_back(std::string(name) + "=" + value);
  }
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
    if (unprivileged && geteuid() == 0) filestest::BecomeUser(filestest::kNobody);
    if (file_size_limit != 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const struct rlimit limit = {file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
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
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Every file and folder under `folder`, parents before children.
inline std::vector<std::string> EntriesUnder(const std::string& folder) {
  std::vector<std::string> entries;
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return entries;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    entries.push_back(it->path().string());
  }
  return entries;
}

// A fresh account: a temporary tree everyone may enter, with an empty home that belongs
// to the runner, and the environment a login would give (no display).
class FreshAccount {
 public:
  FreshAccount() : root(folder_.path()) {
    chmod(root.c_str(), 0755);
    home = root + "/home";
    std::filesystem::create_directories(home);
    GiveToRunner(home);
    data = home + "/.local/share";
    config = home + "/.config";
    env = {
        {"HOME", home},
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
        {"XDG_DATA_HOME", data},
        {"XDG_CONFIG_HOME", config},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
        {"REGISTRY_HOME", home + "/.config/registry"},
        {"SETUP_REBOOT_LOG", home + "/reboot.log"},
        {"LANG", "C.UTF-8"},
        {"TMPDIR", home},
    };
  }
  FreshAccount(const FreshAccount&) = delete;
  FreshAccount& operator=(const FreshAccount&) = delete;

  // A folder of the tree that the runner owns (a package the user unpacked).
  std::string UserFolder(const std::string& name) const {
    const std::string path = root + "/" + name;
    std::filesystem::create_directories(path);
    GiveToRunner(path);
    return path;
  }

  RunResult Run(const std::vector<std::string>& argv, const std::string& folder,
                std::chrono::seconds timeout = std::chrono::seconds(120)) const {
    return RunProgram(argv, env, folder, timeout, true, file_size_limit);
  }

 private:
  TempFolder folder_{"setup-account"};

 public:
  std::string root, home, data, config;
  std::map<std::string, std::string> env;
  rlim_t file_size_limit = 0;  // for Run: 0 = none
};

}  // namespace test_support
