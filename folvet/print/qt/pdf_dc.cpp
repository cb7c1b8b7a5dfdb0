/*
 * Turns drawing calls in logical units into PDF page content, while a painter on a one-pixel image
 * serves to measure text. StartPage opens a page, the drawing calls append to content_, and
 * EndPage collects the result in finished_. A dc with a document writes that page at once; a lane
 * hands it out through TakePage, and the dc with the document adds it through AddPage. The dcs of
 * a job share their fonts under one mutex, and drawing text notes there which glyphs are used.
 * Finish comes last, because the fonts are written from those notes.
 */
#include "folvet/print/qt/pdf_dc.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "folvet/print/qt/font_tables.h"
#include "platform/qt/image_loader.h"

namespace folvet {
namespace {

// Points per device unit.
constexpr double kPointsPerUnit = 72.0 / PdfDc::kDpi;

// The size counts UTF-16 units, not characters, so a character outside the Basic Multilingual
// Plane arrives as its two surrogates.
std::u16string ToU16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

// Names, weight and style alone could match for two different files; the bytes of head tell them
// apart. Those bytes may contain zeros, so the string is built with an explicit length.
std::string FontKey(const QRawFont& raw) {
  const QByteArray head = raw.fontTable("head");
  return raw.familyName().toStdString() + '\n' + raw.styleName().toStdString() + '\n' +
         std::to_string(static_cast<int>(raw.weight())) + '\n' +
         std::to_string(static_cast<int>(raw.style())) + '\n' +
         std::string(head.constData(), static_cast<std::size_t>(head.size()));
}

// The PostScript name of a font from its name table, else its family and style.
std::string PostScriptName(const QRawFont& raw) {
  // The table is a 6-byte header followed by 12-byte records. A read past the end gives -1, which
  // ends things quietly: a count of -1 runs no loop, an id of -1 is not 6, and a length of -1 is
  // refused.
  const QByteArray name = raw.fontTable("name");
  auto u16 = [&name](int at) -> int {
    if (at < 0 || at + 2 > name.size()) return -1;
    return (static_cast<unsigned char>(name[at]) << 8) | static_cast<unsigned char>(name[at + 1]);
  };
  const int count = u16(2), strings = u16(4);
  for (int i = 0; i < count; ++i) {
    const int rec = 6 + i * 12;
    const int platform = u16(rec), id = u16(rec + 6), length = u16(rec + 8), offset = u16(rec + 10);
    if (id != 6 || length <= 0 || strings + offset + length > name.size()) continue;
    std::string out;
    // These platforms store two bytes per character, high byte first, so the loop starts at 1 and
    // steps by 2 to keep the low bytes: 00 41 00 42 becomes "AB". Other platforms are read byte by
    // byte.
    const bool wide = platform == 0 || platform == 3;
    for (int k = wide ? 1 : 0; k < length; k += wide ? 2 : 1) {
      out += name[strings + offset + k];
    }
    if (!out.empty()) return out;
  }
  return (raw.familyName() + raw.styleName()).toStdString();
}

// A glyph's outline in thousandths of the font size, y upwards, as content operators.
pdf::Type3Glyph OutlineOf(const QRawFont& raw, std::uint32_t gid) {
  pdf::Type3Glyph g;
  // At a pixel size of 20 the scale is 50, so an advance of 10 pixels becomes 500. The lower bound
  // of 1 keeps a zero or negative size from reaching the division.
  const double scale = 1000.0 / std::max(1.0, raw.pixelSize());
  const QList<QPointF> advance = raw.advancesForGlyphIndexes(QList<quint32>{gid});
  g.advance = advance.isEmpty() ? 0 : advance[0].x() * scale;
  const QPainterPath path = raw.pathForGlyph(gid);
  const QRectF box = path.boundingRect();
  // Qt's y grows downwards, so the signs change and top and bottom trade roles: at scale 50, a box
  // from -15 to 5 gives y_min -250 and y_max 750.
  g.x_min = box.left() * scale;
  g.x_max = box.right() * scale;
  g.y_min = -box.bottom() * scale;
  g.y_max = -box.top() * scale;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    auto pt = [scale](const QPainterPath::Element& p) {
      return pdf::Num(p.x * scale) + " " + pdf::Num(-p.y * scale);
    };
    if (e.isMoveTo()) {
      g.path += pt(e) + " m\n";
    } else if (e.isLineTo()) {
      // Qt keeps a cubic curve as three elements in a row: the first control point, the second,
      // and the end point. They are written as one operator and the two extra elements are
      // skipped, or they would be read again as elements of their own.
      g.path += pt(e) + " l\n";
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      g.path += pt(e) + " " + pt(path.elementAt(i + 1)) + " " + pt(path.elementAt(i + 2)) + " c\n";
      i += 2;
    }
  }
  // The fill operator must follow the path's own rule, or the holes of letters could fill in: f*
  // is even-odd, f is nonzero winding.
  g.path += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
  return g;
}

// The code point of `text` when it is one character of the Basic Multilingual Plane in
// well-formed UTF-8, else -1.
int SingleBmpChar(const std::string& text) {
  // The length of the text picks the form, so two ASCII letters fail the lead byte test of the
  // two-byte case, and empty text falls to the default. E3 81 82 gives 0x3000 | 0x40 | 0x02 =
  // 0x3042. Lead bytes below C2, three-byte values under 0x800 and surrogates are refused as
  // malformed, so a result is a valid index into a table of 0x10000 entries.
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto tail = [&byte](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  switch (text.size()) {
    case 1:
      return byte(0) < 0x80 ? byte(0) : -1;
    case 2:
      if (byte(0) < 0xC2 || byte(0) > 0xDF || !tail(1)) return -1;
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: {
      if ((byte(0) & 0xF0) != 0xE0 || !tail(1) || !tail(2)) return -1;
      const int cp = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
      return cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : cp;
    }
    default:
      return -1;
  }
}

// The text as QPainter::drawText lays it out: CR as a blank, LF as a line break (a blank
// on a single line).
QString LaidOutForm(const QString& source, int flags) {
  // Characters are replaced one for one, so the length is unchanged. QTextLayout breaks lines at
  // the line separator, not at LF. In multi-line text CR LF becomes a blank and then a break, and
  // that blank counts in the line's width.
  QString text = source;
  const bool single_line = flags & Qt::TextSingleLine;
  for (QChar& c : text) {
    if (c == u'\r' || (single_line && c == u'\n')) {
      c = u' ';
    } else if (c == u'\n') {
      c = QChar::LineSeparator;
    }
  }
  return text;
}

// The line breaking and placing of QPainter::drawText: no wrapping, trailing spaces
// counted, lines on whole pixels one leading apart. Returns the block's height; `width`
// gets its widest line.
double PlaceLines(QTextLayout& layout, double leading, double* width) {
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  double height = -leading;
  *width = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the line's height is read, since setting it is what lays the
    // line out.
    line.setLineWidth(0x01000000);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.height();
    *width = std::max(*width, line.naturalTextWidth());
  }
  layout.endLayout();
  return height;
}

// Centre wins over right when both are set. Vertical centre and bottom count only together with
// DT_SINGLELINE; multi-line text stays at the top.
int QtFlags(unsigned format) {
  int flags = 0;
  if (format & platform::DT_CENTER) {
    flags |= Qt::AlignHCenter;
  } else if (format & platform::DT_RIGHT) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  if ((format & platform::DT_SINGLELINE) && (format & platform::DT_VCENTER)) {
    flags |= Qt::AlignVCenter;
  } else if ((format & platform::DT_SINGLELINE) && (format & platform::DT_BOTTOM)) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & platform::DT_SINGLELINE) flags |= Qt::TextSingleLine;
  if (format & platform::DT_NOCLIP) flags |= Qt::TextDontClip;
  return flags;
}

}  // namespace

