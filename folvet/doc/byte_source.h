// Where a document's bytes come from: an open file, or a test double that fails or
// changes size in the middle of reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/status.h"

namespace folvet {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `n` bytes into `buf` and sets `got`; 0 bytes means the end.
  virtual platform::Status Read(char* buf, std::size_t n, std::size_t& got) = 0;
};

// Reads an open file descriptor (not owned), never more than `limit` bytes in all, so
// a file that keeps growing while it is read cannot make the read run forever.
class FdSource : public ByteSource {
 public:
  FdSource(int fd, std::uint64_t limit) : fd_(fd), remaining_(limit) {}
  platform::Status Read(char* buf, std::size_t n, std::size_t& got) override;

 private:
  int fd_;
  std::uint64_t remaining_;
};

// An open file with its descriptor closed on destruction.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace folvet
