// Where things go on a sheet, as plain numbers: the sheet and cell sizes, the place of
// every display line, and the header and footer bands with their rules. Units are
// 0.1 mm (MM_LOMETRIC): origin at the top-left corner of the printable area, x to the
// right, y upward, so everything on a sheet has y <= 0. The window and the printer use
// the same numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "folvet/outputset/device_set.h"
#include "folvet/outputset/page_layout.h"

namespace folvet {

// Integer division truncating toward zero, also for negative dividends (-205 / 2 is
// -102, not -103). C++ `/` does exactly this; the name keeps the intent visible where
// the rules of the bands divide negative coordinates.
constexpr int DivTowardZero(int a, int b) {
  return a / b;
}

struct LinePlacement {
  std::int64_t sheet = 0;  // sheet index, from 0
  int column = 0;          // text column on the sheet, from 0
  int row = 0;             // line within the text column, from 0
  int x0 = 0;              // left edge of the line's first cell
  int y = 0;               // upper edge; the line occupies y down to y - lh
};

// A header or footer band: x from left to right, y from top down to bottom (top >= bottom).
struct Band {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int rule_y = 0;  // the rule between the band's centre and the edge facing the body
  bool HasHeight() const { return top != bottom; }
};

struct SheetGeometry {
  PageLayout layout;  // the clamped fields the numbers below come from
  int W = 0;          // sheet width: HorzSize * 10
  int H = 0;          // sheet height: VertSize * 10
  int cw = 0;         // cell width: W / Col
  int lh = 0;         // line pitch: H / Row

  // Geometry of `set` on its printer's printable area (HorzSize by VertSize mm; 0 when no
  // printer could be measured, which collapses every position to the origin).
  static SheetGeometry Compute(const CDeviceSet& set);
  static SheetGeometry Compute(const PageLayout& layout, int horz_mm, int vert_mm);

  int LPC() const { return layout.LPC; }
  int LPS() const { return layout.LPS; }
  int CPL() const { return layout.CPL; }

  // Sheets that `lines` display lines fill (0 for none).
  int SheetCount(std::size_t lines) const;

  // Place of display line k: columns fill top to bottom, then left to right.
  LinePlacement Place(std::size_t k) const;

  // Left edge of the cell of byte position j of a line that starts at x0.
  int CellLeft(int x0, std::size_t j) const { return x0 + static_cast<int>(j) * cw; }

  Band HeaderBand() const;  // y 0 down to -(SpaceAbove * lh)
  Band FooterBand() const;  // y -(Row - SpaceBelow) * lh down to -(Row * lh)
  int BodyTop() const { return -(layout.SpaceAbove * lh); }  // upper edge of a column's first line
};

}  // namespace folvet
