/*
 * Turns the stored numbers of a set into a layout that can be divided by, and counts sheets from
 * it. EffectiveLayout settles lines first, then columns, gaps and side margins, since each step
 * relies on the room the earlier ones left. The derived counts come last, so LPS is at least 1
 * when it is used as the divisor in SheetCount.
 */
#include "folvet/outputset/page_layout.h"

#include <algorithm>
#include <climits>

namespace folvet {

namespace {

int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), hi);
}

// Takes `excess` away from `first`, then from `second`, never below 0.
void TakeAway(int excess, int& first, int& second) {
  const int from_first = std::min(excess, first);
  first -= from_first;
  second -= std::min(excess - from_first, second);
}

}  // namespace

PageLayout EffectiveLayout(const CDeviceSet& set) {
  PageLayout l;
  l.Col = Clamp(set.Col, 10, 999);
  l.Row = Clamp(set.Row, 10, 999);
  l.Dan = Clamp(set.Dan, 1, 99);
  l.Tab = Clamp(set.Tab, 1, 99);
  l.SpaceAbove = Clamp(set.SpaceAbove, 0, 999);
  l.SpaceBelow = Clamp(set.SpaceBelow, 0, 999);
  l.SpaceLeft = Clamp(set.SpaceLeft, 0, 999);
  l.SpaceRight = Clamp(set.SpaceRight, 0, 999);
  l.SpaceDan = Clamp(set.SpaceDan, 1, 999);

  // With Row 10, SpaceAbove 5 and SpaceBelow 8 the excess is 4, so SpaceBelow becomes 4 and one
  // line remains.
  const int line_excess = l.SpaceAbove + l.SpaceBelow - (l.Row - 1);
  if (line_excess > 0) TakeAway(line_excess, l.SpaceBelow, l.SpaceAbove);

  // Dan columns of 2 cells and Dan - 1 gaps of 1 cell need 3 * Dan - 1 cells.
  l.Dan = std::min(l.Dan, (l.Col + 1) / 3);
  if (l.Dan > 1) {
    // Col 80, Dan 3 and SpaceDan 999 give a gap_room of 74 and a gap of 37; no margin room is left
    // and CPL is 2.
    const int gap_room = l.Col - 2 * l.Dan;  // cells left for all gaps together
    l.SpaceDan = std::min(l.SpaceDan, std::max(1, gap_room / (l.Dan - 1)));
  }
  const int margin_room = l.Col - (l.Dan - 1) * l.SpaceDan - 2 * l.Dan;
  const int margin_excess = l.SpaceLeft + l.SpaceRight - margin_room;
  if (margin_excess > 0) TakeAway(margin_excess, l.SpaceRight, l.SpaceLeft);

  l.LPC = l.Row - l.SpaceBelow - l.SpaceAbove;
  l.LPS = l.LPC * l.Dan;
  l.CPL = (l.Col - (l.Dan - 1) * l.SpaceDan - l.SpaceRight - l.SpaceLeft) / l.Dan;
  return l;
}

int SheetCount(std::size_t lines, int lps) {
  if (lps <= 0 || lines == 0) return 0;
  const std::size_t per = static_cast<std::size_t>(lps);
  const std::size_t sheets = lines / per + (lines % per != 0 ? 1 : 0);
  return sheets > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(sheets);
}

}  // namespace folvet
