#include "platform/files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/strings.h"

namespace platform {

namespace {

// "*" and "?" step over whole UTF-8 characters, so "?" is one character of a
// Japanese name, not one byte of it.
bool Glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += Utf8CharLength(name, n);
    } else if (p < pattern.size() && AsciiLower(pattern[p]) == AsciiLower(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      star_name += Utf8CharLength(name, star_name);
      n = star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FindEntry EntryFromStat(std::string name, const struct stat& st) {
  FindEntry entry;
  entry.name = std::move(name);
  entry.is_directory = S_ISDIR(st.st_mode);
  entry.size = entry.is_directory ? 0 : static_cast<std::uint64_t>(st.st_size);
  entry.mtime = static_cast<std::int64_t>(st.st_mtime);
  return entry;
}

bool IsNumber(const char* s) {
  if (!*s) return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

// The access mode an open descriptor was opened with, from /proc/<pid>/fdinfo/<fd>.
bool DescriptorWrites(const std::string& fdinfo_path) {
  std::ifstream in(fdinfo_path);
  std::string label;
  while (in >> label) {
    if (label == "flags:") {
      std::string octal;
      in >> octal;
      long flags = std::strtol(octal.c_str(), nullptr, 8);
      return (flags & O_ACCMODE) != O_RDONLY;
    }
  }
  return true;  // unknown: assume the worst
}

// Looks through every process's descriptors we are allowed to see for one that
// refers to the same file, ignoring our own descriptor `ignore_fd`.
bool ScanProcForOpen(dev_t device, ino_t inode, bool writers_only, int ignore_fd) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  const std::string self = std::to_string(getpid());
  bool found = false;
  while (!found) {
    struct dirent* process = readdir(proc);
    if (!process) break;
    if (!IsNumber(process->d_name)) continue;
    const std::string base = std::string("/proc/") + process->d_name;
    DIR* fds = opendir((base + "/fd").c_str());
    if (!fds) continue;  // gone, or another user's process
    while (!found) {
      struct dirent* fd = readdir(fds);
      if (!fd) break;
      if (!IsNumber(fd->d_name)) continue;
      if (process->d_name == self && std::atoi(fd->d_name) == ignore_fd) continue;
      struct stat st;
      if (stat((base + "/fd/" + fd->d_name).c_str(), &st) != 0) continue;
      if (st.st_dev != device || st.st_ino != inode) continue;
      found = !writers_only || DescriptorWrites(base + "/fdinfo/" + fd->d_name);
    }
    closedir(fds);
  }
  closedir(proc);
  return found;
}

// Takes a lease of `type` on the file and gives it back at once: the kernel grants
// it only when no conflicting descriptor is open. Falls back to the /proc scan where
// leases are refused (foreign owner without CAP_LEASE, file systems without leases).
bool NoConflictingOpen(const std::string& path, int lease_type) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;  // missing, unreadable, or someone else holds a lease
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  bool free_of_others;
  if (fcntl(fd, F_SETLEASE, lease_type) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    free_of_others = true;
  } else if (errno == EAGAIN || errno == EBUSY) {
    free_of_others = false;
  } else {
    free_of_others = !ScanProcForOpen(st.st_dev, st.st_ino, lease_type == F_RDLCK, fd);
  }
  close(fd);
  return free_of_others;
}

// A name for the replacement file beside the target; O_EXCL makes it ours alone.
std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return FolderOf(path) + "/." + BaseName(path) + ".tmp" + std::to_string(getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + "." + std::to_string(now % 1000000);
}

}  // namespace

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  // A trailing ".*" also matches a name without any extension, so "*.*" matches
  // every name and "readme.*" matches "readme".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

std::vector<FindEntry> FindFiles(const std::string& pattern) {
  std::vector<FindEntry> entries;
  if (pattern.empty()) return entries;
  const std::string folder = FolderOf(pattern);
  const std::string name_pattern = BaseName(pattern);
  if (name_pattern.empty()) {
    // "dir/": the search finds the folder itself.
    std::string path = pattern;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    if (path == "/" || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return entries;
    entries.push_back(EntryFromStat(BaseName(path), st));
    return entries;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return entries;
  while (struct dirent* d = readdir(dir)) {
    if (!MatchWildcard(name_pattern, d->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0 &&
        fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // removed while we were looking
    }
    entries.push_back(EntryFromStat(d->d_name, st));
  }
  closedir(dir);
  return entries;
}

bool CanOpenExclusive(const std::string& path) {
  return NoConflictingOpen(path, F_WRLCK);
}

bool CanShutOutWriters(const std::string& path) {
  return NoConflictingOpen(path, F_RDLCK);
}

bool IsOpenElsewhere(const std::string& path, bool writers_only) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return ScanProcForOpen(st.st_dev, st.st_ino, writers_only, -1);
}

std::string TempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir && *tmpdir) ? std::string(tmpdir) : std::string("/tmp");
}

std::optional<std::string> MakeTempFile(const std::string& prefix, const std::string& folder) {
  if (prefix.find('/') != std::string::npos) return std::nullopt;
  std::string base = folder.empty() ? TempFolder() : folder;
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string name = (base == "/" ? base : base + "/") + prefix + "XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  close(fd);
  return name;
}

namespace {

// GIO's trash, loaded the first time something goes to the trash: programs that never
// trash anything (a quiet print, the CUPS filter) start without GIO and the seven
// libraries it brings. Null when GIO cannot be loaded.
struct Gio {
  GFile* (*file_new_for_path)(const char*);
  gboolean (*file_trash)(GFile*, GCancellable*, GError**);
  void (*error_free)(GError*);
  void (*object_unref)(gpointer);
};

const Gio* LoadGio() {
  static const Gio* gio = []() -> const Gio* {
    void* lib = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Gio loaded;
    loaded.file_new_for_path =
        reinterpret_cast<decltype(loaded.file_new_for_path)>(dlsym(lib, "g_file_new_for_path"));
    loaded.file_trash = reinterpret_cast<decltype(loaded.file_trash)>(dlsym(lib, "g_file_trash"));
    loaded.error_free = reinterpret_cast<decltype(loaded.error_free)>(dlsym(lib, "g_error_free"));
    loaded.object_unref =
        reinterpret_cast<decltype(loaded.object_unref)>(dlsym(lib, "g_object_unref"));
    if (!loaded.file_new_for_path || !loaded.file_trash || !loaded.error_free ||
        !loaded.object_unref) {
      return nullptr;
    }
    return &loaded;
  }();
  return gio;
}

}  // namespace

Status MoveToTrash(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return Status::FromErrno(errno, ErrnoText("Cannot trash", path));
  const Gio* gio = LoadGio();
  if (!gio) return Status::Error("Cannot trash " + path + ": GIO could not be loaded");
  GFile* file = gio->file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool trashed = gio->file_trash(file, nullptr, &error);
  std::string message = error ? error->message : "unknown error";
  if (error) gio->error_free(error);
  gio->object_unref(file);
  if (!trashed) return Status::Error("Cannot trash " + path + ": " + message);
  return Status::Ok();
}

std::optional<std::int64_t> LastWriteTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtime);
}

