#include "folvet/text/hex_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_test_support.h"

namespace folvet {
namespace {

using testing_support::Load;
using Strings = std::vector<std::string>;

const std::string kHeading =
    "Address   +0 +1 +2 +3 +4 +5 +6 +7 - +8 +9 +A +B +C +D +E +F    0123456789ABCDEF";

std::string Bytes(std::size_t n, char first = 0) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + static_cast<char>(i));
  return s;
}

TEST(HexDump, HeadingAndRowLayout) {
  ASSERT_EQ(kHeading.size(), 79u);
  EXPECT_EQ(HexDumpFormatter::Heading(), kHeading);

  HexDumpFormatter hex(platform::Cp932CodePage());
  std::string row;
  const struct {
    std::uint64_t address;
    std::string bytes;
    std::string row;
  } cases[] = {
      {0, Bytes(16, 'A'),
       "00000000  41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50    ABCDEFGHIJKLMNOP"},
      {0x10000, std::string("\xb1\x82\x0a\x00\x7f\x20\x7e\xdf\xe0\xa0\x80\xff\x41\x1b\x0d\x61", 16),
       "00010000  B1 82 0A 00 7F 20 7E DF - E0 A0 80 FF 41 1B 0D 61    \xb1.... ~\xdf....A..a"},
      // A short last row: the missing bytes' places stay blank, nothing follows the last one.
      {0x20, std::string(1, '\0'),
       "00000020  00                      -                            ."},
      {0x1F0, Bytes(9, '0'),
       "000001F0  30 31 32 33 34 35 36 37 - 38                         012345678"},
      {0x123456780ULL, "z", "123456780  7A                      -                            z"},
  };
  for (const auto& c : cases) {
    hex.FormatRow(c.address, c.bytes, row);
    EXPECT_EQ(row, c.row);
  }
}

TEST(HexDump, OneByteFileGivesHeadingEmptyLineAndRow) {
  const Strings lines = Load(std::string(1, '\0'), testing_support::A4Port());
  EXPECT_EQ(lines, (Strings{kHeading, "",
                            "00000000  00                      -                    "
                            "        ."}));
}

TEST(HexDump, EveryTextColumnStartsWithAHeading) {
  // A4Port: 64 lines per column, 80 cells: 62 rows fill the first column exactly.
  const Strings full = Load(Bytes(62 * 16), testing_support::A4Port());
  ASSERT_EQ(full.size(), 64u);
  EXPECT_EQ(full.back().substr(0, 8), "000003D0");

  const Strings next = Load(Bytes(63 * 16), testing_support::A4Port());
  ASSERT_EQ(next.size(), 67u);
  EXPECT_EQ(next[64], kHeading);
  EXPECT_EQ(next[65], "");
  EXPECT_EQ(next[66].substr(0, 8), "000003E0");
}

TEST(HexDump, NarrowColumnsCutHeadingsAndRowsAtTheSamePlaces) {
  const struct {
    const char* set;
    CDeviceSet layout;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"A4Port2", testing_support::A4Port2(), {38, 38, 3}},
      {"A4PortSmall", testing_support::A4PortSmall(), {48, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const Strings lines = Load(Bytes(16), c.layout);
    const std::size_t k = c.sizes.size();
    ASSERT_EQ(lines.size(), 2 * k + 1);  // heading pieces, the empty line, row pieces
    std::string heading, row;
    for (std::size_t i = 0; i < k; ++i) {
      EXPECT_EQ(lines[i].size(), c.sizes[i]);
      EXPECT_EQ(lines[k + 1 + i].size(), c.sizes[i]);
      heading += lines[i];
      row += lines[k + 1 + i];
    }
    EXPECT_EQ(lines[k], "");
    EXPECT_EQ(heading, kHeading);
    EXPECT_EQ(row.substr(0, 10), "00000000  ");
  }
}

TEST(HexDump, HeadingOnlyWhereTheLineCountMeetsAColumnStart) {
  // 38 cells and 64 lines per column: each row is three display lines. After the first
  // heading the count reaches a multiple of 64 only when a row ends exactly there.
  const Strings lines = Load(Bytes(16 * 40), testing_support::A4Port2());
  std::size_t headings = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == kHeading.substr(0, 38)) {
      ++headings;
      EXPECT_EQ(i % 64, 0u) << i;
    }
  }
  // Lines: 3 + 1 for the heading, then rows of 3: 4 + 3r reaches 64 at r = 20, 128 at 40.
  EXPECT_EQ(headings, 2u);
  EXPECT_EQ(lines.size(), 4u + 3u * 40u + 4u);
}

}  // namespace
}  // namespace folvet
