#include "folvet/doc/display_lines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace folvet {

namespace {

// Display lines are at most a text column wide (a few KB at most), so a line never
// wastes more than a tiny part of a block.
constexpr std::uint32_t kBlockSize = 1u << 20;

}  // namespace

std::string_view DisplayLines::operator[](std::size_t i) const {
  const std::uint64_t start = starts_[i];
  const BlockData& block = blocks_[Block(start)];
  std::uint32_t end = block.used;
  if (i + 1 < starts_.size() && Block(starts_[i + 1]) == Block(start)) end = Offset(starts_[i + 1]);
  return std::string_view(block.bytes.get() + Offset(start), end - Offset(start));
}

void DisplayLines::push_back(std::string_view line) {
  if (line.size() > 0xFFFFFFF0u) throw std::length_error("display line too long");
  const std::uint32_t len = static_cast<std::uint32_t>(line.size());
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < len) {
    if (blocks_.size() >= 0xFFFFFFFFu) throw std::length_error("too many display lines");
    BlockData block;
    block.capacity = std::max(kBlockSize, len);
    // Not value-initialised: pages that are never written are never made resident.
    block.bytes.reset(new char[block.capacity]);
    blocks_.push_back(std::move(block));
  }
  BlockData& block = blocks_.back();
  starts_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.used);
  if (len > 0) std::memcpy(block.bytes.get() + block.used, line.data(), len);
  block.used += len;
}

void DisplayLines::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
}

std::size_t DisplayLines::capacity_bytes() const {
  std::size_t total = starts_.capacity() * sizeof(std::uint64_t);
  for (const BlockData& b : blocks_) total += b.capacity;
  return total;
}

}  // namespace folvet
