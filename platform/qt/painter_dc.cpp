/*
 * Carries out device context calls on a QPainter. Coordinates and lengths arrive in logical units,
 * go through the mapping to device pixels for drawing, and measured sizes go back the other way,
 * rounded to whole units. Selected pen, font, colour and background mode are only remembered, and
 * are applied to the painter when something is drawn. The painter's state is saved on construction
 * and restored on destruction, so saves and restores made in between must balance.
 */
#include "platform/qt/painter_dc.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <cmath>
#include <limits>

#include "platform/qt/image_loader.h"
#include "platform/qt/qt_font.h"

namespace platform {

namespace {

QColor ToQColor(ColorRef c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

int RoundLength(double v) {
  // Written as a negated comparison so that NaN takes this branch too. Other values round to the
  // nearest unit, halves away from zero: 2.5 gives 3.
  if (!(v < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

// Clamps while still a double, since converting a value outside the int range is undefined.
// Negative values go down: -0.5 gives -1.
int Floor(double v) {
  return static_cast<int>(
      std::max<double>(std::numeric_limits<int>::min(),
                       std::min<double>(std::floor(v), std::numeric_limits<int>::max())));
}

int Ceil(double v) {
  return -Floor(-v);
}

// Centring wins when both centre and right are set; left and top are what remains when no flag
// asks otherwise.
int QtFlags(unsigned format) {
  int flags = 0;
  if (format & DT_CENTER) {
    flags |= Qt::AlignHCenter;
  } else if (format & DT_RIGHT) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  // Vertical centring and bottom alignment apply to a single line only.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
    flags |= Qt::AlignVCenter;
  } else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & DT_SINGLELINE) flags |= Qt::TextSingleLine;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
  return flags;
}

}  // namespace

PainterDc::PainterDc(QPainter* painter) : painter_(painter) {
  // Saved before the hints below are changed, so the destructor's restore undoes them as well.
  painter_->save();
  QPaintDevice* device = painter_->device();
  mapping_.dpi_x = device->logicalDpiX();
  mapping_.dpi_y = device->logicalDpiY();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

PainterDc::~PainterDc() {
  painter_->restore();
}

const QFont& PainterDc::CurrentFont() const {
  // The QFont is built on first use and kept, as measuring and drawing ask for it repeatedly;
  // SelectFont clears the flag.
  if (!qfont_valid_) {
    qfont_ = MakeQFont(font_, mapping_);
    qfont_valid_ = true;
  }
  return qfont_;
}

// Sorts the corners, because in a mapping whose y axis runs upwards the logical top has the larger
// value. Without this the QRectF could have a negative height and would count as empty.
QRectF PainterDc::ToDevice(const Rect& r) const {
  double x1 = mapping_.ToDeviceX(r.left), x2 = mapping_.ToDeviceX(r.right);
  double y1 = mapping_.ToDeviceY(r.top), y2 = mapping_.ToDeviceY(r.bottom);
  return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)),
                QPointF(std::max(x1, x2), std::max(y1, y2)));
}

Rect PainterDc::GetClipBox() const {
  // Without a clip the whole device surface is the box.
  QRectF box = painter_->hasClipping()
                   ? painter_->clipBoundingRect()
                   : QRectF(0, 0, painter_->device()->width(), painter_->device()->height());
  double x1 = mapping_.ToLogicalX(box.left()), x2 = mapping_.ToLogicalX(box.right());
  double y1 = mapping_.ToLogicalY(box.top()), y2 = mapping_.ToLogicalY(box.bottom());
  // Rounds outwards so that partly covered units are included: 10.4 to 20.2 becomes 10 to 21.
  Rect r{Floor(std::min(x1, x2)), Floor(std::min(y1, y2)), Ceil(std::max(x1, x2)),
         Ceil(std::max(y1, y2))};
  // Report it the way the mapping runs: top above bottom in MM_LOMETRIC.
  if (mapping_.mode == MapMode::kLoMetric) std::swap(r.top, r.bottom);
  return r;
}

BkMode PainterDc::SetBkMode(BkMode mode) {
  BkMode old = bk_mode_;
  bk_mode_ = mode;
  return old;
}

ColorRef PainterDc::SetTextColor(ColorRef color) {
  ColorRef old = text_color_;
  text_color_ = color;
  return old;
}

Pen PainterDc::SelectPen(const Pen& pen) {
  Pen old = pen_;
  pen_ = pen;
  return old;
}

LogFont PainterDc::SelectFont(const LogFont& font) {
  LogFont old = font_;
  font_ = font;
  qfont_valid_ = false;
  return old;
}

TextMetrics PainterDc::GetTextMetrics() const {
  QFontMetricsF fm(CurrentFont(), painter_->device());
  TextMetrics tm;
  tm.ascent = RoundLength(mapping_.LengthToLogicalY(fm.ascent()));
  tm.descent = RoundLength(mapping_.LengthToLogicalY(fm.descent()));
  // The sum of the rounded parts, so ascent and descent always add up to the height. It can differ
  // by one from GetTextExtent, which rounds the whole: 10.4 and 3.4 give 10 + 3 = 13 here, but
  // 13.8 gives 14 there.
  tm.height = tm.ascent + tm.descent;
  tm.ave_char_width = RoundLength(mapping_.LengthToLogicalX(fm.averageCharWidth()));
  return tm;
}

Size PainterDc::GetTextExtent(const std::string& utf8) const {
  // Measured for the painter's device, so that the widths follow its resolution. The height is
  // that of the font, whatever the text.
  QFontMetricsF fm(CurrentFont(), painter_->device());
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return Size{RoundLength(mapping_.LengthToLogicalX(fm.horizontalAdvance(text))),
              RoundLength(mapping_.LengthToLogicalY(fm.height()))};
}

void PainterDc::LineTo(Point p) {
  if (pen_.style != Pen::Style::kNull) {
    QPen pen(ToQColor(pen_.color));
    // Width 0 makes a cosmetic pen, one device pixel wide at any scale. Other widths are scaled
    // horizontally, whichever way the line runs.
    pen.setWidthF(pen_.width > 0 ? mapping_.LengthToDeviceX(pen_.width) : 0.0);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(mapping_.ToDeviceX(position_.x), mapping_.ToDeviceY(position_.y)),
                       QPointF(mapping_.ToDeviceX(p.x), mapping_.ToDeviceY(p.y)));
  }
  // The position moves even when a null pen draws nothing, so the next line starts in the right
  // place.
  position_ = p;
}

