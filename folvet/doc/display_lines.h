// The display lines of a document, held compactly: the bytes of all lines packed into
// large blocks plus one 4-byte start per line, so a file of many short lines costs little
// more than its bytes and growing never copies the text or the starts. Each line is
// offered as its bytes; NUL bytes are ordinary bytes here. Views stay valid until clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace folvet {

class DisplayLines {
 public:
  DisplayLines() = default;
  DisplayLines(DisplayLines&&) noexcept = default;
  DisplayLines& operator=(DisplayLines&&) noexcept = default;
  DisplayLines(const DisplayLines&) = delete;
  DisplayLines& operator=(const DisplayLines&) = delete;
  ~DisplayLines() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](std::size_t i) const;
  std::string_view back() const { return (*this)[size() - 1]; }

  void push_back(std::string_view line);
  void clear();
  // Moves the lines of `other` behind these (its blocks change owner; no text is copied)
  // and leaves `other` empty.
  void Append(DisplayLines&& other);

  // Writing lines in place, without a copy: Reserve(n) gives room for n bytes right
  // behind the last line; the caller writes its bytes there and then AddWritten(len)
  // makes the next `len` of them one line, as often as the bytes written allow. Reserve
  // may move on to a new block; lines already added never move.
  char* Reserve(std::size_t n) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < n) NewBlock(n);
    Block& b = blocks_.back();
    return b.bytes.get() + b.used;
  }
  void AddWritten(std::size_t len) {
    Block& b = blocks_.back();
    if ((size_ & kChunkMask) == 0) NewChunk();
    chunks_.back()[size_ & kChunkMask] = static_cast<std::uint32_t>(b.used);
    b.used += len;
    ++size_;
  }

  // Bytes held for the text and the starts, for memory accounting.
  std::size_t capacity_bytes() const;

 private:
  static constexpr unsigned kChunkBits = 14;
  static constexpr std::size_t kChunkMask = (std::size_t{1} << kChunkBits) - 1;

  // Large blocks come straight from the system so that they can use huge pages; the
  // deleter knows which kind a block is.
  struct BlockDeleter {
    BlockDeleter() : mapped(0) {}
    explicit BlockDeleter(std::size_t bytes) : mapped(bytes) {}
    void operator()(char* p) const;
    std::size_t mapped;  // bytes mapped, 0 for a block from the heap
  };
  struct Block {
    std::unique_ptr<char[], BlockDeleter> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::size_t first_line = 0;  // index of the first line that starts in this block
  };

  void NewBlock(std::size_t n);
  void NewChunk();
  std::size_t BlockOf(std::size_t line) const;

  std::vector<Block> blocks_;
  // Start of each line inside its block, in chunks of 2^kChunkBits, so growing never
  // copies the starts already there (no peak of old and new array at once).
  std::vector<std::unique_ptr<std::uint32_t[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace folvet