// The image is there for its resolution, not its pixels: fonts measured against it come out in the
// units of the page. An inch is 0.0254 m, hence the division.
PdfMeasuringSurface::PdfMeasuringSurface() : image(1, 1, QImage::Format_RGB32) {
  const int dots_per_metre = static_cast<int>(std::lround(PdfDc::kDpi / 0.0254));
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  painter.begin(&image);
}

// This constructor sets doc_, which the one used by NewLane does not; EndPage looks at it to
// decide whether to write the page itself.
PdfDc::PdfDc(pdf::PdfDocument* doc, const PaperPoints& paper)
    : PdfDc(std::make_shared<JobFonts>(), QSizeF(paper.width, paper.height),
            QRectF(paper.printable_left, paper.printable_top, paper.printable_width,
                   paper.printable_height)) {
  doc_ = doc;
}

PdfDc::PdfDc(std::shared_ptr<JobFonts> fonts, QSizeF page, QRectF printable)
    : PainterDc(&painter), fonts_(std::move(fonts)), page_(page), printable_(printable) {
  // The painter's context starts with these; keep the same.
  PainterDc::SetBkMode(bk_mode_);
  // These calls name the base class because the own versions would store the values in the members
  // they came from.
  PainterDc::SetTextColor(text_color_);
}

// The lane gets the same paper and shares the fonts by shared_ptr, so they live until the last dc
// of the job is gone. Setting lanes makes NewFont raise one_thread_only for a Type3 font made from
// now on; the loop covers those that exist already.
std::unique_ptr<PdfDc> PdfDc::NewLane() {
  {
    std::lock_guard<std::mutex> lock(fonts_->mutex);
    fonts_->lanes = true;
    // A Type3 font made before gives its codes in the order of use.
    for (const auto& font : fonts_->fonts) {
      if (dynamic_cast<const pdf::Type3Font*>(font.get())) fonts_->one_thread_only = true;
    }
  }
  return std::unique_ptr<PdfDc>(new PdfDc(fonts_, page_, printable_));
}

