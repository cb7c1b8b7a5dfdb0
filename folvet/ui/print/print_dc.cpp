/*
 * Draws a run of character cells as one QGlyphRun, working out each glyph's position itself.
 * DrawGlyphRun lets the base class set up the painter, renews the raw font, ascent and glyph cache
 * if the font changed, then splits the cells: those Lookup finds in the font are drawn together,
 * the rest go back to the base class.
 */
#include "folvet/ui/print/print_dc.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <cmath>

namespace folvet {

// Failures are cached too, as index 0. The reference stays good while the map grows, but not past
// the clear() on a font change.
const PrintDc::Glyph& PrintDc::Lookup(const std::string& text) {
  auto it = glyphs_.find(text);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (raw_.isValid()) {
    const QList<quint32> one = raw_.glyphIndexesForString(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Text that maps to several glyphs, such as a base letter with a combining mark, is left at
    // index 0 because one index cannot stand for it.
    if (one.size() == 1 && one[0] != 0) {
      g.index = one[0];
      g.advance = raw_.advancesForGlyphIndexes(one)[0].x();
    }
  }
  return glyphs_.emplace(text, g).first->second;
}

void PrintDc::DrawGlyphRun(const std::vector<platform::CellGlyph>& glyphs) {
  // An empty run sets the pen, font and background as any text of this context has them.
  PainterDc::DrawGlyphRun({});
  const QFont font = CurrentFont();
  if (!font_valid_ || font != font_) {
    font_ = font;
    font_valid_ = true;
    raw_ = QRawFont::fromFont(font);
    ascent_ = QFontMetricsF(font, painter_->device()).ascent();
    glyphs_.clear();
  }
  QList<quint32> indexes;
  QList<QPointF> positions;
  indexes.reserve(static_cast<qsizetype>(glyphs.size()));
  positions.reserve(static_cast<qsizetype>(glyphs.size()));
  std::vector<platform::CellGlyph> others;
  const platform::Mapping& m = mapping();
  for (const platform::CellGlyph& cell : glyphs) {
    const Glyph& g = Lookup(cell.text);
    if (g.index == 0) {
      others.push_back(cell);  // a fallback font draws it, as on the screen
      continue;
    }
    const double left = m.ToDeviceX(cell.cell.left);
    const double right = m.ToDeviceX(cell.cell.right);
    const double top = std::min(m.ToDeviceY(cell.cell.top), m.ToDeviceY(cell.cell.bottom));
    indexes.push_back(g.index);
    // Centres the glyph in its cell: edges 100 and 121 with an advance of 10.4 give 110.5 - 5.2 =
    // 105.3, rounded to 105. The y is the baseline, one ascent below the cell's top.
    positions.push_back(
        QPointF(std::round((left + right) / 2 - g.advance / 2), std::round(top + ascent_)));
  }
  if (!indexes.isEmpty()) {
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    painter_->drawGlyphRun(QPointF(0, 0), run);
  }
  if (!others.empty()) PainterDc::DrawGlyphRun(others);
}

}  // namespace folvet
