/*
 * Gets and frees one block of raw memory, from the heap or from mmap depending on its size;
 * mapped_ records which, so that Release gives it back the same way.
 */
#include "folvet/text/big_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace folvet {

BigBuffer::BigBuffer(std::size_t bytes) : size_(bytes) {
  if (bytes < kHugePage) {
    bytes_ = new char[bytes];  // not value-initialised: untouched pages stay unmapped
    return;
  }
  // Map a huge page more than asked, keep the part on huge-page bounds, give back the rest.
  const std::size_t total = bytes + kHugePage;
  void* m = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  char* const base = static_cast<char*>(m);
  const std::uintptr_t addr = reinterpret_cast<std::uintptr_t>(base);
  // Skips to the next 2 MB bound: a base at 5 MB skips 1 MB. The outer remainder turns a full 2 MB
  // into 0 when base is already on a bound.
  char* const aligned = base + ((kHugePage - addr % kHugePage) % kHugePage);
  if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
  char* const end = aligned + bytes;
  if (base + total > end) ::munmap(end, static_cast<std::size_t>(base + total - end));
#ifdef MADV_HUGEPAGE
  ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
  bytes_ = aligned;
  mapped_ = true;
}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
  if (this != &other) {
    // The move constructor also comes through here, with bytes_ still null, so Release then does
    // nothing.
    Release();
    bytes_ = other.bytes_;
    size_ = other.size_;
    mapped_ = other.mapped_;
    other.bytes_ = nullptr;
    other.size_ = 0;
    other.mapped_ = false;
  }
  return *this;
}

void BigBuffer::Release() {
  if (bytes_ == nullptr) return;
  if (mapped_) {
    ::munmap(bytes_, size_);
  } else {
    delete[] bytes_;
  }
  bytes_ = nullptr;
}

}  // namespace folvet