Status SetLastWriteTime(const std::string& path, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    return Status::FromErrno(errno, ErrnoText("Cannot set the time of", path));
  }
  return Status::Ok();
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

std::string AbsoluteFilePath(const std::string& path) {
  if (path.empty()) return std::string();
  std::string full = path;
  if (full.front() != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      // ".." right below the root stays, as the toolkit's paths keep it.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string clean;
  for (const std::string& part : parts) clean += "/" + part;
  if (clean.empty()) return "/";
  if (full.back() == '/') clean += '/';
  return clean;
}

std::string AbsoluteFolderOf(const std::string& path) {
  const std::string full = AbsoluteFilePath(path);
  const std::size_t slash = full.rfind('/');
  if (slash == std::string::npos) return full;
  return slash == 0 ? std::string("/") : full.substr(0, slash);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status SetAttributesNormal(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    return Status::FromErrno(errno, ErrnoText("Cannot make writable", path));
  }
  return Status::Ok();
}

// Regular files only: a pipe or a device named by mistake would block or never end.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return data;
}

Status WriteFileAtomic(const std::string& path, std::string_view data) {
  if (path.empty()) return Status::Error(StatusCode::kInvalid, "No file name");
  // Write through a symbolic link to its target, so the link stays a link.
  std::string target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    return Status::Error(StatusCode::kInvalid, "Not a regular file: " + target);
  // A read-only file stays as it is, even though its folder would let us replace it.
  if (exists && access(target.c_str(), W_OK) != 0)
    return Status::FromErrno(errno, ErrnoText("Cannot write", target));

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempNameBeside(target);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Status::FromErrno(errno, ErrnoText("Cannot create a file beside", target));

  auto fail = [&](const std::string& what) {
    Status status = Status::FromErrno(errno, ErrnoText(what, target));
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return status;
  };
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("Cannot write");
    written += static_cast<std::size_t>(n);
  }
  if (exists) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only root may give a file away; a file of ours keeps its owner anyway.
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) return fail("Cannot keep the permissions of");
  }
  if (fsync(fd) != 0) return fail("Cannot flush");
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail("Cannot write");
  if (rename(temp.c_str(), target.c_str()) != 0) return fail("Cannot replace");
  // The rename itself is durable only once the folder is flushed.
  int dir_fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return Status::Ok();
}

}  // namespace platform