void PainterDc::FillRect(const Rect& rect, ColorRef color) {
  QRectF box = ToDevice(rect);
  // Whole pixels from the rounded left/top up to, not including, the rounded right/bottom.
  const QRectF surface(-1e6, -1e6, 2e6, 2e6);
  // Keeps the edges within a million pixels of the origin, so the rounded values below fit an int.
  box = box.intersected(surface);
  if (box.isEmpty()) return;
  // QRect takes its bottom-right corner as inclusive, hence the -1. Edges at 10.4 and 20.6 fill
  // columns 10 to 20, and a neighbour starting at 20.6 begins at column 21, so the two neither
  // overlap nor leave a gap. Edges that round to the same pixel fill nothing.
  QRect pixels(
      QPoint(static_cast<int>(std::lround(box.left())), static_cast<int>(std::lround(box.top()))),
      QPoint(static_cast<int>(std::lround(box.right())) - 1,
             static_cast<int>(std::lround(box.bottom())) - 1));
  if (pixels.isEmpty()) return;
  painter_->fillRect(pixels, ToQColor(color));
}

// Applies the remembered text state to the painter. It replaces the painter's pen, which LineTo
// sets anew for each line it draws.
void PainterDc::PrepareText() {
  painter_->setFont(CurrentFont());
  painter_->setPen(ToQColor(text_color_));
  if (bk_mode_ == BkMode::kOpaque) {
    painter_->setBackgroundMode(Qt::OpaqueMode);
    painter_->setBackground(Qt::white);
  } else {
    painter_->setBackgroundMode(Qt::TransparentMode);
  }
}