PdfDc::~PdfDc() = default;

// A mapping may turn an axis round, so the corners are sorted after conversion and the result has
// no negative width or height.
QRectF PdfDc::ToDevice(const platform::Rect& r) const {
  const platform::Mapping& m = mapping();
  const double x1 = m.ToDeviceX(r.left), x2 = m.ToDeviceX(r.right);
  const double y1 = m.ToDeviceY(r.top), y2 = m.ToDeviceY(r.bottom);
  return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)),
                QPointF(std::max(x1, x2), std::max(y1, y2)));
}

// A percentage, where 100 is normal. QFont reports 0 when no stretch was asked for, and that must
// not become a scale of zero.
double PdfDc::HScale(const QFont& font) const {
  const int stretch = font.stretch();
  return stretch <= 0 ? 100.0 : stretch;
}

// The size is in device units and the stroke comes out in the same: a bold at size 48 in a family
// without a bold face gets a stroke of 2.
pdf::SyntheticStyle PdfDc::Synthetic(const QFont& font, double size) {
  const bool wants_bold = font.weight() >= QFont::DemiBold;
  if (!wants_bold && !font.italic()) return {};
  // The faces installed for the family the font resolves to (the IPA faces have only
  // their regular one); the screen's font engine makes up what is missing.
  const QString family = QFontInfo(font).family();
  bool has_bold = false, has_italic = false;
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::weight(family, style) >= QFont::DemiBold) has_bold = true;
    if (QFontDatabase::italic(family, style)) has_italic = true;
  }
  pdf::SyntheticStyle synthetic;
  // As much as FreeType's emboldening adds: a 24th of the em.
  if (wants_bold && !has_bold) synthetic.stroke = size / 24.0;
  // The slant is sideways shift per unit of height: a point 100 above the baseline moves by 20.
  if (font.italic() && !has_italic) synthetic.slant = 0.2;
  return synthetic;
}

// A negative order means the page after the last one: after page 4 it gives 5. The order goes
// along with glyph uses and fits, so lanes that draw pages out of turn should pass the page's real
// place. PDF counts y from the bottom of the sheet, so the origin is the page height less the top
// margin: 842 high with a margin of 20 gives 822.
void PdfDc::StartPage(long long order) {
  order_ = order >= 0 ? order : order_ + 1;
  content_.Begin(kPointsPerUnit, printable_.left(), page_.height() - printable_.top());
  finished_.pictures.clear();
  in_page_ = true;
}

// Without an open page this does nothing, so a second call cannot replace a finished page with an
// empty one. On a lane the page waits in finished_ and must be taken before the next one ends.
void PdfDc::EndPage() {
  if (!in_page_) return;
  in_page_ = false;
  finished_.content = content_.Finish();
  finished_.fonts = content_.fonts();
  if (doc_) AddPage(TakePage());
}

// Moved-from members have no promised value, so finished_ is set afresh for the next page.
PdfDc::FinishedPage PdfDc::TakePage() {
  FinishedPage page = std::move(finished_);
  finished_ = FinishedPage{};
  return page;
}

// Needs a dc with a document, and pages given in job order, since object numbers are handed out as
// pages arrive.
void PdfDc::AddPage(FinishedPage page) {
  // Fonts get their numbers from the first page that shows them, pages in job order.
  std::string resources = "<</Font<<";
  for (std::size_t i = 0; i < page.fonts.size(); ++i) {
    pdf::PdfFont* font = page.fonts[i];
    // The number is just reserved here. The font's body waits for Finish, because later pages may
    // still add glyphs to it.
    if (font->object_id() == 0) font->set_object_id(doc_->NewObject());
    resources += "/F" + std::to_string(i + 1) + " " + std::to_string(font->object_id()) + " 0 R";
  }
  resources += ">>/XObject<<";
  for (std::size_t i = 0; i < page.pictures.size(); ++i) {
    // The name is the picture's position counted from 1, the same count StretchBlt used when it
    // put the name into the content.
    const int id = doc_->NewObject();
    doc_->WriteStream(id, page.pictures[i].dict, page.pictures[i].data);
    resources += "/Im" + std::to_string(i + 1) + " " + std::to_string(id) + " 0 R";
  }
  resources += ">>/ProcSet[/PDF/Text/ImageC]>>";
  // Pages that show the same fonts share one dictionary.
  if (resources_id_ == 0 || resources != resources_) {
    // Just the latest dictionary is remembered. Sharing needs the same fonts in the same order; a
    // page with pictures gets a dictionary of its own, because its pictures have new object
    // numbers.
    resources_id_ = doc_->NewObject();
    doc_->WriteObject(resources_id_, resources);
    resources_ = std::move(resources);
  }
  doc_->AddPage(page_.width(), page_.height(), std::move(page.content), resources_id_);
}

