// The quick walk over one UTF-8 line for TextLineBuilder: it finds the line's end (or
// takes its length), copies it into the display lines' room with its tabs expanded and
// finds where display lines end, looking at the line in blocks of vector lanes. It takes
// lines of well-formed one- to three-byte characters and tabs only; the builder's careful
// walk takes every other line. The same walk is compiled for plain SSE2 registers and,
// where the processor has them, for AVX2 registers.
// Threads: pure functions over the caller's memory; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace folvet {

// A character's answer in the table the walk asks for characters it does not know by
// itself: its cells, its length and whether the quick walk may take it.
struct Utf8CharInfo {
  static constexpr unsigned kCells = 0x03;
  static constexpr unsigned kLengthShift = 2;
  static constexpr unsigned kRefused = 0x10;
};

// One walk's input and, when it succeeds, its display lines. The caller owns every buffer.
struct Utf8Walk {
  static constexpr std::size_t kFindEnd = ~std::size_t{0};
  // Output room a walk that finds the line's end may fill before it gives up.
  static constexpr std::size_t kFindEndRoom = 4096;
  // Whole-block stores may write this far beyond the expanded line.
  static constexpr std::size_t kSlack = 32 * 17 + 64;
  // Columns below this take their spaces to the next tab stop from `to_stop`.
  static constexpr std::size_t kStopTable = 4096;

  const char* line = nullptr;
  std::size_t len = kFindEnd;  // kFindEnd: find the end (a LF or CR); set when found
  std::size_t readable = 0;    // bytes from `line` that may be read
  char* out = nullptr;         // room for the expanded line plus kSlack
  std::size_t cpl = 0;
  std::uint64_t tab = 8;
  const std::uint8_t* to_stop = nullptr;
  // The character table: the answer for first bytes b0, b1, b2 is
  // rows[row_of_pair[b0 | b1 << 8] << 8 | b2].
  const std::uint16_t* row_of_pair = nullptr;
  const std::uint8_t* rows = nullptr;
  std::uint32_t* cuts = nullptr;  // lengths of the display lines but the last

  // Results.
  std::size_t ncuts = 0;
  std::size_t last = 0;  // length of the last display line
};

// The walk in sixteen-byte registers (or, without SSE2, byte by byte). False when the
// line is not one the quick walk takes, or its end was not found in reach.
bool QuickUtf8WalkBasic(Utf8Walk& walk);
// The same in 32-byte AVX2 registers; call only where Utf8WideBlocksAvailable().
bool QuickUtf8WalkWide(Utf8Walk& walk);
bool Utf8WideBlocksAvailable();
int Utf8KnownCellsWide(const unsigned char first_bytes[3]);  // see Utf8KnownCells

// Which walk TextLineBuilder uses: the wide one where the processor has it, unless a test
// or a benchmark asks for the basic one.
void UseUtf8WideBlocks(bool use);
bool UsingUtf8WideBlocks();

// The cells the walk gives, without its table, to the character whose first three bytes
// are `first_bytes` (bytes after a shorter character may be anything), or -1 for a
// character it leaves to the table. Exposed so that tests can hold it against the width
// table for every character, in either walk.
int Utf8KnownCells(const unsigned char first_bytes[3], bool wide);

}  // namespace folvet
