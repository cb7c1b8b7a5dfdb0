#include "folvet/text/display_lines.h"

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
// A start is 32 bits inside its block.
constexpr std::size_t kMaxBlockBytes = 0xFFFFFFF0u;

}  // namespace

void DisplayLines::NewBlock(std::size_t n) {
  if (n > kMaxBlockBytes) throw std::length_error("display line too long");
  std::size_t capacity = kFirstBlock;
  if (!blocks_.empty()) capacity = std::min(kMaxBlock, blocks_.back().capacity * 2);
  capacity = std::max({capacity, n, std::min(expected_, kMaxBlock)});
  expected_ = 0;
  if (capacity >= BigBuffer::kHugePage) {
    // Whole huge pages: the last one would be made resident whole anyway.
    capacity = (capacity + BigBuffer::kHugePage - 1) / BigBuffer::kHugePage * BigBuffer::kHugePage;
    capacity = std::min(capacity, kMaxBlockBytes);
  }
  Block block;
  block.bytes = BigBuffer(capacity);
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
  std::vector<BigBuffer>& chunks = starts_.back().chunks;
  const std::size_t k = chunks.size();
  chunks.emplace_back((ChunkStart(k + 1) - ChunkStart(k)) * sizeof(std::uint32_t));
  chunk_ = reinterpret_cast<std::uint32_t*>(chunks.back().get());
  chunk_at_ = ChunkStart(k);
  next_chunk_at_ = ChunkStart(k + 1);
}

void DisplayLines::PointAtLastChunk() {
  const std::size_t k = starts_.back().chunks.size() - 1;
  chunk_ = reinterpret_cast<std::uint32_t*>(starts_.back().chunks.back().get());
  chunk_at_ = ChunkStart(k);
  next_chunk_at_ = ChunkStart(k + 1);
}

std::uint32_t DisplayLines::StartOf(std::size_t line) const {
  // The last run that begins at or before `line`; there are only a few.
  std::size_t r = starts_.size() - 1;
  while (starts_[r].first_line > line) --r;
  const std::size_t local = line - starts_[r].first_line;
  // Chunk k >= 1 holds local indexes [kFirstChunk << (k - 1), kFirstChunk << k).
  const std::size_t high = local >> kChunkBits;
  const std::size_t k = high == 0 ? 0 : static_cast<std::size_t>(64 - __builtin_clzll(high));
  return reinterpret_cast<const std::uint32_t*>(starts_[r].chunks[k].get())[local - ChunkStart(k)];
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
  PointAtLastChunk();
  size_ += other.size_;
  other.clear();
}

DisplayLines& DisplayLines::operator=(DisplayLines&& other) noexcept {
  if (this != &other) {
    blocks_ = std::move(other.blocks_);
    starts_ = std::move(other.starts_);
    starts_first_ = other.starts_first_;
    chunk_ = other.chunk_;
    chunk_at_ = other.chunk_at_;
    next_chunk_at_ = other.next_chunk_at_;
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
  chunk_at_ = 0;
  next_chunk_at_ = 0;
  size_ = 0;
  expected_ = 0;
}

std::size_t DisplayLines::capacity_bytes() const {
  std::size_t total = 0;
  for (const Starts& run : starts_) {
    total += ChunkStart(run.chunks.size()) * sizeof(std::uint32_t);
  }
  for (const Block& b : blocks_) total += b.capacity;
  return total;
}

}  // namespace folvet