// Closes a page left open, so that its fonts have numbers before they are gathered. A font with
// number 0 was on no added page and is left out of the file. The pages of lanes must have been
// added before this call.
platform::Status PdfDc::Finish(const std::string& title) {
  if (in_page_) EndPage();
  std::lock_guard<std::mutex> lock(fonts_->mutex);
  // The fonts the pages show, in the order of their numbers.
  std::vector<pdf::PdfFont*> shown;
  for (const auto& font : fonts_->fonts) {
    if (font->object_id() != 0) shown.push_back(font.get());
  }
  std::sort(shown.begin(), shown.end(), [](const pdf::PdfFont* a, const pdf::PdfFont* b) {
    return a->object_id() < b->object_id();
  });
  for (pdf::PdfFont* font : shown) font->Write(*doc_);
  return doc_->Finish(title, "Folvet");
}

platform::Rect PdfDc::GetClipBox() const {
  // The printable area, as a printer's paint device reports its size.
  const platform::Mapping& m = mapping();
  // Points go back to device units, rounded to the nearest whole one. Further down the logical
  // edges round outwards, so the box covers the whole printable area.
  const double w = std::floor(printable_.width() / kPointsPerUnit + 0.5);
  const double h = std::floor(printable_.height() / kPointsPerUnit + 0.5);
  const double x1 = m.ToLogicalX(0), x2 = m.ToLogicalX(w);
  const double y1 = m.ToLogicalY(0), y2 = m.ToLogicalY(h);
  platform::Rect r{static_cast<int>(std::floor(std::min(x1, x2))),
                   static_cast<int>(std::floor(std::min(y1, y2))),
                   static_cast<int>(std::ceil(std::max(x1, x2))),
                   static_cast<int>(std::ceil(std::max(y1, y2)))};
  // In this mode y grows upwards and top is the larger number. Sorting gave, for example, top
  // -2500 and bottom 0; the swap makes that top 0 and bottom -2500.
  if (m.mode == platform::MapMode::kLoMetric) std::swap(r.top, r.bottom);
  return r;
}

// The mode is kept here too because DrawLaidOut reads it to decide whether to paint behind the
// text.
platform::BkMode PdfDc::SetBkMode(platform::BkMode mode) {
  bk_mode_ = mode;
  return PainterDc::SetBkMode(mode);
}

platform::ColorRef PdfDc::SetTextColor(platform::ColorRef color) {
  text_color_ = color;
  return PainterDc::SetTextColor(color);
}

// LineTo takes style, width and colour from this copy; the base gets the pen as well, so that it
// can return the previous one.
platform::Pen PdfDc::SelectPen(const platform::Pen& pen) {
  pen_ = pen;
  return PainterDc::SelectPen(pen);
}

void PdfDc::MoveTo(platform::Point p) {
  position_ = p;
  PainterDc::MoveTo(p);
}

// The position moves even when nothing is drawn, with a null pen or outside a page, so the next
// line starts in the right place. The base is told to move, not to draw, which keeps both
// positions equal.
void PdfDc::LineTo(platform::Point p) {
  const platform::Mapping& m = mapping();
  if (pen_.style != platform::Pen::Style::kNull && in_page_) {
    const double width = pen_.width > 0 ? m.LengthToDeviceX(pen_.width) : 0.0;
    content_.Line(m.ToDeviceX(position_.x), m.ToDeviceY(position_.y), m.ToDeviceX(p.x),
                  m.ToDeviceY(p.y), width, pen_.color);
  }
  position_ = p;
  PainterDc::MoveTo(p);
}

void PdfDc::FillRect(const platform::Rect& rect, platform::ColorRef color) {
  if (!in_page_) return;
  // Whole device pixels from the rounded left/top up to the rounded right/bottom, as on
  // every other device.
  const QRectF box = ToDevice(rect).intersected(QRectF(-1e6, -1e6, 2e6, 2e6));
  if (box.isEmpty()) return;
  // Rounding the edges instead of the width lets neighbours meet without a gap: 10.4 to 20.6 fills
  // 10 to 21, and a rectangle starting at 20.6 starts at 21. One from 10.1 to 10.4 rounds to
  // nothing and is dropped below.
  const double left = std::round(box.left()), top = std::round(box.top());
  const double right = std::round(box.right()), bottom = std::round(box.bottom());
  if (right <= left || bottom <= top) return;
  content_.FillRect(left, top, right - left, bottom - top, color);
}

