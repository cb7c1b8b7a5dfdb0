#include "setup/reboot.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/xdg.h"
#include "setup/copy_files.h"
#include "setup/paths.h"

extern char** environ;

namespace setup {

const char kRebootMovesMode[] = "reboot-moves";
const char kEmptyFoldersVariable[] = "SETUP_REMOVE_EMPTY_FOLDERS";

namespace {

// Each record: an operation letter, the source and the target, each ended by NUL.
// Paths cannot contain NUL, so any other byte (quotes, "$", "=", line breaks) passes.
constexpr char kRename = 'R';
constexpr char kDelete = 'D';

std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  if (!::getcwd(buffer, sizeof buffer)) return path;
  return JoinPath(buffer, path);
}

// Holds an exclusive flock on "<list>.lock" while the list is read and rewritten, so
// two setup runs (or a run and the carrier) never lose each other's records.
class ListLock {
 public:
  explicit ListLock(const std::string& list) {
    platform::MakePath(Parent(list));
    fd_ = ::open((list + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~ListLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  int fd_ = -1;
};

std::vector<PendingMove> ParseList(const std::string& data) {
  std::vector<PendingMove> moves;
  std::size_t pos = 0;
  while (pos < data.size()) {
    char op = data[pos++];
    if (pos >= data.size() || data[pos] != '\0') break;  // damaged tail: stop there
    ++pos;
    std::size_t source_end = data.find('\0', pos);
    if (source_end == std::string::npos) break;
    std::size_t target_end = data.find('\0', source_end + 1);
    if (target_end == std::string::npos) break;
    PendingMove move;
    move.source = data.substr(pos, source_end - pos);
    if (op == kRename) move.target = data.substr(source_end + 1, target_end - source_end - 1);
    if (op == kRename || op == kDelete) moves.push_back(std::move(move));
    pos = target_end + 1;
  }
  return moves;
}

// Quotes one Exec argument by the Desktop Entry rules, then escapes it as a string value.
std::string ExecArgument(const std::string& arg) {
  static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted = arg;
  if (arg.find_first_of(kReserved) != std::string::npos || arg.empty()) {
    quoted = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  std::string value;
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

platform::Status WriteAutostartEntry(const std::string& path, const std::string& program) {
  for (char c : program) {
    if (static_cast<unsigned char>(c) < 0x20) {
      return platform::Status::Error(platform::StatusCode::kInvalid,
                                     "the setup program's path cannot start from a desktop entry");
    }
  }
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=setup: finish replacing and deleting files\n"
      "Exec=" +
      ExecArgument(program) + " " + kRebootMovesMode +
      "\n"
      "NoDisplay=true\n"
      "X-GNOME-Autostart-enabled=true\n";
  if (auto old = platform::ReadWholeFile(path); old && *old == text) return platform::Status::Ok();
  platform::MakePath(Parent(path));
  return platform::WriteFileAtomic(path, text);
}

std::string ResolveProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path_env = std::getenv("PATH");
  std::string path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = JoinPath(path.substr(start, end - start), name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

class RealSystemActions : public SystemActions {
 public:
  bool StartDetached(const std::vector<std::string>& argv, int show,
                     const std::string& folder) override {
    return SpawnDetached(argv, show, folder, false);
  }
  bool StartDeferred(const std::vector<std::string>& argv, int show) override {
    return StartDeferredProcess(argv, show);
  }
  bool OpenDocument(const std::string& path) override {
    return SpawnDetached({"xdg-open", path}, kShowDefault, std::string(), false);
  }
  bool RequestReboot() override { return RequestSystemReboot(); }
  void Sleep(int milliseconds) override {
    struct timespec ts {
      milliseconds / 1000, (milliseconds % 1000) * 1000000L
    };
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

PendingMoveFiles PendingMoveFiles::FromEnvironment() {
  PendingMoveFiles f;
  f.list = JoinPath(platform::XdgDataHome(), "setup/pending-moves");
  f.autostart = JoinPath(platform::XdgConfigHome(), "autostart/setup-pending-moves.desktop");
  f.carrier = JoinPath(platform::XdgDataHome(), "setup/setup");
  return f;
}

namespace {

// The program the autostart entry starts: the carrier copy, made from `program` or, when
// that file has gone (the uninstall trashed it), from the running program itself.
std::string EnsureCarrier(const PendingMoveFiles& files, const std::string& program) {
  if (files.carrier.empty()) return program;
  if (platform::FileExists(files.carrier)) return files.carrier;
  std::string source = program;
  if (!platform::FileExists(source)) {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string own = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    const std::string deleted = " (deleted)";
    if (own.size() > deleted.size() &&
        own.compare(own.size() - deleted.size(), deleted.size(), deleted) == 0) {
      own.resize(own.size() - deleted.size());
    }
    if (own != program) return program;
    source = "/proc/self/exe";
  }
  platform::MakePath(Parent(files.carrier));
  if (!CopyFileReplacing(source, files.carrier).ok()) return program;
  return files.carrier;
}

}  // namespace

platform::Status ScheduleRebootMove(const PendingMoveFiles& files, const std::string& program,
                                    const std::string& source,
                                    const std::optional<std::string>& target) {
  if (source.empty() || (target && target->empty())) {
    return platform::Status::Error(platform::StatusCode::kInvalid, "empty path");
  }
  std::string record;
  record += target ? kRename : kDelete;
  record += '\0';
  record += Absolute(source);
  record += '\0';
  if (target) record += Absolute(*target);
  record += '\0';

  ListLock lock(files.list);
  std::string data = platform::ReadWholeFile(files.list).value_or(std::string());
  platform::Status status = platform::WriteFileAtomic(files.list, data + record);
  if (!status.ok()) return status;
  return WriteAutostartEntry(files.autostart, EnsureCarrier(files, Absolute(program)));
}

std::vector<PendingMove> ReadPendingMoves(const PendingMoveFiles& files) {
  return ParseList(platform::ReadWholeFile(files.list).value_or(std::string()));
}

PendingMovesResult RunPendingMoves(const PendingMoveFiles& files) {
  PendingMovesResult result;
  ListLock lock(files.list);
  for (const PendingMove& move : ReadPendingMoves(files)) {
    bool ok;
    if (move.target) {
      ok = ::rename(move.source.c_str(), move.target->c_str()) == 0;
    } else {
      struct stat st;
      if (::lstat(move.source.c_str(), &st) != 0) {
        ok = false;
      } else if (S_ISDIR(st.st_mode)) {
        ok = ::rmdir(move.source.c_str()) == 0;
      } else {
        ok = ::unlink(move.source.c_str()) == 0;
      }
    }
    if (ok) {
      ++result.done;
    } else {
      result.failed.push_back(move);
    }
  }
  ::unlink(files.list.c_str());
  ::unlink(files.autostart.c_str());
  if (!files.carrier.empty()) ::unlink(files.carrier.c_str());
  ::unlink((files.list + ".lock").c_str());
  ::rmdir(Parent(files.list).c_str());  // only when nothing else of setup's is there
  return result;
}

bool SpawnDetached(const std::vector<std::string>& argv, int show, const std::string& folder,
                   bool deferred) {
  if (argv.empty() || argv[0].empty()) return false;
  // Everything the children need is prepared before fork: after it only system calls.
  const std::string program = ResolveProgram(argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "WINDOW_SHOW_COMMAND=", 20) != 0) env_strings.emplace_back(*e);
  }
  if (show != kShowDefault) env_strings.push_back("WINDOW_SHOW_COMMAND=" + std::to_string(show));
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The middle process ends at once, so the program is nobody's child but init's.
    ::close(report[0]);
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    int err = 0;
    if (deferred && ::setpriority(PRIO_PROCESS, 0, 19) != 0) err = errno;
    if (err == 0 && !folder.empty() && ::chdir(folder.c_str()) != 0) err = errno;
    if (err == 0) {
      ::execve(program.c_str(), args.data(), envp.data());
      err = errno;
    }
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  bool middle_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return middle_ok && n == 0;
}

bool RelaunchForRemoval(SystemActions& system, const std::string& program_path) {
  return system.StartDeferred({program_path, "remove"}, kShowDefault);
}

int RemoveSelf(const std::string& program_path) {
  if (program_path.empty()) return 0;
  ::unlink(program_path.c_str());
  ::rmdir(Parent(program_path).c_str());  // refused while anything is left in it
  return 0;
}

bool RebootWindows(SystemActions& system) {
  return system.RequestReboot();
}

bool RequestSystemReboot() {
  if (const char* log = std::getenv("SETUP_REBOOT_LOG"); log && *log) {
    int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, "reboot\n", 7) == 7;
    ::close(fd);
    return ok;
  }
  pid_t pid;
  const char* argv[] = {"systemctl", "reboot", nullptr};
  if (::posix_spawnp(&pid, "systemctl", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0) {
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::unique_ptr<SystemActions> NewSystemActions() {
  return std::make_unique<RealSystemActions>();
}

}  // namespace setup
