#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/files.h"

extern char** environ;

namespace platform {

namespace {

FileInfo Describe(const std::string& path, const struct stat& st) {
  FileInfo info;
  info.path = path;
  info.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  info.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info.regular = S_ISREG(st.st_mode);
  info.directory = S_ISDIR(st.st_mode);
  info.dev = static_cast<std::uint64_t>(st.st_dev);
  info.ino = static_cast<std::uint64_t>(st.st_ino);
  return info;
}

// Our environment with the variables of `replace` ("NAME=value") put in place of ours;
// a name without "=" only removes the variable.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& replace) {
  std::vector<std::string> strings;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& r : replace) {
      const std::size_t name = r.find('=') == std::string::npos ? r.size() : r.find('=');
      replaced = replaced || (std::strncmp(*e, r.c_str(), name) == 0 && (*e)[name] == '=');
    }
    if (!replaced) strings.emplace_back(*e);
  }
  for (const std::string& r : replace) {
    if (r.find('=') != std::string::npos) strings.push_back(r);
  }
  return strings;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The one place programs are spawned and waited for. Standard output goes to
// `stdout_fd` (/dev/null when -1, ours when STDOUT_FILENO), standard error to /dev/null
// when `quiet`; `while_running` is called once the program has started. The result is
// the exit status as waitpid gives it, or the posix_spawnp error.
struct Spawned {
  int spawn_error = 0;
  int wait_status = 0;
};
Spawned SpawnAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     int stdout_fd, bool quiet, const std::function<void()>& while_running) {
  Spawned result;
  std::vector<std::string> args(argv);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<std::string> env_strings = EnvironmentWith(env);
  std::vector<char*> env_pointers = Pointers(env_strings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0 && stdout_fd != STDOUT_FILENO) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  } else if (stdout_fd < 0) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  result.spawn_error = posix_spawnp(&pid, arg_pointers[0], &actions, nullptr, arg_pointers.data(),
                                    env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (result.spawn_error != 0) return result;
  if (while_running) while_running();
  while (waitpid(pid, &result.wait_status, 0) < 0) {
    if (errno != EINTR) {
      result.spawn_error = errno;
      break;
    }
  }
  return result;
}

// A program name without "/" looked up on PATH, as execvp would.
std::string ResolveProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path_env = std::getenv("PATH");
  const std::string path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry is the current folder.
    const std::string folder = path.substr(start, end - start);
    const std::string candidate =
        folder.empty() ? name : (folder.back() == '/' ? folder : folder + "/") + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

}  // namespace

std::optional<FileInfo> PosixEnv::Stat(const std::string& path, Links links) {
  struct stat st {};
  const int rc = links == Links::kFollow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  if (rc != 0) return std::nullopt;
  return Describe(path, st);
}

int PosixEnv::OpenForReading(const std::string& path, Links links, FileInfo* opened) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (links == Links::kNoFollow) flags |= O_NOFOLLOW;
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  if (S_ISREG(st.st_mode)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (opened) *opened = Describe(path, st);
  return fd;
}

bool PosixEnv::CanRead(const std::string& path) {
  return access(path.c_str(), R_OK) == 0;
}

bool PosixEnv::CanOpenExclusive(const std::string& path) {
  return platform::CanOpenExclusive(path);
}

bool PosixEnv::CanShutOutWriters(const std::string& path) {
  return platform::CanShutOutWriters(path);
}

std::optional<FileInfo> PosixEnv::FindFirstFile(const std::string& pattern,
                                                const PassOver& pass_over) {
  const std::size_t slash = pattern.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string name_pattern = pattern.substr(folder.size());
  // "dir/" names the folder itself: a search on it finds the folder, never a file.
  if (name_pattern.empty()) return std::nullopt;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<FileInfo> found;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR || entry->d_type == DT_LNK) continue;
    if (!MatchWildcard(name_pattern, entry->d_name)) continue;
    std::optional<FileInfo> file = Stat(folder + entry->d_name, Links::kNoFollow);
    // Gone since the listing, a link, or a pipe that would block a read.
    if (!file || !file->regular) continue;
    if (pass_over && pass_over(*file)) continue;
    found = std::move(file);
    break;
  }
  closedir(dir);
  return found;
}

Status PosixEnv::Remove(const std::string& path) {
  if (unlink(path.c_str()) != 0) {
    return Status::FromErrno(errno, "Cannot remove " + path + ": " + std::strerror(errno));
  }
  return Status::Ok();
}

Status PosixEnv::MoveToTrash(const std::string& path) {
  return platform::MoveToTrash(path);
}

std::optional<std::string> PosixEnv::MakeTempFile(const std::string& prefix,
                                                  const std::string& folder) {
  return platform::MakeTempFile(prefix, folder);
}

Status PosixEnv::WriteFileAtomic(const std::string& path, std::string_view data) {
  return platform::WriteFileAtomic(path, data);
}

Status PosixEnv::CopyFile(const std::string& source, const std::string& destination) {
  return CopyFileReplacing(source, destination);
}