// The caller holds the fonts' mutex. The job's list owns the new font and the returned pointer is
// borrowed from it.
pdf::PdfFont* PdfDc::NewFont(const QRawFont& raw, const std::string& key, bool fitted, bool type3) {
  std::unique_ptr<pdf::PdfFont> font;
  auto& programs = fonts_->programs;
  if (!type3) {
    const std::string program_key = FontKey(raw);
    auto it = programs.find(program_key);
    if (it == programs.end()) {
      // A failed Create is kept as a null program, so the same face is not tried again. The key
      // leaves out fitting, which lets the fitted and the plain font of a face share one program.
      it = programs
               .emplace(program_key,
                        pdf::TrueTypeProgram::Create(TablesOf(raw).tables, PostScriptName(raw)))
               .first;
    }
    if (it->second) {
      font = std::make_unique<pdf::TrueTypeFont>(it->second, fitted);
    }
  }
  if (!font) {
    // Outlines other than TrueType (CFF): the glyphs travel as drawings of their own.
    font = std::make_unique<pdf::Type3Font>(
        [raw](std::uint32_t gid) { return OutlineOf(raw, gid); }, fitted, PostScriptName(raw));
    if (fonts_->lanes) fonts_->one_thread_only = true;
  }
  // The pointer is taken before the move empties the unique_ptr. The key then leads to the new
  // font; a full one it replaces stays in the list, since pages may already show it.
  pdf::PdfFont* out = font.get();
  fonts_->fonts.push_back(std::move(font));
  fonts_->font_by_key[key] = out;
  return out;
}

// Comparing fonts spares building the key, which copies the head table. The list belongs to this
// dc, so no lock is needed. Use the reference at once, before another call can add to the list.
const std::string& PdfDc::KeyOf(const QRawFont& raw) {
  for (const auto& [known, key] : font_keys_) {
    if (known == raw) return key;
  }
  return font_keys_.emplace_back(raw, FontKey(raw)).second;
}

// Takes the mutex itself, and it is not recursive: callers must not hold it.
pdf::PdfFont* PdfDc::UseGlyph(const QRawFont& raw, std::uint32_t gid, const std::u16string& text,
                              bool fitted) {
  // A fitted face belongs to one size: its widths are cells at that size.
  const std::string key =
      KeyOf(raw) + (fitted ? "\nfitted " + pdf::Num(raw.pixelSize()) : std::string());
  std::lock_guard<std::mutex> lock(fonts_->mutex);
  auto it = fonts_->font_by_key.find(key);
  pdf::PdfFont* font =
      it != fonts_->font_by_key.end() ? it->second : NewFont(raw, key, fitted, false);
  if (!font->Use(gid, text, order_)) {
    // A full Type3 font: the next 256 glyphs go to a new one.
    font = NewFont(raw, key, fitted, true);
    font->Use(gid, text, order_);
  }
  return font;
}

// Finds a glyph of the body font in two steps: an array by code point for speed, then the map that
// owns the entries. Text the font cannot draw gets an entry as well, with a null font, so it is
// not looked up in the font again.
PdfDc::BodyGlyph& PdfDc::Lookup(const std::string& text) {
  const int bmp = SingleBmpChar(text);
  if (bmp >= 0) {
    if (bmp_glyphs_.empty()) bmp_glyphs_.resize(0x10000);
    if (BodyGlyph* known = bmp_glyphs_[static_cast<std::size_t>(bmp)]) return *known;
  }
  auto it = body_glyphs_.find(text);
  if (it != body_glyphs_.end()) return it->second;
  BodyGlyph g;
  if (body_raw_.isValid()) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QList<quint32> one = body_raw_.glyphIndexesForString(s);
    // Glyph 0 is the missing-character glyph, and several glyphs need real layout. Both leave
    // g.font null, which sends the cell to DrawLaidOut.
    if (one.size() == 1 && one[0] != 0) {
      g.gid = one[0];
      g.font = UseGlyph(body_raw_, g.gid, ToU16(s), true);
      // The glyph's own advance, not the cell's that Fit gave it (perhaps in another
      // run of the same face).
      std::lock_guard<std::mutex> lock(fonts_->mutex);
      // The advance is in thousandths of the size: 500 at size 80 gives 40, and a stretch of 50
      // makes it 20.
      g.advance = g.font->OwnAdvance(g.gid) * body_raw_.pixelSize() / 1000.0 * body_scale_ / 100.0;
    }
  }
  BodyGlyph& added = body_glyphs_.emplace(text, g).first->second;
  // Entries of an unordered_map stay where they are when it grows.
  if (bmp >= 0) bmp_glyphs_[static_cast<std::size_t>(bmp)] = &added;
  return added;
}

