/*
 * Checks the arithmetic that turns a page layout and a printable area into positions on the sheet.
 * Compute derives the unit sizes W and H, the cell width cw and the line height lh; the bands,
 * Place and CellLeft then build on those. The origin is the sheet's top left corner and y grows
 * more negative downward, so a lower line has a smaller y. Expected values are worked out by hand
 * from two sample layouts, with one and two columns, which other tests alter to reach the edge
 * cases.
 */
#include "folvet/sheet/sheet_geometry.h"

#include <gtest/gtest.h>

#include <tuple>

namespace folvet {
namespace {

// The area is given in millimetres and becomes tenths: 200 by 287 gives W 2000 and H 2870. Many
// expected numbers below follow from these values, so a change here shifts them all.
CDeviceSet A4Port(int horz = 200, int vert = 287) {
  CDeviceSet s;
  s.Name = "A4Port";
  s.Col = 92, s.Row = 70, s.Dan = 1, s.Tab = 4;
  s.SpaceAbove = 3, s.SpaceBelow = 3, s.SpaceLeft = 7, s.SpaceRight = 5, s.SpaceDan = 2;
  s.HorzSize = horz, s.VertSize = vert;
  return s;
}

CDeviceSet A4Port2() {
  CDeviceSet s = A4Port();
  s.Name = "A4Port2";
  s.Dan = 2, s.SpaceDan = 3;
  return s;
}

TEST(SheetGeometry, A4PortOnA4PrintableArea) {
  // Both cell sizes are truncated: 2000 / 92 gives 21 and 2870 / 70 gives 41. The 70 rows less 3
  // above and 3 below leave 64 lines; the 92 cells less 7 and 5 leave 80 characters.
  const SheetGeometry g = SheetGeometry::Compute(A4Port());
  EXPECT_EQ(std::make_tuple(g.W, g.H, g.cw, g.lh), std::make_tuple(2000, 2870, 21, 41));
  EXPECT_EQ(std::make_tuple(g.LPC(), g.LPS(), g.CPL()), std::make_tuple(64, 64, 80));

  // The left edge is 7 cells in (7 * 21 = 147) and the right edge 5 cells short of 92 (87 * 21 =
  // 1827). The rule lies half a line above the band's bottom.
  const Band header = g.HeaderBand();
  EXPECT_EQ(std::make_tuple(header.left, header.right, header.top, header.bottom),
            std::make_tuple(147, 1827, 0, -123));
  EXPECT_EQ(header.rule_y, -102);  // -102.5 truncated toward zero, not floored to -103

  // Measured up from the sheet's bottom: -2870 + 3 * 41 = -2747. The rule lies half a line below
  // that top edge.
  const Band footer = g.FooterBand();
  EXPECT_EQ(std::make_tuple(footer.left, footer.right, footer.top, footer.bottom),
            std::make_tuple(147, 1827, -2747, -2870));
  EXPECT_EQ(footer.rule_y, -2767);  // -2767.5 truncated toward zero

  EXPECT_EQ(g.BodyTop(), -123);
  EXPECT_EQ(g.Place(0).y, -123);
  EXPECT_EQ(g.Place(0).x0, 147);
  // The strip the truncated cell width leaves at the right.
  EXPECT_EQ(g.W - g.layout.Col * g.cw, 68);
}

struct PlaceCase {
  std::size_t k;
  std::int64_t sheet;
  int column, row, x0, y;
};

void ExpectPlacements(const SheetGeometry& g, std::initializer_list<PlaceCase> cases) {
  for (const PlaceCase& c : cases) {
    const LinePlacement p = g.Place(c.k);
    EXPECT_EQ(std::make_tuple(p.sheet, p.column, p.row, p.x0, p.y),
              std::make_tuple(c.sheet, c.column, c.row, c.x0, c.y))
        << "line " << c.k;
  }
}

// A line index is divided by LPS for the sheet, and the remainder by LPC for the column and row.
// With one column, 129 = 2 * 64 + 1 is row 1 of sheet 2.
TEST(SheetGeometry, PlacesLinesColumnByColumnThenSheetBySheet) {
  {
    SCOPED_TRACE("A4Port");
    const SheetGeometry g = SheetGeometry::Compute(A4Port());
    ExpectPlacements(g, {
                            {0, 0, 0, 0, 147, -123},
                            {1, 0, 0, 1, 147, -164},
                            {63, 0, 0, 63, 147, -123 - 63 * 41},
                            {64, 1, 0, 0, 147, -123},  // L = LPS + 1: the second sheet's only line
                            {129, 2, 0, 1, 147, -164},
                        });
  }
  {
    SCOPED_TRACE("A4Port2");
    const SheetGeometry g = SheetGeometry::Compute(A4Port2());
    // The gap comes off before the split: (80 - 3) / 2 truncates to 38. The second column starts
    // 38 + 3 cells after the first, at 147 + 41 * 21 = 1008.
    EXPECT_EQ(g.CPL(), 38);
    EXPECT_EQ(g.LPS(), 128);
    ExpectPlacements(g, {
                            {63, 0, 0, 63, 147, -123 - 63 * 41},
                            {64, 0, 1, 0, 1008, -123},  // line LPC goes to the second column, row 0
                            {127, 0, 1, 63, 1008, -123 - 63 * 41},
                            {128, 1, 0, 0, 147, -123},
                        });
    EXPECT_EQ(g.CellLeft(1008, 2), 1008 + 2 * 21);
  }
}

// A partly filled sheet counts as a whole one, and an empty document has none.
TEST(SheetGeometry, SheetCountFollowsLinesPerSheet) {
  const SheetGeometry g = SheetGeometry::Compute(A4Port());
  EXPECT_EQ(g.SheetCount(0), 0);
  EXPECT_EQ(g.SheetCount(64), 1);
  EXPECT_EQ(g.SheetCount(65), 2);
}

TEST(SheetGeometry, MarginsOfZeroGiveBandsWithoutHeight) {
  CDeviceSet s = A4Port();
  s.SpaceAbove = 0;
  s.SpaceBelow = 0;
  const SheetGeometry g = SheetGeometry::Compute(s);
  EXPECT_FALSE(g.HeaderBand().HasHeight());
  EXPECT_FALSE(g.FooterBand().HasHeight());
  EXPECT_EQ(g.FooterBand().top, -2870);
  EXPECT_EQ(g.Place(0).y, 0);
  EXPECT_TRUE(SheetGeometry::Compute(A4Port()).HeaderBand().HasHeight());
}

TEST(SheetGeometry, UnmeasuredPrinterCollapsesEverythingToTheOrigin) {
  const SheetGeometry g = SheetGeometry::Compute(A4Port(0, 0));
  EXPECT_EQ(std::make_tuple(g.W, g.H, g.cw, g.lh), std::make_tuple(0, 0, 0, 0));
  const LinePlacement p = g.Place(100);
  EXPECT_EQ(std::make_tuple(p.x0, p.y), std::make_tuple(0, 0));
  EXPECT_EQ(g.HeaderBand().rule_y, 0);
  EXPECT_EQ(g.FooterBand().rule_y, 0);
  EXPECT_EQ(g.LPS(), 64);  // the document's wrapping does not depend on the printer
}

// Stored values outside their ranges never reach the arithmetic: the layout is clamped
// and everything lands on the sheet.
TEST(SheetGeometry, BrokenStoredLayoutsStayOnTheSheet) {
  CDeviceSet col_zero = A4Port();
  col_zero.Col = 0;  // a "Col" text of "0"
  col_zero.SpaceLeft = 0, col_zero.SpaceRight = 0;
  CDeviceSet wide_margins = A4Port2();
  wide_margins.SpaceLeft = 600, wide_margins.SpaceRight = 600;
  wide_margins.SpaceAbove = 500, wide_margins.SpaceBelow = 500;
  CDeviceSet zero_dan = A4Port();
  zero_dan.Dan = 0, zero_dan.Row = 0;

  // The trace shows the values as stored, before clamping, to tell which layout failed.
  for (const CDeviceSet& s : {col_zero, wide_margins, zero_dan}) {
    const SheetGeometry g = SheetGeometry::Compute(s);
    SCOPED_TRACE(testing::Message() << "Col " << s.Col << " Dan " << s.Dan);
    ASSERT_GT(g.cw, 0);
    ASSERT_GT(g.lh, 0);
    // This has to stop the test on failure: with LPS at 0, the index LPS - 1 below would wrap to a
    // huge size_t.
    ASSERT_GE(g.LPS(), 1);
    ASSERT_GE(g.CPL(), 2);
    // The last line of sheet 0 is the bottom row of the rightmost column, so if its right and
    // bottom edges fit, the lines before it fit too.
    const LinePlacement last = g.Place(static_cast<std::size_t>(g.LPS() - 1));
    EXPECT_EQ(last.sheet, 0);
    EXPECT_GE(last.x0, 0);
    EXPECT_LE(g.CellLeft(last.x0, static_cast<std::size_t>(g.CPL())), g.W);
    EXPECT_LE(last.y, 0);
    EXPECT_GE(last.y - g.lh, -g.H);
    EXPECT_LE(g.HeaderBand().left, g.HeaderBand().right);
  }
  EXPECT_EQ(SheetGeometry::Compute(col_zero).cw, 200);  // Col 10 on 2000 units
}

// The first two numerators are twice the exact rule positions of the A4 test. An arithmetic right
// shift would floor them instead, giving -103 for -205.
TEST(SheetGeometry, DivisionTruncatesTowardZero) {
  EXPECT_EQ(DivTowardZero(-205, 2), -102);
  EXPECT_EQ(DivTowardZero(-5535, 2), -2767);
  EXPECT_EQ(DivTowardZero(205, 2), 102);
}

}  // namespace
}  // namespace folvet