Status PosixEnv::CopyFileUnsynced(const std::string& source, const std::string& destination) {
  return CopyFileReplacing(source, destination, FileSync::kLater);
}

std::string PosixEnv::CurrentFolder() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) == nullptr ? std::string() : std::string(cwd);
}

namespace {
// A number from a file of the kernel ("max" or unreadable: nullopt).
std::optional<std::uint64_t> ReadNumberFile(const char* path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text || text->empty() || (*text)[0] < '0' || (*text)[0] > '9') return std::nullopt;
  return std::strtoull(text->c_str(), nullptr, 10);
}
}  // namespace

std::uint64_t PosixEnv::AvailableMemory() {
  std::uint64_t available = UINT64_MAX;
  if (std::optional<std::string> info = ReadWholeFile("/proc/meminfo")) {
    const std::size_t at = info->find("MemAvailable:");
    if (at != std::string::npos) {
      available = std::strtoull(info->c_str() + at + 13, nullptr, 10) * 1024;
    }
  }
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    available = std::min<std::uint64_t>(available, limit.rlim_cur);
  }
  const auto max = ReadNumberFile("/sys/fs/cgroup/memory.max");
  const auto current = ReadNumberFile("/sys/fs/cgroup/memory.current");
  if (max && current) available = std::min(available, *max > *current ? *max - *current : 0);
  return available;
}

RunResult PosixEnv::Run(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return RunResult::kFailed;
  // The tools chat on standard output; their warnings on standard error stay visible.
  const Spawned run = SpawnAndWait(argv, {}, -1, false, nullptr);
  if (run.spawn_error == ENOENT) return RunResult::kMissing;
  if (run.spawn_error != 0) return RunResult::kFailed;
  // posix_spawnp may report a missing program only through the child's exit code 127.
  if (WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 127) return RunResult::kMissing;
  return WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0 ? RunResult::kOk
                                                                         : RunResult::kFailed;
}

std::optional<std::string> PosixEnv::RunCapture(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& extra_env) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  std::string text;
  // The output is read while the program runs, so a long answer cannot fill the pipe
  // and leave both sides waiting.
  const Spawned run = SpawnAndWait(argv, extra_env, out[1], true, [&] {
    close(out[1]);
    out[1] = -1;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  });
  if (out[1] >= 0) close(out[1]);
  close(out[0]);
  if (run.spawn_error != 0) return std::nullopt;
  return text;
}

namespace {

// Starts a process detached (its own session), at nice 19 with "/" as its folder when
// `deferred`; the show command travels as WINDOW_SHOW_COMMAND (not for kShowDefault).
// A double fork, because the child must leave our session and process group and may
// not become our zombie; whether the program could be started comes back through a
// pipe that exec closes.
bool SpawnDetached(const std::vector<std::string>& argv, int show, const std::string& folder,
                   bool deferred) {
  if (argv.empty() || argv[0].empty()) return false;
  // Everything the children need is prepared before fork: after it only system calls.
  const std::string program = ResolveProgram(argv[0]);
  std::vector<std::string> args_strings(argv);
  std::vector<char*> args = Pointers(args_strings);
  std::vector<std::string> env_strings =
      EnvironmentWith({show == kShowDefault ? std::string("WINDOW_SHOW_COMMAND")
                                            : "WINDOW_SHOW_COMMAND=" + std::to_string(show)});
  std::vector<char*> envp = Pointers(env_strings);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // The middle process ends at once, so the program is nobody's child but init's.
    close(report[0]);
    setsid();
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    int err = 0;
    if (deferred && setpriority(PRIO_PROCESS, 0, 19) != 0) err = errno;
    if (err == 0 && !folder.empty() && chdir(folder.c_str()) != 0) err = errno;
    if (err == 0) {
      execve(program.c_str(), args.data(), envp.data());
      err = errno;
    }
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  const bool middle_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return middle_ok && n == 0;
}

}  // namespace

bool PosixEnv::StartDetached(const std::vector<std::string>& argv, int show,
                             const std::string& folder) {
  return SpawnDetached(argv, show, folder, false);
}

bool PosixEnv::StartDeferred(const std::vector<std::string>& argv, int show) {
  return SpawnDetached(argv, show, "/", true);
}

bool PosixEnv::OpenWithDesktop(const std::string& path) {
  return SpawnDetached({"xdg-open", path}, kShowDefault, std::string(), false);
}

bool PosixEnv::RequestReboot() {
  if (const char* log = std::getenv("SETUP_REBOOT_LOG"); log && *log) {
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = write(fd, "reboot\n", 7) == 7;
    close(fd);
    return ok;
  }
  const Spawned run = SpawnAndWait({"systemctl", "reboot"}, {}, STDOUT_FILENO, false, nullptr);
  return run.spawn_error == 0 && WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0;
}

void PosixEnv::Sleep(int milliseconds) {
  struct timespec ts {
    milliseconds / 1000, (milliseconds % 1000) * 1000000L
  };
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

Env& DefaultEnv() {
  static PosixEnv env;
  return env;
}

}  // namespace platform
