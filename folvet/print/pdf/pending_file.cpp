#include "folvet/print/pdf/pending_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace folvet::pdf {
namespace {

// The temporary files that exist now, for the signal handler: a fixed table, since a
// handler may neither allocate nor lock. A path is written before its slot is marked
// used, and the mark is cleared before the path may change.
constexpr int kSlots = 8;
char slot_paths[kSlots][PATH_MAX];
volatile sig_atomic_t slot_used[kSlots];

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[std::size(kSignals)];

void RemovePendingFiles(int sig) {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i]) unlink(slot_paths[i]);
  }
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& before = previous[i];
    if (before.sa_handler == SIG_DFL) {
      // End the way the signal would have ended the process without us.
      sigaction(sig, &before, nullptr);
      raise(sig);
    } else if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_IGN) {
      before.sa_handler(sig);
    }
  }
}

void InstallHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      struct sigaction current {};
      sigaction(kSignals[i], nullptr, &current);
      previous[i] = current;
      // A signal the process ignores (nohup) stays ignored; one that someone else
      // handles with extra information stays theirs.
      if (current.sa_handler == SIG_IGN || (current.sa_flags & SA_SIGINFO)) continue;
      struct sigaction ours {};
      ours.sa_handler = RemovePendingFiles;
      sigemptyset(&ours.sa_mask);
      sigaction(kSignals[i], &ours, nullptr);
    }
  });
}

int TakeSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i]) continue;
    std::memcpy(slot_paths[i], path.c_str(), path.size() + 1);
    slot_used[i] = 1;
    return i;
  }
  return -1;
}

platform::Status Errno(const std::string& what, const std::string& path) {
  return platform::Status::Error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

PendingFile::PendingFile(const std::string& folder) {
  InstallHandlerOnce();
  std::string pattern = folder;
  if (pattern.empty()) pattern = ".";
  if (pattern.back() != '/') pattern += '/';
  pattern += ".folvet-XXXXXX.part";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Signals wait while the file exists without its slot.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  const int fd = mkstemps(name.data(), 5);
  if (fd >= 0) {
    close(fd);
    path_ = name.data();
    slot_ = TakeSlot(path_);
  } else {
    status_ = Errno("cannot create a file in", folder);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

PendingFile::~PendingFile() {
  Discard();
}

void PendingFile::Release() {
  if (slot_ >= 0) slot_used[slot_] = 0;
  slot_ = -1;
  path_.clear();
}

void PendingFile::Discard() {
  if (path_.empty()) return;
  const std::string path = path_;
  Release();
  unlink(path.c_str());
}

platform::Status PendingFile::CommitReplacing(const std::string& destination) {
  if (path_.empty()) return platform::Status::Error("nothing to move to " + destination);
  if (rename(path_.c_str(), destination.c_str()) != 0) return Errno("cannot write", destination);
  Release();
  return platform::Status::Ok();
}

platform::Status PendingFile::CommitAsNew(const std::function<std::string()>& free_name,
                                          std::string* written) {
  if (path_.empty()) return platform::Status::Error("no file to move");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string destination = free_name();
    int moved = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the no-replace rename: a hard link cannot replace either.
      moved = link(path_.c_str(), destination.c_str());
      if (moved == 0) unlink(path_.c_str());
    }
    if (moved != 0 && (errno == EPERM || errno == EOPNOTSUPP)) {
      // Nor hard links (FAT): look, then rename, leaving only a narrow window.
      if (access(destination.c_str(), F_OK) == 0) {
        errno = EEXIST;
      } else {
        moved = rename(path_.c_str(), destination.c_str());
      }
    }
    if (moved == 0) {
      Release();
      if (written) *written = destination;
      return platform::Status::Ok();
    }
    if (errno != EEXIST) return Errno("cannot write", destination);
  }
  return platform::Status::Error("no free file name for the job");
}

}  // namespace folvet::pdf
