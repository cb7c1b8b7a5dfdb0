/*
 * Reads a descriptor within a byte budget and closes owned descriptors exactly once, on
 * destruction or when another is moved in.
 */
#include "folvet/doc/byte_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace folvet {

platform::Status FdSource::Read(char* buf, std::size_t n, std::size_t& got) {
  got = 0;
  // A spent budget makes n 0, which callers see as the end of the file.
  if (remaining_ < n) n = static_cast<std::size_t>(remaining_);
  if (n == 0) return platform::Status::Ok();
  for (;;) {
    const ssize_t r = ::read(fd_, buf, n);
    if (r >= 0) {
      got = static_cast<std::size_t>(r);
      remaining_ -= got;
      return platform::Status::Ok();
    }
    // A read interrupted by a signal before any data arrived is simply repeated.
    if (errno != EINTR) {
      return platform::Status::Error(std::string("読み込み中にエラーが発生しました: ") +
                                     std::strerror(errno));
    }
  }
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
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
