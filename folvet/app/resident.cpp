#include "folvet/app/resident.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "folvet/text/byte_source.h"
#include "platform/files.h"

namespace folvet {

bool TakesPartInWatching(const CDeviceSet& set) {
  return !set.Folder.empty() && set.Check;
}

std::string PatternFolder(const std::string& pattern) {
  const std::size_t slash = pattern.rfind('/');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

std::optional<FoundFile> ResidentFiles::FindFirstFile(const std::string& pattern,
                                                      const PassOver& pass_over) {
  const std::string folder = PatternFolder(pattern);
  const std::string name_pattern = pattern.substr(folder.size());
  // "dir/" names the folder itself: a search on it finds the folder, never a file.
  if (name_pattern.empty()) return std::nullopt;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<FoundFile> found;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR || entry->d_type == DT_LNK) continue;
    if (!platform::MatchWildcard(name_pattern, entry->d_name)) continue;
    std::optional<FoundFile> file = Stat(folder + entry->d_name);
    // Gone since the listing, a link, or a pipe that would block a read.
    if (!file || !file->regular) continue;
    if (pass_over && pass_over(*file)) continue;
    found = std::move(file);
    break;
  }
  closedir(dir);
  return found;
}

namespace {
FoundFile Describe(const std::string& path, const struct stat& st) {
  FoundFile file;
  file.path = path;
  file.size = static_cast<std::uint64_t>(st.st_size);
  file.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  file.regular = S_ISREG(st.st_mode);
  file.dev = static_cast<std::uint64_t>(st.st_dev);
  file.ino = static_cast<std::uint64_t>(st.st_ino);
  return file;
}

bool SameFile(const FoundFile& a, const FoundFile& b) {
  return a.dev == b.dev && a.ino == b.ino;
}
}  // namespace

std::optional<FoundFile> ResidentFiles::Stat(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return Describe(path, st);
}

int ResidentFiles::OpenNoFollow(const std::string& path, FoundFile& opened) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  opened = Describe(path, st);
  return fd;
}

bool ResidentFiles::CanRead(const std::string& path) {
  return ::access(path.c_str(), R_OK) == 0;
}

bool ResidentFiles::CanOpenExclusive(const std::string& path) {
  return platform::CanOpenExclusive(path);
}

bool ResidentFiles::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

PrintOutcome PrintAndRemoveFile(const FoundFile& file, ResidentFiles& files, ResidentHost& host) {
  const std::string& path = file.path;
  if (!file.regular || !files.CanRead(path)) return PrintOutcome::kUnreadable;
  FoundFile opened;
  const OpenFile fd(files.OpenNoFollow(path, opened));
  if (fd.fd() < 0) {
    // O_NOFOLLOW refuses a link that took the file's place.
    const std::optional<FoundFile> now = files.Stat(path);
    return now && !now->regular ? PrintOutcome::kReplaced : PrintOutcome::kUnreadable;
  }
  if (!opened.regular || !SameFile(opened, file)) return PrintOutcome::kReplaced;
  // Closed again before the file is removed.
  if (std::unique_ptr<QuietDocument> doc = host.OpenDocument(fd.fd(), opened)) {
    if (!doc->PrintQuiet()) return PrintOutcome::kNotPrinted;
  } else {
    return PrintOutcome::kNotLoaded;
  }
  // What is removed must be what was printed, not a file put in its place meanwhile.
  const std::optional<FoundFile> now = files.Stat(path);
  if (!now || !SameFile(*now, opened)) return PrintOutcome::kPrintedNotRemoved;
  return files.Remove(path) ? PrintOutcome::kPrinted : PrintOutcome::kPrintedNotRemoved;
}

bool ResidentWatcher::PassOver(const FoundFile& file) {
  // An empty file is nothing to print (it may be one being written): it is passed over,
  // so it never holds back the files after it in the folder.
  if (file.size == 0) return true;
  // A file we may not read can never be printed; following it would hold back its
  // folder and every other set for good.
  if (!files_.CanRead(file.path)) return true;
  return tried_.count({file.path, file.size, file.mtime_ns}) != 0;
}

TickOutcome ResidentWatcher::Tick(std::string& candidate, long& candidate_size) {
  last_print_.reset();
  if (host_.WatchingPaused()) return TickOutcome::kPaused;

  if (candidate_size != 0) {
    const std::optional<FoundFile> now = files_.Stat(candidate);
    if (!now || !now->regular) {
      candidate_size = 0;
      return TickOutcome::kCandidateGone;
    }
    if (static_cast<long>(now->size) != candidate_size) {
      candidate_size = static_cast<long>(now->size);
      return TickOutcome::kGrowing;
    }
    candidate_size = 0;
    if (!files_.CanOpenExclusive(candidate)) return TickOutcome::kBusy;
    last_print_ = PrintAndRemoveFile(*now, files_, host_);
    switch (*last_print_) {
      case PrintOutcome::kPrintedNotRemoved:
      case PrintOutcome::kNotLoaded:
      case PrintOutcome::kNotPrinted:
        if (const std::optional<FoundFile> left = files_.Stat(candidate))
          tried_.insert({left->path, left->size, left->mtime_ns});
        break;
      default:
        break;
    }
    return TickOutcome::kPrintTried;
  }

  const CDeviceSet& set = host_.CurrentSet();
  if (TakesPartInWatching(set)) {
    const std::optional<FoundFile> first =
        files_.FindFirstFile(set.Folder, [this](const FoundFile& f) { return PassOver(f); });
    if (first) {
      candidate = first->path;
      candidate_size = static_cast<long>(first->size);
    }
  }
  if (candidate_size != 0) return TickOutcome::kFound;
  host_.SelectPreviousSet();
  return TickOutcome::kRotated;
}

}  // namespace folvet