// Strokes are at least one device unit thick and centred on their position. With the baseline at
// 100, an underline position of 10 and a thickness of 4, the bar covers 108 to 112. The strike-out
// position is measured upwards, so it is subtracted.
void PdfDc::Decorate(const QFont& font, double x1, double x2, double baseline) {
  if (!font.underline() && !font.strikeOut()) return;
  const QFontMetricsF fm(font, &image);
  const double thickness = std::max(1.0, fm.lineWidth());
  if (font.underline()) {
    content_.FillRect(x1, baseline + fm.underlinePos() - thickness / 2, x2 - x1, thickness,
                      text_color_);
  }
  if (font.strikeOut()) {
    content_.FillRect(x1, baseline - fm.strikeOutPos() - thickness / 2, x2 - x1, thickness,
                      text_color_);
  }
}

// Just asks for a comparison at the next run. If the same font is selected again, the cached
// glyphs stay.
platform::LogFont PdfDc::SelectFont(const platform::LogFont& font) {
  body_checked_ = false;
  return PainterDc::SelectFont(font);
}

// Draws glyphs of the body font in one text operation and leaves the other cells for afterwards. A
// change of font throws the glyph cache away, since its glyph numbers, advances and codes belong
// to one font at one size.
void PdfDc::DrawGlyphRun(const std::vector<platform::CellGlyph>& glyphs) {
  if (!in_page_) return;
  const QFont& font = CurrentFont();
  // Lines of one font follow each other: compare fonts only after a SelectFont.
  if (!body_checked_ && (!body_valid_ || font != body_font_)) {
    body_font_ = font;
    body_valid_ = true;
    body_raw_ = QRawFont::fromFont(font);
    body_ascent_ = QFontMetricsF(font, &image).ascent();
    body_scale_ = HScale(font);
    body_style_ = Synthetic(font, body_raw_.pixelSize());
    body_glyphs_.clear();
    // The array points into the map just cleared, so it must be emptied along with it.
    std::fill(bmp_glyphs_.begin(), bmp_glyphs_.end(), nullptr);
  }
  body_checked_ = true;
  placed_.clear();
  std::vector<const platform::CellGlyph*> others;
  const platform::Mapping& m = mapping();
  const double size = body_raw_.pixelSize();
  double run_left = 0, run_right = 0;  // the cells the drawn glyphs cover, for decorations
  for (const platform::CellGlyph& cell : glyphs) {
    BodyGlyph& g = Lookup(cell.text);
    if (!g.font) {
      others.push_back(&cell);  // a fallback font draws it, as on the screen
      continue;
    }
    const double left = m.ToDeviceX(cell.cell.left);
    const double right = m.ToDeviceX(cell.cell.right);
    const double top = std::min(m.ToDeviceY(cell.cell.top), m.ToDeviceY(cell.cell.bottom));
    // The decoration runs from the first drawn cell's left edge to the last one's right edge, so
    // the cells should come from left to right.
    if (placed_.empty()) run_left = left;
    run_right = right;
    if (!g.fit_done) {
      // The glyph's width in this face becomes the width of its cell (the first time only:
      // after that its advance in the font stays as it is).
      // (The cell's width from its logical one: the same for every cell of that width,
      // wherever the page lays it.)
      const double cell_width = m.LengthToDeviceX(cell.cell.right - cell.cell.left);
      std::lock_guard<std::mutex> lock(fonts_->mutex);
      // Fit takes the unstretched width in thousandths: a cell of 40 at size 80 is 500, and at a
      // stretch of 50 it is 1000, because the text operator applies the stretch again.
      if (!g.font->Fit(g.gid, std::abs(cell_width) * 1000.0 / size / (body_scale_ / 100.0),
                       order_)) {
        fonts_->one_thread_only = true;
      }
      g.fitted_advance = g.font->Advance(g.gid) * size / 1000.0 * body_scale_ / 100.0;
      g.code = pdf::CodeOf(*g.font, g.gid);
      g.fit_done = true;
    }
    // What the width does not cover (another cell count than the first time, rounding),
    // the character spacing does.
    const double spacing = right - left - g.fitted_advance;
    // The glyph is centred by its own advance: in a cell from 100 to 140, an advance of 30 starts
    // at 105. If the fitted advance is 39, the spacing is 1. The code is passed by address, which
    // holds because map entries do not move and the cache is not cleared before the text is
    // written.
    placed_.push_back({g.font, g.gid, (left + right) / 2 - g.advance / 2, top + body_ascent_, size,
                       spacing, &g.code});
  }
  if (!placed_.empty()) {
    content_.Text(placed_.data(), placed_.data() + placed_.size(), text_color_, body_scale_,
                  body_style_);
    if (font.underline() || font.strikeOut()) {
      Decorate(font, run_left, run_right, placed_.front().y);
    }
  }
  // Qt's layout picks a fallback font here. The cell centres the text without clipping it, so a
  // glyph wider than its cell stays whole.
  for (const platform::CellGlyph* cell : others) {
    DrawLaidOut(QString::fromUtf8(cell->text.data(), static_cast<qsizetype>(cell->text.size())),
                ToDevice(cell->cell), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip);
  }
}

