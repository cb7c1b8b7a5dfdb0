/*
 * Reads a byte range of a file with pread, each source keeping its own position, and closes the
 * descriptors OpenFile owns.
 */
#include "folvet/text/byte_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace folvet {

platform::Status FdSource::Read(char* buf, std::size_t n, std::size_t& got) {
  const platform::Status status = ReadAt(next_, buf, n, got);
  // ReadAt zeroes got before anything else, so a failed read leaves next_ where it was.
  next_ += got;
  return status;
}

std::unique_ptr<ByteSource> FdSource::SplitAt(std::uint64_t from) {
  from = std::clamp(from, next_, end_);
  auto rest = std::make_unique<FdSource>(fd_, from, end_);
  end_ = from;
  return rest;
}

platform::Status FdSource::ReadAt(std::uint64_t offset, char* buf, std::size_t n,
                                  std::size_t& got) {
  got = 0;
  if (offset >= end_) return platform::Status::Ok();
  // offset is below end_ here, so the subtraction cannot wrap: end_ 100 and offset 90 cut n to 10.
  if (end_ - offset < n) n = static_cast<std::size_t>(end_ - offset);
  for (;;) {
    const ssize_t r = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (r >= 0) {
      got = static_cast<std::size_t>(r);
      return platform::Status::Ok();
    }
    if (errno != EINTR) {
      return platform::Status::FromErrno(errno, std::strerror(errno));
    }
  }
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    // Closed before the new one is taken over, or the old descriptor would leak.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace folvet
