// The real registry store: one REGEDIT4 file per root in a folder, shared by every process
// of the user.
//
// Writers take an exclusive flock on "<Root>.reg.lock", re-read the file when it changed
// since we last saw it, apply the change, and replace the file (temporary file in the same
// folder, fsync, rename, fsync of the folder), so a change is durable when the call returns
// and no process loses another's. Readers need no lock: a file is only ever replaced whole
// by rename, so whatever a reader opens is complete. Each root's parsed tree is cached and
// read again only when the file's identity (device, inode, size, mtime) changes.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/regedit4.h"
#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "platform/xdg.h"

namespace platform {

namespace {

constexpr std::size_t kRootCount = 7;

struct FileId {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long mtime_sec = 0;
  long mtime_nsec = 0;

  static FileId Of(const struct stat& st) {
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime_sec = static_cast<long>(st.st_mtim.tv_sec);
    id.mtime_nsec = st.st_mtim.tv_nsec;
    return id;
  }
  bool operator==(const FileId& o) const {
    return exists == o.exists &&
           (!exists || (dev == o.dev && ino == o.ino && size == o.size &&
                        mtime_sec == o.mtime_sec && mtime_nsec == o.mtime_nsec));
  }
  bool operator!=(const FileId& o) const { return !(*this == o); }
};

// Closes a descriptor on every path out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the whole file and the identity of what was read.
bool ReadWhole(const std::string& path, std::string* text, FileId* id) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd.ok() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  text->clear();
  char buffer[65536];
  while (true) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text->append(buffer, static_cast<std::size_t>(n));
  }
  *id = FileId::Of(st);
  return true;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

class FileRegistry : public TreeRegistry {
 public:
  explicit FileRegistry(std::string folder) : folder_(std::move(folder)) {}

 protected:
  RegTree& ReadTree(RegRoot root) override { return ForRead(root); }
  RegStatus ChangeTree(RegRoot root, const Change& change) override { return Apply(root, change); }
  RegStatus FlushTree(RegRoot root) override {
    ForRead(root);
    return Slot(root).state == State::kOk ? RegStatus::kOk : RegStatus::kIoError;
  }

 private:
  enum class State { kOk, kCorrupt, kIoError };

  struct Hive {
    RegTree tree;
    bool valid = false;  // `tree` and `state` describe the file `id`
    FileId id;
    State state = State::kOk;
    FileId reported;  // the unreadable file we last told the user about
    bool has_reported = false;
    bool swept = false;  // temporary files of crashed writers removed
  };

  Hive& Slot(RegRoot root) { return hives_[static_cast<std::size_t>(root)]; }
  std::string FilePath(RegRoot root) const { return folder_ + "/" + RegRootName(root) + ".reg"; }

  // Brings the cached tree up to date with the file. Changes no file.
  State Load(RegRoot root) {
    Hive& hive = Slot(root);
    const std::string path = FilePath(root);
    struct stat st;
    FileId now;
    if (stat(path.c_str(), &st) == 0) {
      now = FileId::Of(st);
    } else if (errno != ENOENT && errno != ENOTDIR) {
      hive.tree.Clear();
      hive.valid = false;
      return hive.state = State::kIoError;
    }
    if (hive.valid && hive.id == now) return hive.state;
    hive.tree.Clear();
    hive.valid = false;
    if (!now.exists) {
      hive.id = now;
      hive.valid = true;
      return hive.state = State::kOk;
    }
    std::string text;
    FileId read_id;
    if (!ReadWhole(path, &text, &read_id)) return hive.state = State::kIoError;
    hive.id = read_id;
    hive.valid = true;
    if (!ParseRegedit4(text, root, &hive.tree, &error_)) return hive.state = State::kCorrupt;
    return hive.state = State::kOk;
  }

  // The tree to read from. A file that cannot be parsed is set aside (under the lock, so
  // we never move a file a writer has just put in place) and the root reads as empty.
  RegTree& ForRead(RegRoot root) {
    if (Load(root) == State::kCorrupt) {
      Fd lock = Lock(root, /*make_folder=*/false);
      if (lock.ok()) {
        SetAside(root);
      } else {
        Report(root, "the lock file cannot be opened");
      }
    }
    return Slot(root).tree;
  }