// Measuring is left to the base. Otherwise the result is the text's height in logical units, which
// is also correct outside a page, where nothing is drawn.
int PdfDc::DrawText(const std::string& utf8, platform::Rect* rect, unsigned format) {
  if (format & platform::DT_CALCRECT) return PainterDc::DrawText(utf8, rect, format);
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const double height = DrawLaidOut(text, ToDevice(*rect), QtFlags(format));
  return static_cast<int>(std::lround(mapping().LengthToLogicalY(height)));
}

// Returns glyphs ready to draw, from a small cache when text, font, box and flags are all the
// same. The result stays valid until its slot is reused, so draw from it before laying out more
// text.
const PdfDc::LaidText& PdfDc::LayOut(const QString& source, const QFont& font, const QRectF& r,
                                     int flags) {
  for (const LaidText& known : laid_texts_) {
    if (known.flags == flags && known.box == r && known.text == source && known.font == font) {
      return known;
    }
  }
  constexpr std::size_t kKept = 8;
  // Never moved: their glyphs point at their codes.
  laid_texts_.reserve(kKept);
  // The first eight layouts append; after the eighth, (7 + 1) % 8 is 0 and the ninth replaces the
  // first. The turn follows the order of layout, not of last use.
  if (laid_texts_.size() < kKept) {
    laid_texts_.emplace_back();
    next_laid_ = laid_texts_.size() - 1;
  }
  LaidText& out = laid_texts_[next_laid_];
  next_laid_ = (next_laid_ + 1) % kKept;
  out = LaidText{source, font, r, flags, 0, false, {}};

  const QFontMetricsF fm(font, &image);
  const QString text = LaidOutForm(source, flags);
  // Empty text has the height of one line and leaves no lines to draw.
  if (text.isEmpty()) {
    out.height = fm.height();
    return out;
  }
  // Lines placed as drawText places them, then the block aligned in the box.
  QTextLayout layout(text, font, &image);
  double width = 0;
  const double height = PlaceLines(layout, fm.leading(), &width);
  out.height = height;

  double yoff = 0;
  if (flags & Qt::AlignBottom) {
    yoff = r.height() - height;
  } else if (flags & Qt::AlignVCenter) {
    yoff = (r.height() - height) / 2;
  }
  // The block's place serves the clipping test; lines are aligned by their own width further down.
  // Centred in a box of 200, lines of 100 and 60 start at 50 and 70, while the block starts at 50.
  double block_x = 0;
  if (flags & Qt::AlignRight) {
    block_x = r.width() - width;
  } else if (flags & Qt::AlignHCenter) {
    block_x = (r.width() - width) / 2;
  }
  const QRectF bounds(r.x() + block_x, r.y() + yoff, width, height);
  out.clip = !(flags & Qt::TextDontClip) && !r.contains(bounds);

  // Each font of the runs knows the text of its glyphs from the characters it maps.
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    double xoff = 0;
    if (flags & Qt::AlignRight) {
      xoff = r.width() - line.horizontalAdvance();
    } else if (flags & Qt::AlignHCenter) {
      xoff = (r.width() - line.horizontalAdvance()) / 2;
    }
    const QPointF origin(r.x() + xoff, r.y() + yoff);
    LaidLine& laid = out.lines.emplace_back();
    laid.behind = line.naturalTextRect().translated(origin);
    for (const QGlyphRun& run : line.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      const QList<quint32> ids = run.glyphIndexes();
      const QList<QPointF> at = run.positions();
      // A run gives glyph numbers without their characters, so the line's characters are mapped to
      // glyphs and the table is read backwards. If two characters share a glyph, the first in the
      // line is kept. A glyph no single character leads to, such as a ligature, gets empty text.
      std::unordered_map<std::uint32_t, std::u16string> texts;
      const QString part = text.mid(line.textStart(), line.textLength());
      for (int k = 0; k < part.size(); ++k) {
        // A surrogate pair is looked up as one character, and its second half is then skipped.
        const int n = part[k].isHighSurrogate() && k + 1 < part.size() ? 2 : 1;
        const QString ch = part.mid(k, n);
        const QList<quint32> one = raw.glyphIndexesForString(ch);
        if (one.size() == 1) texts.emplace(one[0], ToU16(ch));
        k += n - 1;
      }
      for (int k = 0; k < ids.size() && k < at.size(); ++k) {
        auto t = texts.find(ids[k]);
        pdf::PdfFont* pdf_font = UseGlyph(raw, ids[k], t == texts.end() ? u"" : t->second);
        // Run positions already include the line's place in the layout, so just the origin of the
        // aligned block is added.
        laid.glyphs.push_back(
            {pdf_font, ids[k], origin.x() + at[k].x(), origin.y() + at[k].y(), raw.pixelSize()});
      }
    }
    // The glyphs point into codes, so it must not reallocate while it is filled. The lock comes
    // after the glyph loop because UseGlyph takes the same mutex.
    laid.codes.reserve(laid.glyphs.size());
    std::lock_guard<std::mutex> lock(fonts_->mutex);
    for (pdf::PlacedGlyph& g : laid.glyphs) {
      g.code = &laid.codes.emplace_back(pdf::CodeOf(*g.font, g.gid));
    }
    laid.left = origin.x() + line.x();
    laid.right = laid.left + line.naturalTextWidth();
    laid.baseline = origin.y() + line.y() + line.ascent();
  }
  return out;
}