// With DT_CALCRECT it only measures, resizing *rect from its left/top corner; otherwise it draws
// and leaves *rect alone. Either way it returns the text's height in logical units.
int PainterDc::DrawText(const std::string& utf8, Rect* rect, unsigned format) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const int flags = QtFlags(format);
  QRectF box = ToDevice(*rect);
  if (format & DT_CALCRECT) {
    QFontMetricsF fm(CurrentFont(), painter_->device());
    // The huge box keeps its width from limiting the text, and the alignment bits are removed so
    // that the text is not placed at the box's middle or far edge.
    QRectF measured =
        fm.boundingRect(QRectF(box.left(), box.top(), 1e7, 1e7),
                        flags & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask), text);
    int width = RoundLength(mapping_.LengthToLogicalX(measured.width()));
    int height = RoundLength(mapping_.LengthToLogicalY(measured.height()));
    // Clamped: text measured near the end of the int range must not overflow.
    *rect = PictureRectAt(Point{rect->left, rect->top}, Size{width, height},
                          mapping_.mode == MapMode::kLoMetric);
    return height;
  }
  PrepareText();
  QRectF drawn;
  // Whole turns count as upright: 3600 is 360 degrees.
  if (font_.lfEscapement % 3600 != 0) {
    // The escapement turns the baseline counter-clockwise, in tenths of a degree, about
    // the text's starting corner; turned text is not clipped to the upright box.
    painter_->save();
    painter_->translate(box.topLeft());
    // Qt turns clockwise for positive angles, hence the sign: an escapement of 900 becomes -90,
    // and the text runs upwards.
    painter_->rotate(-font_.lfEscapement / 10.0);
    painter_->drawText(QRectF(QPointF(0, 0), box.size()), flags | Qt::TextDontClip, text, &drawn);
    painter_->restore();
  } else {
    painter_->drawText(box, flags, text, &drawn);
  }
  return RoundLength(mapping_.LengthToLogicalY(drawn.height()));
}

// Centres each glyph in its own cell. Characters that map to a single glyph of the font are
// collected and drawn together in one run at the end; the others are drawn at once, one by one.
void PainterDc::DrawGlyphRun(const std::vector<CellGlyph>& glyphs) {
  PrepareText();
  const QFont font = CurrentFont();
  QRawFont raw = QRawFont::fromFont(font);
  const double ascent = QFontMetricsF(font, painter_->device()).ascent();
  QList<quint32> indexes;
  QList<QPointF> positions;
  for (const CellGlyph& glyph : glyphs) {
    QString text = QString::fromUtf8(glyph.text.data(), static_cast<qsizetype>(glyph.text.size()));
    QRectF cell = ToDevice(glyph.cell);
    if (raw.isValid() && !text.isEmpty()) {
      QList<quint32> one = raw.glyphIndexesForString(text);
      // Index 0 is the font's glyph for a missing character.
      if (one.size() == 1 && one[0] != 0) {
        QList<QPointF> advance = raw.advancesForGlyphIndexes(one);
        indexes.push_back(one[0]);
        // A glyph's position is its origin on the baseline, so the ascent is added to the cell's
        // top. In a cell from 0 to 20, an advance of 12 starts at 10 - 6 = 4.
        positions.push_back(QPointF(cell.center().x() - advance[0].x() / 2, cell.top() + ascent));
        continue;
      }
    }
    // A character the font lacks (or a cluster of several glyphs): let Qt pick a
    // fallback font for it alone.
    painter_->drawText(cell, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
  }
  if (indexes.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(indexes);
  run.setPositions(positions);
  // The raw font carries no underline or strike-out, so the run has to be told.
  run.setUnderline(font.underline());
  run.setStrikeOut(font.strikeOut());
  painter_->drawGlyphRun(QPointF(0, 0), run);
}

void PainterDc::BitBlt(Point dest, const Picture& picture) {
  // One pixel per logical unit, downwards on the page in either mapping mode.
  StretchBlt(PictureRectAt(dest, picture.GetSize(), mapping_.mode == MapMode::kLoMetric), picture);
}

void PainterDc::StretchBlt(const Rect& dest, const Picture& picture) {
  const auto* qt_picture = dynamic_cast<const QtPicture*>(&picture);
  // Only pictures of this Qt implementation can be drawn; any other kind is ignored.
  if (!qt_picture) return;
  // The box is normalised, so a destination with swapped edges is not drawn mirrored.
  QRectF box = ToDevice(dest);
  if (box.isEmpty()) return;
  qt_picture->Draw(painter_, box);
}

// Draws by the same path as StretchBlt, so a raster picture is accepted here too.
void PainterDc::PlayMetafile(const Picture& picture, const Rect& dest) {
  StretchBlt(dest, picture);
}

}  // namespace platform
