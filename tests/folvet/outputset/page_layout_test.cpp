/*
 * Checks how EffectiveLayout turns the grid size, margins and column settings of a stored
 * CDeviceSet into a usable page, and how SheetCount turns a number of lines into sheets. Set
 * builds the stored input and Expect the wanted result, and the table tests compare the two field
 * by field. A sweep over edge values then checks rules that must hold for each layout instead of
 * exact numbers. The tests share no state, so they can run in any order.
 */
#include "folvet/outputset/page_layout.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace folvet {
namespace {

// Tab comes last here because it has a default, while Expect takes it fourth. All arguments are
// ints, so a swapped pair still compiles.
CDeviceSet Set(int col, int row, int dan, int above, int below, int left, int right, int space_dan,
               int tab = 4) {
  CDeviceSet s;
  s.Col = col;
  s.Row = row;
  s.Dan = dan;
  s.Tab = tab;
  s.SpaceAbove = above;
  s.SpaceBelow = below;
  s.SpaceLeft = left;
  s.SpaceRight = right;
  s.SpaceDan = space_dan;
  return s;
}

struct FactoryCase {
  const char* name;
  CDeviceSet set;
  int cpl, lpc, lps;
};

TEST(PageLayout, FactorySetsAndDefaultGiveTheirColumnWidthsAndLineCounts) {
  // CPL is the width left after the side margins and the gaps between columns, divided by Dan and
  // rounded down. For A4Port2 that is (92 - 7 - 5 - 3) / 2 = 38, with LPC 70 - 3 - 3 = 64 and LPS
  // 64 * 2 = 128.
  const FactoryCase cases[] = {
      {"A4Port", Set(92, 70, 1, 3, 3, 7, 5, 2), 80, 64, 64},
      {"A4Port2", Set(92, 70, 2, 3, 3, 7, 5, 3), 38, 64, 128},
      {"A4PortSmall", Set(116, 96, 2, 7, 3, 12, 5, 3), 48, 86, 172},
      {"Default", Set(99, 99, 1, 0, 0, 0, 0, 1), 99, 99, 99},
  };
  for (const FactoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PageLayout l = EffectiveLayout(c.set);
    EXPECT_EQ(l.CPL, c.cpl);
    EXPECT_EQ(l.LPC, c.lpc);
    EXPECT_EQ(l.LPS, c.lps);
    // Values inside their ranges are kept as stored.
    EXPECT_EQ(l.Col, c.set.Col);
    EXPECT_EQ(l.SpaceLeft, c.set.SpaceLeft);
    EXPECT_EQ(l.SpaceRight, c.set.SpaceRight);
    EXPECT_EQ(l.SpaceDan, c.set.SpaceDan);
    EXPECT_EQ(l.Dan, c.set.Dan);
  }
}

struct ClampCase {
  const char* what;
  CDeviceSet set;
  PageLayout expected;  // only the fields compared below
};

// Takes lpc before cpl, the reverse of FactoryCase, and derives LPS, so 999 lines in 3 columns
// expect 2997.
PageLayout Expect(int col, int row, int dan, int tab, int above, int below, int left, int right,
                  int space_dan, int lpc, int cpl) {
  PageLayout l;
  l.Col = col, l.Row = row, l.Dan = dan, l.Tab = tab;
  l.SpaceAbove = above, l.SpaceBelow = below, l.SpaceLeft = left, l.SpaceRight = right;
  l.SpaceDan = space_dan, l.LPC = lpc, l.LPS = lpc * dan, l.CPL = cpl;
  return l;
}

TEST(PageLayout, OutOfRangeStoredValuesAreBroughtIntoALayoutThatWorks) {
  // The left margin is served before the right: with Col 92, a left of 999 becomes 90 and the
  // right 0, which keeps 2 cells for text. Ten cells hold three columns, since 3 * 2 plus 2 gaps
  // is 8 and a fourth would need 11. A gap of 999 shrinks to 92 - 2 * 2 = 88, and the side margins
  // drop to 0.
  const ClampCase cases[] = {
      {"Col text \"0\" and zero Dan, Tab, SpaceDan", Set(0, 70, 0, 3, 3, 0, 0, 0, 0),
       Expect(10, 70, 1, 1, 3, 3, 0, 0, 1, 64, 10)},
      {"negative and huge numbers", Set(-5, 5000, 500, -1, -1, -1, -1, -1, 500),
       Expect(10, 999, 3, 99, 0, 0, 0, 0, 1, 999, 2)},
      {"side margins wider than the page", Set(92, 70, 1, 3, 3, 999, 999, 2),
       Expect(92, 70, 1, 4, 3, 3, 90, 0, 2, 64, 2)},
      {"top and bottom margins taller than the page", Set(92, 70, 1, 999, 999, 7, 5, 2),
       Expect(92, 70, 1, 4, 69, 0, 7, 5, 2, 1, 80)},
      {"margins exactly filling the page", Set(92, 70, 1, 35, 35, 45, 45, 2),
       Expect(92, 70, 1, 4, 35, 34, 45, 45, 2, 1, 2)},
      {"too many columns for the width", Set(10, 10, 99, 0, 0, 0, 0, 1),
       Expect(10, 10, 3, 4, 0, 0, 0, 0, 1, 10, 2)},
      {"gaps wider than the page", Set(92, 70, 2, 3, 3, 7, 5, 999),
       Expect(92, 70, 2, 4, 3, 3, 0, 0, 88, 64, 2)},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PageLayout l = EffectiveLayout(c.set);
    const PageLayout& e = c.expected;
    EXPECT_EQ(std::make_tuple(l.Col, l.Row, l.Dan, l.Tab),
              std::make_tuple(e.Col, e.Row, e.Dan, e.Tab));
    EXPECT_EQ(std::make_tuple(l.SpaceAbove, l.SpaceBelow, l.SpaceLeft, l.SpaceRight, l.SpaceDan),
              std::make_tuple(e.SpaceAbove, e.SpaceBelow, e.SpaceLeft, e.SpaceRight, e.SpaceDan));
    EXPECT_EQ(std::make_tuple(l.LPC, l.LPS, l.CPL), std::make_tuple(e.LPC, e.LPS, e.CPL));
  }
}

// Whatever is stored, the clamped layout fits on the grid and leaves at least one line
// per column and room for a double-byte character per line.
TEST(PageLayout, EveryStoredCombinationFitsTheGrid) {
  const std::vector<int> sizes = {-1, 0, 9, 10, 11, 50, 999, 1000};
  const std::vector<int> dans = {-3, 0, 1, 2, 3, 7, 33, 99, 100};
  const std::vector<int> spaces = {-7, 0, 1, 5, 40, 998, 999, 100000};
  for (int col : sizes) {
    for (int dan : dans) {
      for (int margin : spaces) {
        for (int gap : spaces) {
          // Row reuses col, and gap serves as both right margin and column gap, so tiny grids meet
          // huge values on both axes.
          const CDeviceSet set = Set(col, col, dan, margin, margin / 2, margin, gap, gap);
          const PageLayout l = EffectiveLayout(set);
          SCOPED_TRACE(testing::Message() << "col " << col << " dan " << dan << " margin " << margin
                                          << " gap " << gap);
          ASSERT_GE(l.LPC, 1);
          ASSERT_GE(l.CPL, 2);
          ASSERT_GE(l.Dan, 1);
          ASSERT_GE(l.SpaceDan, 1);
          ASSERT_GE(l.SpaceLeft, 0);
          ASSERT_GE(l.SpaceRight, 0);
          ASSERT_EQ(l.SpaceAbove + l.SpaceBelow + l.LPC, l.Row);
          // Unlike the rows, the width may leave cells over, because CPL is rounded down: A4Port2
          // uses 7 + 5 + 2 * 38 + 3 = 91 of 92.
          ASSERT_LE(l.SpaceLeft + l.SpaceRight + l.Dan * l.CPL + (l.Dan - 1) * l.SpaceDan, l.Col);
        }
      }
    }
  }
}

TEST(PageLayout, SheetCountRoundsUp) {
  const std::tuple<std::size_t, int, int> cases[] = {
      {0, 64, 0},   {1, 64, 1},   {64, 64, 1}, {65, 64, 2},
      {128, 64, 2}, {129, 64, 3}, {5, 0, 0},  // no layout: nothing to count
  };
  for (const auto& [lines, lps, sheets] : cases) {
    EXPECT_EQ(SheetCount(lines, lps), sheets) << lines << " lines, " << lps << " per sheet";
  }
}

}  // namespace
}  // namespace folvet