// Returns the block's height in device units, whether or not a page is open.
double PdfDc::DrawLaidOut(const QString& source, const QRectF& r, int flags) {
  const QFont font = CurrentFont();
  if (!in_page_) {
    // Only the height: nothing is drawn, and no glyph is noted as used.
    const QFontMetricsF fm(font, &image);
    const QString text = LaidOutForm(source, flags);
    if (text.isEmpty()) return fm.height();
    QTextLayout layout(text, font, &image);
    double width = 0;
    return PlaceLines(layout, fm.leading(), &width);
  }

  const LaidText& laid = LayOut(source, font, r, flags);
  if (laid.clip) content_.PushClip(r.x(), r.y(), r.width(), r.height());
  for (const LaidLine& line : laid.lines) {
    // The background goes down before the glyphs of the same line, or it would cover them.
    if (bk_mode_ == platform::BkMode::kOpaque) {
      content_.FillRect(line.behind.x(), line.behind.y(), line.behind.width(), line.behind.height(),
                        platform::Rgb(255, 255, 255));
    }
    // Synthetic searches the font database, so its answer is kept until the font changes. A line
    // without glyphs has no size to give it and is passed over.
    if (!line.glyphs.empty() && (!laid_valid_ || font != laid_font_)) {
      laid_font_ = font;
      laid_valid_ = true;
      laid_style_ = Synthetic(font, line.glyphs.front().size);
    }
    content_.Text(line.glyphs.data(), line.glyphs.data() + line.glyphs.size(), text_color_,
                  HScale(font), laid_style_);
    Decorate(font, line.left, line.right, line.baseline);
  }
  if (laid.clip) content_.PopClip();
  return laid.height;
}

// Pictures of another kind, empty boxes and calls outside a page draw nothing.
void PdfDc::StretchBlt(const platform::Rect& dest, const platform::Picture& picture) {
  const auto* qt_picture = dynamic_cast<const platform::QtPicture*>(&picture);
  if (!qt_picture || !in_page_) return;
  const QRectF box = ToDevice(dest);
  if (box.isEmpty()) return;
  QImage pixels;
  if (!qt_picture->IsMetafile()) {
    pixels = qt_picture->image();
  } else {
    // A drawing becomes pixels at 300 dpi, at most 4096 on a side.
    const double scale = std::min({0.25, 4096.0 / box.width(), 4096.0 / box.height()});
    // A box of 20000 by 8000 units gets the scale 4096 / 20000 = 0.2048 and becomes 4096 by 1638
    // pixels. The minimum of 1 keeps a very thin drawing from having no pixels.
    const QSize size(std::max(1, static_cast<int>(std::lround(box.width() * scale))),
                     std::max(1, static_cast<int>(std::lround(box.height() * scale))));
    pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    qt_picture->Draw(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  if (pixels.isNull()) return;
  // Transparent parts show the white paper.
  QImage flat(pixels.size(), QImage::Format_RGB888);
  flat.fill(Qt::white);
  {
    // The painter's own block ends it before the pixels are read.
    QPainter p(&flat);
    p.drawImage(0, 0, pixels);
  }
  std::string rgb;
  rgb.reserve(static_cast<std::size_t>(flat.width()) * flat.height() * 3);
  // QImage pads its rows to four bytes, so they are copied one at a time without the padding: a
  // row 5 pixels wide has 15 bytes of colour in 16.
  for (int y = 0; y < flat.height(); ++y) {
    rgb.append(reinterpret_cast<const char*>(flat.constScanLine(y)),
               static_cast<std::size_t>(flat.width()) * 3);
  }
  // The document writes it with the page.
  finished_.pictures.push_back(
      {"/Type/XObject/Subtype/Image/Width " + std::to_string(flat.width()) + "/Height " +
           std::to_string(flat.height()) + "/ColorSpace/DeviceRGB/BitsPerComponent 8",
       std::move(rgb)});
  // The name counts the picture just added, so it has to be stored first: the first one is Im1.
  content_.Image("Im" + std::to_string(finished_.pictures.size()), box.x(), box.y(), box.width(),
                 box.height());
}

// Metafiles and bitmaps take the same path; StretchBlt turns a metafile into pixels.
void PdfDc::PlayMetafile(const platform::Picture& picture, const platform::Rect& dest) {
  StretchBlt(dest, picture);
}

}  // namespace folvet
