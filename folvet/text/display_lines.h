// The display lines of a document, held compactly: the bytes of all lines packed into
// large blocks plus one 4-byte start per line, so a file of many short lines costs little
// more than its bytes and growing never copies the text or the starts. Each line is
// offered as its bytes; NUL bytes are ordinary bytes here. Views stay valid until clear().
// Threads: one thread writes a DisplayLines; reading from several threads is safe only
// while nobody writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "folvet/text/big_buffer.h"

namespace folvet {

class DisplayLines {
 public:
  DisplayLines() = default;
  // A moved-from set of lines is empty.
  DisplayLines(DisplayLines&& other) noexcept { *this = std::move(other); }
  DisplayLines& operator=(DisplayLines&& other) noexcept;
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
    const std::size_t local = size_ - starts_first_;
    if (local == next_chunk_at_ || chunk_ == nullptr) NewChunk();
    chunk_[local - chunk_at_] = static_cast<std::uint32_t>(b.used);
    b.used += len;
    ++size_;
  }

  // About how many bytes are coming: the next block is made that large (up to the
  // largest block), so a large text starts with large blocks (and huge pages) at once.
  void ExpectBytes(std::size_t n) { expected_ = n; }

  // Bytes held for the text and the starts, for memory accounting.
  std::size_t capacity_bytes() const;

 private:
  // The first two chunks of starts hold 2^kChunkBits each, every later one twice the one
  // before: small texts stay small, large ones need few chunks (and huge pages).
  static constexpr unsigned kChunkBits = 14;
  static constexpr std::size_t kFirstChunk = std::size_t{1} << kChunkBits;
  // The first local index of chunk k.
  static std::size_t ChunkStart(std::size_t k) { return k == 0 ? 0 : kFirstChunk << (k - 1); }

  struct Block {
    BigBuffer bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::size_t first_line = 0;  // index of the first line that starts in this block
  };

  // The starts of a run of lines [first_line, next run's first line): line first_line + i
  // starts at offset i - ChunkStart(k) of chunks[k] (k from i, see StartOf) inside its
  // block. Appending another set of lines adds its runs as they are: no start is copied.
  struct Starts {
    std::size_t first_line = 0;
    std::vector<BigBuffer> chunks;  // of std::uint32_t
  };

  void NewBlock(std::size_t n);
  void NewChunk();
  // Points the next start at the last chunk of the last run (after an Append).
  void PointAtLastChunk();
  std::size_t BlockOf(std::size_t line) const;
  std::uint32_t StartOf(std::size_t line) const;

  std::vector<Block> blocks_;
  // In chunks of 2^kChunkBits, so growing never copies the starts already there (no peak
  // of old and new array at once).
  std::vector<Starts> starts_;
  std::size_t starts_first_ = 0;    // first_line of the last run of starts
  std::uint32_t* chunk_ = nullptr;  // its last chunk, where the next start goes
  std::size_t chunk_at_ = 0;        // local index of that chunk's first start
  std::size_t next_chunk_at_ = 0;   // local index where the chunk after it begins
  std::size_t size_ = 0;
  std::size_t expected_ = 0;  // ExpectBytes, until the next block is made
};

}  // namespace folvet
