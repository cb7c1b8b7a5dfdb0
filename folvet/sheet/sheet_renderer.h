// Draws one sheet of a document on any device context: the header and footer with
// their rules and the sheet's display lines, every character centred in its own cell(s).
// The window, the print preview and the printer all draw through this one routine.
#pragma once

#include "folvet/doc/file_status.h"
#include "folvet/outputset/device_set.h"
#include "folvet/sheet/sheet_geometry.h"
#include "folvet/text/display_lines.h"
#include "platform/codepage.h"
#include "platform/dc.h"

namespace folvet {

// Draw-text formats of the header and footer fields and of one body character.
inline constexpr unsigned kBandLeftFormat =
    platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOCLIP;
inline constexpr unsigned kBandCenterFormat = kBandLeftFormat | platform::DT_CENTER;
inline constexpr unsigned kBandRightFormat = kBandLeftFormat | platform::DT_RIGHT;
inline constexpr unsigned kBodyCharFormat = platform::DT_CENTER | platform::DT_NOCLIP;

struct SheetSource {
  const DisplayLines* lines = nullptr;  // the document's display lines (may be null: none)
  const FileStatus* file = nullptr;     // path, last-write time and size for the codes
  // A window of a document printed without holding it: lines[0] is the document's line
  // `first_line`, and the document has `document_lines` lines in all (0: lines->size()).
  // The window must hold the lines of the sheet drawn.
  std::size_t first_line = 0;
  std::size_t document_lines = 0;
};

// The geometry to draw with: cell size, LPC, LPS and CPL as the view computed them at
// its last update, margins, grid and column gap as the output set has them now (a new
// layout that has not reached this document yet moves its bands but keeps its lines).
SheetGeometry DrawingGeometry(const SheetGeometry& view_geometry, const CDeviceSet& set);

// Draws sheet `page` with the DC in MM_LOMETRIC, its origin at the top-left corner of the
// printable area. Only what meets the DC's clip box is drawn. The DC's background mode
// and font are put back before it returns.
void RenderSheet(platform::DeviceContext& dc, const CDeviceSet& set,
                 const SheetGeometry& view_geometry, const SheetSource& source, int page,
                 const platform::CodePage& code_page);

// The set's font with its height turned from points into tenths of a millimetre.
platform::LogFont SheetFont(const CDeviceSet& set);

}  // namespace folvet
