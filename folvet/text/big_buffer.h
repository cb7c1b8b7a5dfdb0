// Uninitialised memory for large buffers (display-line blocks, line starts, read
// buffers): from the heap when small, otherwise mapped straight from the system on
// huge-page bounds with huge pages requested, so that filling 100 MB costs a few dozen
// page faults instead of tens of thousands. The buffer owns its memory.
// Threads: a buffer is used by one thread at a time.
#pragma once

#include <cstddef>

namespace folvet {

class BigBuffer {
 public:
  // Buffers of this size and more are mapped.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  BigBuffer() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit BigBuffer(std::size_t bytes);
  BigBuffer(BigBuffer&& other) noexcept { *this = static_cast<BigBuffer&&>(other); }
  BigBuffer& operator=(BigBuffer&& other) noexcept;
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;
  ~BigBuffer() { Release(); }

  char* get() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace folvet
