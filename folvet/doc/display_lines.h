// The display lines of a document, held compactly: the bytes of all lines packed into
// large blocks plus one start offset per line, so a file of many short lines costs little
// more than its bytes and growing never copies the text. Each line is offered as its
// bytes; NUL bytes are ordinary bytes here. Views stay valid until clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace folvet {

class DisplayLines {
 public:
  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  std::string_view operator[](std::size_t i) const;
  std::string_view back() const { return (*this)[size() - 1]; }

  void push_back(std::string_view line);
  void clear();

  // Bytes held for the text (blocks allocated), for memory accounting.
  std::size_t capacity_bytes() const;

 private:
  // A start packs the block index (high 32 bits) and the offset inside it (low 32 bits).
  static std::uint32_t Block(std::uint64_t start) {
    return static_cast<std::uint32_t>(start >> 32);
  }
  static std::uint32_t Offset(std::uint64_t start) { return static_cast<std::uint32_t>(start); }

  struct BlockData {
    std::unique_ptr<char[]> bytes;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
  };
  std::vector<BlockData> blocks_;
  std::vector<std::uint64_t> starts_;
};

}  // namespace folvet
