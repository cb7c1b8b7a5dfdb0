/*
 * Postpones renames and deletions to the next login and carries them out there. ScheduleRebootMove
 * appends a record to the list file, then sees to the carrier copy and the autostart entry that
 * starts it with the kRebootMovesMode word. In that later process RunPendingMoves parses the
 * records, performs them in order and clears away the list, the entry and the carrier. The two
 * runs share no memory, only the files named in PendingMoveFiles, and both hold ListLock while
 * they work on them.
 */
#include "setup/reboot.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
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

namespace setup {

const char kRebootMovesMode[] = "reboot-moves";
const char kEmptyFoldersVariable[] = "SETUP_REMOVE_EMPTY_FOLDERS";

namespace {

// Each record: an operation letter, the source and the target, each ended by NUL.
// Paths cannot contain NUL, so any other byte (quotes, "$", "=", line breaks) passes.
constexpr char kRename = 'R';
// A deletion still writes its target field, left empty, so ParseList can step over either kind of
// record in the same way.
constexpr char kDelete = 'D';

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the
// result is never empty.
std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The carrier starts in another working folder, so a relative path must be fixed now. If the
// current folder cannot be read, the path is returned as it came.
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
  // The folder is made first because open creates the lock file but not its parents. O_CLOEXEC
  // keeps a started program from inheriting the descriptor, and the lock with it.
  explicit ListLock(const std::string& list) {
    platform::MakePath(Parent(list));
    fd_ = ::open((list + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // flock waits for the other holder; a signal may interrupt that wait, so only EINTR leads to
      // another try.
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~ListLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice and release the lock early.
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  int fd_ = -1;
};

// Reads "R", NUL, "/a", NUL, "/b", NUL as a rename of /a to /b, and "D", NUL, "/a", NUL, NUL as a
// deletion of /a. Records before a damaged one are kept. A complete record with an unknown letter
// is skipped, and reading goes on after it.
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
    // Only a rename sets the target; for a deletion it stays nullopt, which is what
    // RunPendingMoves tests to choose between the two.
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
      // Inside the quotes these four characters need a backslash. The second pass doubles each
      // backslash, so "a$b" is first quoted with \$ and ends up in the file with \\$.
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
      // A single "%" would start a field code in an Exec line, so a literal one is doubled.
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

platform::Status WriteAutostartEntry(const std::string& path, const std::string& program) {
  // A line break in the path would end the Exec line and start another key, so control bytes are
  // refused before any text is built.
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
  // An entry that already has this exact text is left untouched, so scheduling many moves writes
  // it once.
  if (auto old = platform::ReadWholeFile(path); old && *old == text) return platform::Status::Ok();
  platform::MakePath(Parent(path));
  return platform::WriteFileAtomic(path, text);
}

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
  // Each failure on the way falls back to `program`, so the entry always gets some path to start.
  if (files.carrier.empty()) return program;
  if (platform::FileExists(files.carrier)) return files.carrier;
  std::string source = program;
  if (!platform::FileExists(source)) {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string own = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    const std::string deleted = " (deleted)";
    // Linux adds this suffix to the link text once the running file has been unlinked. It is cut
    // off so that the path can be compared with `program`.
    if (own.size() > deleted.size() &&
        own.compare(own.size() - deleted.size(), deleted.size(), deleted) == 0) {
      own.resize(own.size() - deleted.size());
    }
    // The running image may stand in for the missing file only if it was started from that same
    // path; otherwise another program would become the carrier.
    if (own != program) return program;
    source = "/proc/self/exe";
  }
  platform::MakePath(Parent(files.carrier));
  if (!platform::CopyFileReplacing(source, files.carrier).ok()) return program;
  return files.carrier;
}

}  // namespace

// Steps run in a fixed order: the record is saved first, and only then are the carrier and the
// entry made. The lock lasts until the return value is computed, so the carrier copy is made under
// it too.
platform::Status ScheduleRebootMove(const PendingMoveFiles& files, const std::string& program,
                                    const std::string& source,
                                    const std::optional<std::string>& target) {
  // An empty target is refused rather than taken as a deletion; only nullopt asks for one.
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

// Takes no lock itself, since RunPendingMoves calls it with the lock held and a second flock
// through another descriptor would wait forever. A list that cannot be read gives no moves.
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
      // lstat does not follow links, so a symbolic link to a folder is unlinked itself and the
      // folder behind it stays. A real folder goes only when it is empty.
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
      // A failed move does not stop the later ones; the caller gets it back in the result.
      result.failed.push_back(move);
    }
  }
  ::unlink(files.list.c_str());
  ::unlink(files.autostart.c_str());
  // This may be the program now running; Linux keeps its image usable until the process ends. An
  // empty name means no copy was made.
  if (!files.carrier.empty()) ::unlink(files.carrier.c_str());
  ::unlink((files.list + ".lock").c_str());
  ::rmdir(Parent(files.list).c_str());  // only when nothing else of setup's is there
  return result;
}

bool RelaunchForRemoval(platform::Env& env, const std::string& program_path) {
  return env.StartDeferred({program_path, "remove"}, kShowDefault);
}

// The file must go before its folder, as rmdir takes only an empty one. Neither outcome changes
// the exit code.
int RemoveSelf(const std::string& program_path) {
  if (program_path.empty()) return 0;
  ::unlink(program_path.c_str());
  ::rmdir(Parent(program_path).c_str());  // refused while anything is left in it
  return 0;
}

bool RebootWindows(platform::Env& env) {
  return env.RequestReboot();
}

}  // namespace setup
