// Where a document's bytes come from: an open file, or a test double that fails or
// changes size in the middle of reading. A failed read says what kind of failure it
// was and, as its message, the system's reason; the document puts it into the user's
// words.
// Threads: a source is used by one thread at a time; the sources SplitAt makes may each
// be used on a thread of its own at the same time as the one it came from (FdSource
// reads by position and never moves the descriptor's offset).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"

namespace folvet {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `n` bytes into `buf` and sets `got`; 0 bytes means the end.
  virtual platform::Status Read(char* buf, std::size_t n, std::size_t& got) = 0;

  // Sources over a file read by position can also be read from several places at once,
  // so that a large text is cut into lines on more than one thread. Others say false
  // and are read from the front only.
  // The offset of the byte Read gives next, and the end of what it reads.
  virtual bool Span(std::uint64_t& next, std::uint64_t& end) const {
    (void)next, (void)end;
    return false;
  }
  // Reads up to `n` bytes from `offset` (within the span), leaving Read's place alone.
  virtual platform::Status ReadAt(std::uint64_t offset, char* buf, std::size_t n,
                                  std::size_t& got) {
    (void)offset, (void)buf, (void)n;
    got = 0;
    return platform::Status::Error(platform::StatusCode::kInvalid, "not readable by position");
  }
  // A second source over [from, end) of the same bytes; this one then ends at `from`
  // (next <= from <= end). Null when the source cannot be split.
  virtual std::unique_ptr<ByteSource> SplitAt(std::uint64_t from) {
    (void)from;
    return nullptr;
  }
};

// Reads an open file descriptor (not owned) by position from its start, never more than
// `limit` bytes in all, so a file that keeps growing while it is read cannot make the read
// run forever. A file that shrinks simply ends early.
class FdSource : public ByteSource {
 public:
  FdSource(int fd, std::uint64_t limit) : FdSource(fd, 0, limit) {}
  // The bytes [begin, end) of the file.
  FdSource(int fd, std::uint64_t begin, std::uint64_t end)
      : fd_(fd), next_(begin), end_(std::max(begin, end)) {}
  platform::Status Read(char* buf, std::size_t n, std::size_t& got) override;
  bool Span(std::uint64_t& next, std::uint64_t& end) const override {
    next = next_;
    end = end_;
    return true;
  }
  platform::Status ReadAt(std::uint64_t offset, char* buf, std::size_t n,
                          std::size_t& got) override;
  std::unique_ptr<ByteSource> SplitAt(std::uint64_t from) override;

 private:
  int fd_;
  std::uint64_t next_;
  std::uint64_t end_;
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
