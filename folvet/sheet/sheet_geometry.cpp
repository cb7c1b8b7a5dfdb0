/*
 * Computes sheet positions in whole tenths of a millimetre. Compute fixes the cell size first;
 * Place and the two bands then derive every coordinate from that size and the stored layout. Col,
 * Row, LPS and LPC are divisors and must not be zero.
 */
#include "folvet/sheet/sheet_geometry.h"

#include <algorithm>

namespace folvet {

namespace {

// A printable area beyond 100 m is no real printer; bounding it keeps every coordinate
// (at most Col * cw <= W) far inside int.
constexpr int kMaxMillimetres = 100000;

}  // namespace

SheetGeometry SheetGeometry::Compute(const CDeviceSet& set) {
  return Compute(EffectiveLayout(set), set.HorzSize, set.VertSize);
}

SheetGeometry SheetGeometry::Compute(const PageLayout& layout, int horz_mm, int vert_mm) {
  SheetGeometry g;
  g.layout = layout;
  g.W = std::clamp(horz_mm, 0, kMaxMillimetres) * 10;
  g.H = std::clamp(vert_mm, 0, kMaxMillimetres) * 10;
  // Division truncates: W = 2100 with 80 columns gives 26, leaving 20 units unused at the right.
  g.cw = g.W / layout.Col;
  g.lh = g.H / layout.Row;
  return g;
}

int SheetGeometry::SheetCount(std::size_t lines) const {
  // The qualifier is needed because the member's own name hides the free function.
  return folvet::SheetCount(lines, layout.LPS);
}

LinePlacement SheetGeometry::Place(std::size_t k) const {
  const std::size_t lps = static_cast<std::size_t>(layout.LPS);
  LinePlacement p;
  p.sheet = static_cast<std::int64_t>(k / lps);
  const int i = static_cast<int>(k % lps);
  p.column = i / layout.LPC;
  p.row = i % layout.LPC;
  p.x0 = ((layout.CPL + layout.SpaceDan) * p.column + layout.SpaceLeft) * cw;
  p.y = -((p.row + layout.SpaceAbove) * lh);
  return p;
}

Band SheetGeometry::HeaderBand() const {
  Band b;
  b.left = layout.SpaceLeft * cw;
  b.right = (layout.Col - layout.SpaceRight) * cw;
  b.top = 0;
  const int t = -(layout.SpaceAbove * lh);
  b.bottom = t;
  // With SpaceAbove 3 and lh 40, t is -120; the inner step gives -80, the outer -100.
  b.rule_y = DivTowardZero(t + DivTowardZero(t - lh, 2), 2);
  return b;
}

Band SheetGeometry::FooterBand() const {
  Band b;
  b.left = layout.SpaceLeft * cw;
  b.right = (layout.Col - layout.SpaceRight) * cw;
  const int u = -((layout.Row - layout.SpaceBelow) * lh);
  const int d = -(layout.Row * lh);
  b.top = u;
  b.bottom = d;
  b.rule_y = DivTowardZero(u + DivTowardZero(lh + d + u, 2), 2);
  return b;
}

}  // namespace folvet
