// Copying one file: into a new temporary file, then renamed over the destination.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// Call this before any other system call, since it reads errno, which a later close or unlink
// could overwrite.
Status Errno(const std::string& what, const std::string& path) {
  return Status::FromErrno(errno, what + " " + path + ": " + std::strerror(errno));
}

// write may take only part of the buffer, so data and size advance by what was taken until nothing
// is left. On false, errno still holds the cause for the caller's Errno.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the open source into `out` and gives it the source's permission bits and times.
Status CopyContents(int in, const struct stat& st, int out, const std::string& out_path,
                    FileSync sync) {
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("cannot read the source for", out_path);
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) return Errno("cannot write", out_path);
  }
  // mkostemp creates the file with mode 0600, so the source's bits have to be set explicitly. The
  // mask drops the file type, turning 0100644 into 0644.
  if (::fchmod(out, st.st_mode & 07777) != 0) return Errno("cannot set permissions of", out_path);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  // The times are set after the last write, since a write moves the modification time to now.
  if (::futimens(out, times) != 0) return Errno("cannot set the time of", out_path);
  // Flushing last covers the mode and times as well as the data; with kLater that is left to the
  // caller.
  if (sync == FileSync::kEach && ::fsync(out) != 0) return Errno("cannot write", out_path);
  return Status::Ok();
}

// Owns one descriptor and closes it at the end of the scope unless it was released. Copying is
// deleted because two owners would close the same number twice; a negative value means nothing to
// close.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Opens a regular file for copying from.
int OpenSource(const std::string& source, struct stat* st, Status* status) {
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *status = Errno("cannot open", source);
    return -1;
  }
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    *status = Status::Error(StatusCode::kInvalid, source + " is not a file");
    return -1;
  }
  return fd;
}

}  // namespace

Status CopyToNewTempFile(const std::string& source, const std::string& folder,
                         const std::string& prefix, std::string* temp_path, FileSync sync) {
  struct stat st;
  Status status;
  FdCloser in(OpenSource(source, &st, &status));
  if (in.get() < 0) return status;
  std::string pattern =
      (folder.empty() || folder.back() == '/' ? folder : folder + "/") + prefix + "XXXXXX";
  // mkostemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FdCloser out(::mkostemp(name.data(), O_CLOEXEC));
  if (out.get() < 0) return Errno("cannot create a file in", folder);
  *temp_path = name.data();
  status = CopyContents(in.get(), st, out.get(), *temp_path, sync);
  // Closing by hand lets a late write error be reported, while an earlier error from CopyContents
  // is kept. release() stops the destructor from closing again.
  if (::close(out.release()) != 0 && status.ok()) status = Errno("cannot write", *temp_path);
  if (!status.ok()) ::unlink(temp_path->c_str());
  return status;
}

Status CopyFileReplacing(const std::string& source, const std::string& destination, FileSync sync) {
  struct stat dst;
  // lstat examines a symbolic link itself, so a link passes both checks and the rename replaces
  // the link, not its target.
  if (::lstat(destination.c_str(), &dst) == 0) {
    if (S_ISDIR(dst.st_mode)) {
      return Status::Error(StatusCode::kInvalid, destination + " is a folder");
    }
    // A read-only destination is refused, so "set attributes to normal" has a meaning.
    if (S_ISREG(dst.st_mode) && (dst.st_mode & S_IWUSR) == 0) {
      return Status::Error(StatusCode::kAccessDenied, destination + " is read-only");
    }
  }
  // The temporary file is a hidden name beside the destination, so the rename stays
  // within one file system.
  const std::size_t slash = destination.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : destination.substr(0, slash);
  const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  std::string temp;
  Status status = CopyToNewTempFile(source, folder, "." + name + ".", &temp, sync);
  if (!status.ok()) return status;
  if (::rename(temp.c_str(), destination.c_str()) != 0) {
    // The status is built before unlink, which could change errno.
    status = Errno("cannot replace", destination);
    ::unlink(temp.c_str());
  }
  return status;
}

}  // namespace platform
