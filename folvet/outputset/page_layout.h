// The layout numbers of an output set as the document and the view use them: every
// stored field brought into its range first, so no stored value (margins wider than
// the page, a "Col" of 0) can reach a division or leave a column without room.
#pragma once

#include <cstddef>

#include "folvet/outputset/device_set.h"

namespace folvet {

struct PageLayout {
  int Col = 10;
  int Row = 10;
  int Dan = 1;
  int Tab = 1;
  int SpaceAbove = 0;
  int SpaceBelow = 0;
  int SpaceLeft = 0;
  int SpaceRight = 0;
  int SpaceDan = 1;
  // Derived quantities.
  int LPC = 10;  // lines in one text column: Row - SpaceAbove - SpaceBelow
  int LPS = 10;  // lines on one sheet: LPC * Dan
  int CPL = 10;  // cells in one line of a text column
};

// The one rule for stored values, applied in this order:
//  1. Each field is clamped into the range the layout dialog accepts: Col and Row 10-999,
//     Dan and Tab 1-99, the four margins 0-999, SpaceDan 1-999.
//  2. LPC >= 1: when SpaceAbove + SpaceBelow leave no line, SpaceBelow is lowered first,
//     then SpaceAbove, until one line is left.
//  3. CPL >= 2 (a double-byte character must fit): Dan is lowered until Dan columns of two
//     cells with one-cell gaps fit in Col; then SpaceDan is lowered (not below 1) until the
//     gaps leave two cells per column; then SpaceRight, then SpaceLeft, until they do.
// Values inside their ranges that already give LPC >= 1 and CPL >= 2 are kept as they are.
PageLayout EffectiveLayout(const CDeviceSet& set);

// Sheets needed for `lines` display lines: lines / lps rounded up; 0 for no lines.
// Saturates at the largest int.
int SheetCount(std::size_t lines, int lps);

}  // namespace folvet