  // Holding the lock: moves an unparsable file out of the way under a new name, never
  // overwriting anything, and reloads.
  void SetAside(RegRoot root) {
    const std::string path = FilePath(root);
    // A hand edit could replace the file again while we work; a few rounds are plenty.
    for (int round = 0; round < 3 && Load(root) == State::kCorrupt; ++round) {
      const std::string base = path + ".corrupt-" + Timestamp();
      std::string aside = base;
      for (int n = 1; access(aside.c_str(), F_OK) == 0; ++n) {
        aside = base + "-" + std::to_string(n);
      }
      if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0 &&
          !((errno == EINVAL || errno == ENOSYS) && access(aside.c_str(), F_OK) != 0 &&
            rename(path.c_str(), aside.c_str()) == 0)) {
        Report(root, std::string("it cannot be moved aside: ") + std::strerror(errno) +
                         "; it is left as it is and reads as empty");
        return;
      }
      std::fprintf(stderr,
                   "registry: %s could not be read (%s); it was kept as %s and the store "
                   "starts empty\n",
                   path.c_str(), error_.c_str(), aside.c_str());
    }
  }

  void Report(RegRoot root, const std::string& what) {
    Hive& hive = Slot(root);
    if (hive.has_reported && hive.reported == hive.id) return;
    hive.has_reported = true;
    hive.reported = hive.id;
    std::fprintf(stderr, "registry: %s could not be read (%s); %s\n", FilePath(root).c_str(),
                 error_.c_str(), what.c_str());
  }

  // An exclusive flock on the root's lock file; an invalid Fd when it cannot be had.
  Fd Lock(RegRoot root, bool make_folder) {
    if (make_folder && !MakePath(folder_)) return Fd();
    const std::string path = folder_ + "/" + RegRootName(root) + ".reg.lock";
    Fd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.ok()) return Fd();
    while (flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return Fd();
    }
    return fd;  // closing it releases the lock
  }

  // Applies `change` to the current file contents under the lock and writes the result.
  RegStatus Apply(RegRoot root, const Change& change) {
    Fd lock = Lock(root, /*make_folder=*/true);
    if (!lock.ok()) return RegStatus::kIoError;
    State state = Load(root);
    if (state == State::kCorrupt) {
      SetAside(root);
      state = Slot(root).state;
    }
    // Never write over a file we could not read: it would be lost.
    if (state != State::kOk) return RegStatus::kIoError;
    Hive& hive = Slot(root);
    if (!hive.swept) {
      hive.swept = true;
      RemoveStaleTemporaries(root);
    }
    bool changed = false;
    RegStatus status = change(hive.tree, &changed);
    if (status != RegStatus::kOk || !changed) return status;
    if (!Save(root)) {
      hive.valid = false;  // the tree holds a change the file does not: read it again
      return RegStatus::kIoError;
    }
    return RegStatus::kOk;
  }

  std::string TempPrefix(RegRoot root) const {
    return std::string(".") + RegRootName(root) + ".reg.";
  }

  // Holding the lock: a temporary file can only be one that a writer left when it died
  // before its rename (only lock holders make them).
  void RemoveStaleTemporaries(RegRoot root) {
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return;
    const std::string prefix = TempPrefix(root);
    while (struct dirent* entry = readdir(dir)) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
        unlinkat(dirfd(dir), entry->d_name, 0);
      }
    }
    closedir(dir);
  }

  bool Save(RegRoot root) {
    Hive& hive = Slot(root);
    const std::string path = FilePath(root);
    const std::string text = FormatRegedit4(hive.tree, root);
    std::string temp = folder_ + "/" + TempPrefix(root) + "XXXXXX";
    Fd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok()) return false;
    // Keep the permissions the user gave an existing file; new files are private.
    struct stat st;
    if (stat(path.c_str(), &st) == 0) fchmod(fd.get(), st.st_mode & 07777);
    bool ok = WriteAll(fd.get(), text) && fsync(fd.get()) == 0;
    ok = close(fd.Release()) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
      unlink(temp.c_str());
      return false;
    }
    // The rename itself is durable only once the folder is synced.
    Fd dir(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok() || fsync(dir.get()) != 0) return false;
    if (stat(path.c_str(), &st) != 0) return false;
    hive.id = FileId::Of(st);
    hive.valid = true;
    hive.state = State::kOk;
    return true;
  }

  const std::string folder_;
  std::array<Hive, kRootCount> hives_;
  std::string error_;  // why the last file could not be parsed
};

}  // namespace

std::unique_ptr<Registry> NewFileRegistry(const std::string& folder) {
  return std::make_unique<FileRegistry>(folder);
}

std::string DefaultRegistryFolder() {
  const char* home = std::getenv("REGISTRY_HOME");
  if (home && *home) return home;
  return XdgConfigHome() + "/registry";
}

}  // namespace platform
