#include "folvet/text/display_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace folvet {
namespace {

// Lines of mixed sizes, empty ones included, through many blocks (the first blocks are
// small) by push_back and by writing in place; every line must read back as it went in,
// also the ones at the start and end of a block.
TEST(DisplayLines, LinesReadBackAcrossBlocks) {
  std::mt19937 rng(7);
  DisplayLines lines;
  std::vector<std::string> expected;
  std::size_t bytes = 0;
  while (bytes < (std::size_t{5} << 20)) {
    std::string line(rng() % 3 == 0 ? 0 : rng() % 300, '\0');
    for (char& c : line) c = static_cast<char>(rng());
    if (rng() % 2 == 0) {
      lines.push_back(line);
      expected.push_back(line);
    } else {
      // One write, cut into up to three lines in place.
      char* at = lines.Reserve(line.size() + 64);
      std::memcpy(at, line.data(), line.size());
      const std::size_t a = line.empty() ? 0 : rng() % line.size();
      lines.AddWritten(a);
      lines.AddWritten(line.size() - a);
      expected.push_back(line.substr(0, a));
      expected.push_back(line.substr(a));
    }
    bytes += line.size();
  }
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << i;
  EXPECT_EQ(lines.back(), expected.back());
  EXPECT_GE(lines.capacity_bytes(), bytes);

  lines.clear();
  EXPECT_TRUE(lines.empty());
  lines.push_back("again");
  EXPECT_EQ(lines[0], "again");
}

// Asking for more room than a block has, and then for a line bigger than any block,
// starts new blocks (one of them holding no line) without moving earlier lines.
TEST(DisplayLines, RoomBeyondABlockLeavesEarlierLinesInPlace) {
  DisplayLines lines;
  lines.push_back("first");
  const char* first = lines[0].data();
  lines.Reserve(std::size_t{1} << 20);  // a new block that gets no line
  const std::string big((std::size_t{40} << 20) + 3, 'b');
  lines.push_back(big);
  lines.push_back("");
  lines.push_back("last");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].data(), first);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], big);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "last");
}

// Joining the lines of several builders: lines keep their text and order across the
// joins, also when the first has an unused block at its end or the second is empty, and
// the joined lines take new lines afterwards.
TEST(DisplayLines, AppendJoinsLinesInOrderWithoutMovingThem) {
  std::mt19937 rng(3);
  std::vector<std::string> expected;
  const auto fill = [&](DisplayLines& lines, std::size_t count, std::size_t width) {
    for (std::size_t i = 0; i < count; ++i) {
      std::string line(rng() % width, static_cast<char>('a' + rng() % 26));
      lines.push_back(line);
      expected.push_back(line);
    }
  };
  DisplayLines all;
  fill(all, 40000, 200);              // several blocks, and more than one chunk of starts
  all.Reserve(std::size_t{3} << 20);  // a block that holds no line
  DisplayLines second;
  fill(second, 30000, 300);
  const char* moved = second[0].data();
  all.Append(std::move(second));
  EXPECT_TRUE(second.empty());
  DisplayLines none;
  all.Append(std::move(none));
  DisplayLines third;
  fill(third, 5, 10);
  all.Append(std::move(third));
  all.push_back("after");
  expected.push_back("after");

  ASSERT_EQ(all.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(all[i], expected[i]) << i;
  EXPECT_EQ(all[40000].data(), moved);
}

}  // namespace
}  // namespace folvet
