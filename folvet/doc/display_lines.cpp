#include "folvet/doc/display_lines.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace folvet {

namespace {

// Blocks start small (a short file stays small) and double up to kMaxBlock, so a large
// file needs few blocks and wastes at most part of its last one.
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
constexpr std::size_t kMaxBlock = std::size_t{32} << 20;
// Blocks of this size and more are mapped on huge-page bounds and offered huge pages:
// a 100 MB document then costs a few dozen page faults instead of tens of thousands.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A start is 32 bits inside its block.
constexpr std::size_t kMaxBlockBytes = 0xFFFFFFF0u;

char* MapHuge(std::size_t bytes, std::size_t& mapped) {
  const std::size_t total = bytes + kHugePage;
  void* m = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  char* const base = static_cast<char*>(m);
  const std::uintptr_t addr = reinterpret_cast<std::uintptr_t>(base);
  char* const aligned = base + ((kHugePage - addr % kHugePage) % kHugePage);
  // Give back what lies outside the aligned range.
  if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
  char* const end = aligned + bytes;
  if (base + total > end) ::munmap(end, static_cast<std::size_t>(base + total - end));
#ifdef MADV_HUGEPAGE
  ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
  mapped = bytes;
  return aligned;
}

}  // namespace

void DisplayLines::BlockDeleter::operator()(char* p) const {
  if (mapped != 0) {
    ::munmap(p, mapped);
  } else {
    delete[] p;
  }
}

void DisplayLines::NewBlock(std::size_t n) {
  if (n > kMaxBlockBytes) throw std::length_error("display line too long");
  std::size_t capacity = kFirstBlock;
  if (!blocks_.empty()) capacity = std::min(kMaxBlock, blocks_.back().capacity * 2);
  capacity = std::max({capacity, n, std::min(expected_, kMaxBlock)});
  expected_ = 0;
  Block block;
  if (capacity >= kHugePage) {
    capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    capacity = std::min(capacity, kMaxBlockBytes);
    std::size_t mapped = 0;
    char* p = MapHuge(capacity, mapped);
    block.bytes = std::unique_ptr<char[], BlockDeleter>(p, BlockDeleter{mapped});
  } else {
    // Not value-initialised: pages that are never written are never made resident.
    block.bytes = std::unique_ptr<char[], BlockDeleter>(new char[capacity], BlockDeleter{});
  }
  block.capacity = capacity;
  block.first_line = size_;
  blocks_.push_back(std::move(block));
}

void DisplayLines::NewChunk() {
  if (starts_.empty()) {
    starts_.emplace_back();
    starts_.back().first_line = size_;
    starts_first_ = size_;
  }
  starts_.back().chunks.emplace_back(new std::uint32_t[std::size_t{1} << kChunkBits]);
  chunk_ = starts_.back().chunks.back().get();
}

std::uint32_t DisplayLines::StartOf(std::size_t line) const {
  // The last run that begins at or before `line`; there are only a few.
  std::size_t r = starts_.size() - 1;
  while (starts_[r].first_line > line) --r;
  const std::size_t local = line - starts_[r].first_line;
  return starts_[r].chunks[local >> kChunkBits][local & kChunkMask];
}

std::size_t DisplayLines::BlockOf(std::size_t line) const {
  // The last block whose first line is not past `line` (a block may hold no line).
  const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), line,
                                   [](std::size_t l, const Block& b) { return l < b.first_line; });
  return static_cast<std::size_t>(it - blocks_.begin()) - 1;
}

std::string_view DisplayLines::operator[](std::size_t i) const {
  const std::size_t b = BlockOf(i);
  const Block& block = blocks_[b];
  const std::size_t start = StartOf(i);
  std::size_t end = block.used;
  const std::size_t next = i + 1;
  if (next < size_ && (b + 1 == blocks_.size() || blocks_[b + 1].first_line > next)) {
    end = StartOf(next);
  }
  return std::string_view(block.bytes.get() + start, end - start);
}

void DisplayLines::push_back(std::string_view line) {
  char* const p = Reserve(line.size());
  if (!line.empty()) std::memcpy(p, line.data(), line.size());
  AddWritten(line.size());
}

void DisplayLines::Append(DisplayLines&& other) {
  if (other.size_ == 0) {
    other.clear();
    return;
  }
  // A block of `other` takes no line of ours: our last block keeps ending at its own
  // `used`, so our last line keeps its end. Its runs of starts follow ours as they are.
  for (Block& block : other.blocks_) {
    block.first_line += size_;
    blocks_.push_back(std::move(block));
  }
  for (Starts& run : other.starts_) {
    run.first_line += size_;
    starts_.push_back(std::move(run));
  }
  starts_first_ = starts_.back().first_line;
  chunk_ = starts_.back().chunks.back().get();
  size_ += other.size_;
  other.clear();
}

DisplayLines& DisplayLines::operator=(DisplayLines&& other) noexcept {
  if (this != &other) {
    blocks_ = std::move(other.blocks_);
    starts_ = std::move(other.starts_);
    starts_first_ = other.starts_first_;
    chunk_ = other.chunk_;
    size_ = other.size_;
    expected_ = other.expected_;
    other.clear();
  }
  return *this;
}

void DisplayLines::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
  starts_first_ = 0;
  chunk_ = nullptr;
  size_ = 0;
  expected_ = 0;
}

std::size_t DisplayLines::capacity_bytes() const {
  std::size_t total = 0;
  for (const Starts& run : starts_)
    total += run.chunks.size() * (sizeof(std::uint32_t) << kChunkBits);
  for (const Block& b : blocks_) total += b.capacity;
  return total;
}

}  // namespace folvet
