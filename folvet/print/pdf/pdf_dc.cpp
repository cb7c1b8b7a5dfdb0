#include "folvet/print/pdf/pdf_dc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace folvet {
namespace {

// Points per device unit.
constexpr double kPointsPerUnit = 72.0 / PdfDc::kDpi;
// Tab stops of a measured text: every 80 pixels of a 96-dpi screen.
constexpr double kTabStop = 80.0 * PdfDc::kDpi / 96.0;

int RoundLength(double v) {
  if (!(v < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

// The code points of UTF-8 text; a byte that starts no well-formed character stands
// for U+FFFD.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = byte(i);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char t = byte(i + static_cast<std::size_t>(k));
      ok = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::u16string ToU16(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// The code point of `text` when it is one character of the Basic Multilingual Plane in
// well-formed UTF-8, else -1.
int SingleBmpChar(const std::string& text) {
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

}  // namespace

PdfDc::PdfDc(pdf::PdfDocument* doc, const PaperPoints& paper)
    : PdfDc(std::make_shared<JobFonts>(), paper) {
  doc_ = doc;
}

PdfDc::PdfDc(std::shared_ptr<JobFonts> fonts, const PaperPoints& paper)
    : fonts_(std::move(fonts)), paper_(paper) {
  mapping_.dpi_x = kDpi;
  mapping_.dpi_y = kDpi;
}

std::unique_ptr<PdfDc> PdfDc::NewLane() {
  {
    std::lock_guard<std::mutex> lock(fonts_->mutex);
    fonts_->lanes = true;
    // A Type3 font made before gives its codes in the order of use.
    for (const auto& font : fonts_->fonts) {
      if (dynamic_cast<const pdf::Type3Font*>(font.get())) fonts_->one_thread_only = true;
    }
  }
  return std::unique_ptr<PdfDc>(new PdfDc(fonts_, paper_));
}

PdfDc::~PdfDc() = default;

PdfDc::Box PdfDc::ToDevice(const platform::Rect& r) const {
  const double x1 = mapping_.ToDeviceX(r.left), x2 = mapping_.ToDeviceX(r.right);
  const double y1 = mapping_.ToDeviceY(r.top), y2 = mapping_.ToDeviceY(r.bottom);
  return Box{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

fonts::SizedFace* PdfDc::FaceAt(const fonts::FaceId& id, int pixel_size, int stretch) const {
  std::string key = id.Key() + '\n' + std::to_string(pixel_size) + '\n' + std::to_string(stretch);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    it = faces_.emplace(std::move(key), fonts::SizedFace::Open(id, pixel_size, stretch)).first;
  }
  return it->second.get();
}

const PdfDc::Selected& PdfDc::Current() const {
  if (selected_) return *selected_;
  for (const auto& [font, known] : selections_) {
    if (font == font_) return *(selected_ = known.get());
  }
  // Sizes are worked out with the measurements of the face each size draws with.
  const auto measure = [this](const platform::FontRequest& r) {
    const std::optional<fonts::FaceMatch> match = fonts::MatchFace(r);
    fonts::SizedFace* face = match ? FaceAt(match->face, r.pixel_size, r.stretch) : nullptr;
    if (!face) return platform::RequestMetrics{};
    return platform::RequestMetrics{face->metrics().height, face->metrics().average_char_width};
  };
  Selected s;
  s.request = platform::MakeFontRequest(font_, mapping_, measure);
  if (const std::optional<fonts::FaceMatch> match = fonts::MatchFace(s.request)) {
    s.face = FaceAt(match->face, s.request.pixel_size, s.request.stretch);
    s.embolden = match->embolden;
    s.slant = match->slant;
  }
  s.hscale = s.request.stretch > 0 ? s.request.stretch : 100.0;
  constexpr std::size_t kKept = 8;
  if (selections_.size() >= kKept) selections_.erase(selections_.begin());
  selections_.emplace_back(font_, std::make_unique<Selected>(std::move(s)));
  selected_ = selections_.back().second.get();
  return *selected_;
}

fonts::SizedFace* PdfDc::FaceFor(char32_t c, std::uint32_t* gid) const {
  const Selected& font = Current();
  *gid = 0;
  if (!font.face) return nullptr;
  if ((*gid = font.face->GlyphOf(c)) != 0) return font.face;
  if (c >= 0x20) {
    if (const std::optional<fonts::FaceId> id = fonts::FallbackFace(font.request, c)) {
      fonts::SizedFace* other = FaceAt(*id, font.request.pixel_size, font.request.stretch);
      if (other && (*gid = other->GlyphOf(c)) != 0) return other;
    }
  }
  *gid = 0;
  return font.face;  // its missing-glyph box
}

pdf::SyntheticStyle PdfDc::Synthetic(const Selected& font) const {
  pdf::SyntheticStyle synthetic;
  // As much as FreeType's emboldening adds: a 24th of the em.
  if (font.embolden) synthetic.stroke = font.request.pixel_size / 24.0;
  if (font.slant) synthetic.slant = 0.2;
  return synthetic;
}

void PdfDc::StartPage(long long order) {
  order_ = order >= 0 ? order : order_ + 1;
  content_.Begin(kPointsPerUnit, paper_.printable_left, paper_.height - paper_.printable_top);
  finished_.pictures.clear();
  in_page_ = true;
}

void PdfDc::EndPage() {
  if (!in_page_) return;
  in_page_ = false;
  finished_.content = content_.Finish();
  finished_.fonts = content_.fonts();
  if (doc_) AddPage(TakePage());
}

PdfDc::FinishedPage PdfDc::TakePage() {
  FinishedPage page = std::move(finished_);
  finished_ = FinishedPage{};
  return page;
}

void PdfDc::AddPage(FinishedPage page) {
  // Fonts get their numbers from the first page that shows them, pages in job order.
  std::string resources = "<</Font<<";
  for (std::size_t i = 0; i < page.fonts.size(); ++i) {
    pdf::PdfFont* font = page.fonts[i];
    if (font->object_id() == 0) font->set_object_id(doc_->NewObject());
    resources += "/F" + std::to_string(i + 1) + " " + std::to_string(font->object_id()) + " 0 R";
  }
  resources += ">>/XObject<<";
  for (std::size_t i = 0; i < page.pictures.size(); ++i) {
    const int id = doc_->NewObject();
    doc_->WriteStream(id, page.pictures[i].dict, page.pictures[i].data);
    resources += "/Im" + std::to_string(i + 1) + " " + std::to_string(id) + " 0 R";
  }
  resources += ">>/ProcSet[/PDF/Text/ImageC]>>";
  // Pages that show the same fonts share one dictionary.
  if (resources_id_ == 0 || resources != resources_) {
    resources_id_ = doc_->NewObject();
    doc_->WriteObject(resources_id_, resources);
    resources_ = std::move(resources);
  }
  doc_->AddPage(paper_.width, paper_.height, std::move(page.content), resources_id_);
}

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
  const platform::Mapping& m = mapping_;
  const double w = std::floor(paper_.printable_width / kPointsPerUnit + 0.5);
  const double h = std::floor(paper_.printable_height / kPointsPerUnit + 0.5);
  const double x1 = m.ToLogicalX(0), x2 = m.ToLogicalX(w);
  const double y1 = m.ToLogicalY(0), y2 = m.ToLogicalY(h);
  platform::Rect r{static_cast<int>(std::floor(std::min(x1, x2))),
                   static_cast<int>(std::floor(std::min(y1, y2))),
                   static_cast<int>(std::ceil(std::max(x1, x2))),
                   static_cast<int>(std::ceil(std::max(y1, y2)))};
  if (m.mode == platform::MapMode::kLoMetric) std::swap(r.top, r.bottom);
  return r;
}

void PdfDc::SetMapMode(platform::MapMode mode) {
  if (mode == mapping_.mode) return;
  mapping_.mode = mode;
  // Font sizes are logical lengths: the fonts are worked out again.
  selections_.clear();
  selected_ = nullptr;
}

platform::BkMode PdfDc::SetBkMode(platform::BkMode mode) {
  std::swap(bk_mode_, mode);
  return mode;
}

platform::ColorRef PdfDc::SetTextColor(platform::ColorRef color) {
  std::swap(text_color_, color);
  return color;
}

platform::Pen PdfDc::SelectPen(const platform::Pen& pen) {
  platform::Pen old = pen_;
  pen_ = pen;
  return old;
}

platform::LogFont PdfDc::SelectFont(const platform::LogFont& font) {
  body_checked_ = false;
  platform::LogFont old = font_;
  if (font != font_) {
    font_ = font;
    selected_ = nullptr;
  }
  return old;
}

platform::TextMetrics PdfDc::GetTextMetrics() const {
  const Selected& font = Current();
  platform::TextMetrics tm;
  if (!font.face) return tm;
  const fonts::FaceMetrics& m = font.face->metrics();
  tm.ascent = RoundLength(mapping_.LengthToLogicalY(m.ascent));
  tm.descent = RoundLength(mapping_.LengthToLogicalY(m.descent));
  tm.height = tm.ascent + tm.descent;
  tm.ave_char_width = RoundLength(mapping_.LengthToLogicalX(m.average_char_width));
  return tm;
}

platform::Size PdfDc::GetTextExtent(const std::string& utf8) const {
  const Selected& font = Current();
  if (!font.face) return {};
  // One line as the font's metrics measure it: tabs to the next stop.
  double x = 0;
  const fonts::SizedFace* last_face = nullptr;
  std::uint32_t last_gid = 0;
  for (char32_t c : Decode(utf8)) {
    if (c == U'\t') {
      x = (std::floor(x / kTabStop) + 1) * kTabStop;
      last_face = nullptr;
      continue;
    }
    std::uint32_t gid = 0;
    fonts::SizedFace* face = FaceFor(c, &gid);
    if (c < 0x20) continue;
    if (face == last_face) x += face->Kerning(last_gid, gid);
    x += face->Advance(gid);
    last_face = face;
    last_gid = gid;
  }
  return platform::Size{RoundLength(mapping_.LengthToLogicalX(x)),
                        RoundLength(mapping_.LengthToLogicalY(font.face->metrics().height))};
}

void PdfDc::MoveTo(platform::Point p) {
  position_ = p;
}

void PdfDc::LineTo(platform::Point p) {
  const platform::Mapping& m = mapping_;
  if (pen_.style != platform::Pen::Style::kNull && in_page_) {
    const double width = pen_.width > 0 ? m.LengthToDeviceX(pen_.width) : 0.0;
    content_.Line(m.ToDeviceX(position_.x), m.ToDeviceY(position_.y), m.ToDeviceX(p.x),
                  m.ToDeviceY(p.y), width, pen_.color);
  }
  position_ = p;
}

void PdfDc::FillRect(const platform::Rect& rect, platform::ColorRef color) {
  if (!in_page_) return;
  // Whole device pixels from the rounded left/top up to the rounded right/bottom, as on
  // every other device.
  const Box box = ToDevice(rect);
  const double left = std::round(std::max(box.x, -1e6)), top = std::round(std::max(box.y, -1e6));
  const double right = std::round(std::min(box.right(), 1e6));
  const double bottom = std::round(std::min(box.bottom(), 1e6));
  if (right <= left || bottom <= top) return;
  content_.FillRect(left, top, right - left, bottom - top, color);
}

pdf::PdfFont* PdfDc::NewFont(const fonts::SizedFace& face, const std::string& key, bool fitted,
                             bool type3) {
  std::unique_ptr<pdf::PdfFont> font;
  auto& programs = fonts_->programs;
  if (!type3) {
    const std::string program_key = face.id().Key();
    auto it = programs.find(program_key);
    if (it == programs.end()) {
      it = programs
               .emplace(program_key,
                        pdf::TrueTypeProgram::Create(face.Tables(), face.PostScriptName()))
               .first;
    }
    if (it->second) {
      font = std::make_unique<pdf::TrueTypeFont>(it->second, fitted);
    }
  }
  if (!font) {
    // Outlines other than TrueType (CFF): the glyphs travel as drawings of their own.
    font = std::make_unique<pdf::Type3Font>(fonts::SizedFace::Outlines(face.id()), fitted,
                                            face.PostScriptName());
    if (fonts_->lanes) fonts_->one_thread_only = true;
  }
  pdf::PdfFont* out = font.get();
  fonts_->fonts.push_back(std::move(font));
  fonts_->font_by_key[key] = out;
  return out;
}

pdf::PdfFont* PdfDc::UseGlyph(const fonts::SizedFace& face, std::uint32_t gid,
                              const std::u16string& text, bool fitted) {
  // A fitted face belongs to one size: its widths are cells at that size.
  const std::string key = face.id().Key() + (fitted ? "\nfitted " + pdf::Num(face.pixel_size()) +
                                                          " " + std::to_string(face.stretch())
                                                    : std::string());
  std::lock_guard<std::mutex> lock(fonts_->mutex);
  auto it = fonts_->font_by_key.find(key);
  pdf::PdfFont* font =
      it != fonts_->font_by_key.end() ? it->second : NewFont(face, key, fitted, false);
  if (!font->Use(gid, text, order_)) {
    // A full Type3 font: the next 256 glyphs go to a new one.
    font = NewFont(face, key, fitted, true);
    font->Use(gid, text, order_);
  }
  return font;
}

PdfDc::BodyGlyph& PdfDc::Lookup(const std::string& text) {
  const int bmp = SingleBmpChar(text);
  if (bmp >= 0) {
    if (bmp_glyphs_.empty()) bmp_glyphs_.resize(0x10000);
    if (BodyGlyph* known = bmp_glyphs_[static_cast<std::size_t>(bmp)]) return *known;
  }
  auto it = body_glyphs_.find(text);
  if (it != body_glyphs_.end()) return it->second;
  BodyGlyph g;
  const std::u32string chars = Decode(text);
  if (body_face_ && chars.size() == 1) {
    g.gid = body_face_->GlyphOf(chars[0]);
    if (g.gid != 0) {
      g.font = UseGlyph(*body_face_, g.gid, ToU16(chars[0]), true);
      // The glyph's own advance, not the cell's that Fit gave it (perhaps in another
      // run of the same face).
      std::lock_guard<std::mutex> lock(fonts_->mutex);
      g.advance =
          g.font->OwnAdvance(g.gid) * body_face_->pixel_size() / 1000.0 * body_scale_ / 100.0;
    }
  }
  BodyGlyph& added = body_glyphs_.emplace(text, g).first->second;
  // Entries of an unordered_map stay where they are when it grows.
  if (bmp >= 0) bmp_glyphs_[static_cast<std::size_t>(bmp)] = &added;
  return added;
}

void PdfDc::Decorate(const Selected& font, double x1, double x2, double baseline) {
  if (!font.request.underline && !font.request.strike_out) return;
  if (!font.face) return;
  const fonts::FaceMetrics& m = font.face->metrics();
  const double thickness = std::max(1.0, m.line_width);
  if (font.request.underline) {
    content_.FillRect(x1, baseline + m.underline_pos - thickness / 2, x2 - x1, thickness,
                      text_color_);
  }
  if (font.request.strike_out) {
    content_.FillRect(x1, baseline - m.strike_out_pos - thickness / 2, x2 - x1, thickness,
                      text_color_);
  }
}

void PdfDc::DrawGlyphRun(const std::vector<platform::CellGlyph>& glyphs) {
  if (!in_page_) return;
  const Selected& font = Current();
  // Lines of one font follow each other: compare fonts only after a SelectFont.
  if (!body_checked_ && (!body_valid_ || font.request != body_font_ || font.face != body_face_)) {
    body_font_ = font.request;
    body_face_ = font.face;
    body_valid_ = true;
    body_ascent_ = font.face ? font.face->metrics().ascent : 0;
    body_scale_ = font.hscale;
    body_style_ = Synthetic(font);
    body_glyphs_.clear();
    std::fill(bmp_glyphs_.begin(), bmp_glyphs_.end(), nullptr);
  }
  body_checked_ = true;
  // Filled by index and cut to the glyphs drawn: growing it one glyph at a time cost a
  // call per character.
  placed_.resize(glyphs.size());
  std::size_t placed = 0;
  std::vector<const platform::CellGlyph*> others;
  const platform::Mapping& m = mapping_;
  const double size = body_face_ ? body_face_->pixel_size() : 0;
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
    if (placed == 0) run_left = left;
    run_right = right;
    if (!g.fit_done) {
      // The glyph's width in this face becomes the width of its cell (the first time only:
      // after that its advance in the font stays as it is).
      // (The cell's width from its logical one: the same for every cell of that width,
      // wherever the page lays it.)
      const double cell_width = m.LengthToDeviceX(cell.cell.right - cell.cell.left);
      std::lock_guard<std::mutex> lock(fonts_->mutex);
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
    placed_[placed++] = {
        g.font,  g.gid,  (left + right) / 2 - g.advance / 2, top + body_ascent_, size,
        spacing, &g.code};
  }
  placed_.resize(placed);
  if (!placed_.empty()) {
    content_.Text(placed_.data(), placed_.data() + placed_.size(), text_color_, body_scale_,
                  body_style_);
    Decorate(font, run_left, run_right, placed_.front().y);
  }
  for (const platform::CellGlyph* cell : others) {
    DrawLaidOut(cell->text, ToDevice(cell->cell), platform::DT_CENTER | platform::DT_NOCLIP);
  }
}

double PdfDc::MeasureLines(const std::string& utf8, unsigned format,
                           std::vector<MeasuredLine>* lines) const {
  const Selected& font = Current();
  lines->clear();
  if (!font.face) return 0;
  const fonts::FaceMetrics& m = font.face->metrics();
  const bool single_line = format & platform::DT_SINGLELINE;
  const std::u32string chars = Decode(utf8);
  if (chars.empty()) return m.height;
  lines->emplace_back();
  for (char32_t c : chars) {
    if (c == U'\n' && !single_line) {
      lines->emplace_back();
      continue;
    }
    if (c == U'\r' || c == U'\n' || c == U'\t') c = U' ';
    MeasuredLine& line = lines->back();
    MeasuredChar mc;
    mc.c = c;
    mc.face = FaceFor(c, &mc.gid);
    // Pairs of one face move closer or apart as its kerning table says.
    if (!line.chars.empty() && line.chars.back().face == mc.face) {
      line.width += mc.face->Kerning(line.chars.back().gid, mc.gid);
    }
    mc.x = line.width;
    line.width += c >= 0x20 ? mc.face->Advance(mc.gid) : 0;
    line.chars.push_back(mc);
  }
  // Lines on whole pixels, one leading apart; every line as tall as the font.
  double height = -m.leading;
  for (MeasuredLine& line : *lines) {
    height = std::ceil(height + m.leading);
    line.y = height;
    height += m.height;
  }
  return height;
}

int PdfDc::DrawText(const std::string& utf8, platform::Rect* rect, unsigned format) {
  if (format & platform::DT_CALCRECT) {
    std::vector<MeasuredLine> lines;
    const double height = MeasureLines(utf8, format, &lines);
    double width = 0;
    for (const MeasuredLine& line : lines) width = std::max(width, line.width);
    const int w = RoundLength(mapping_.LengthToLogicalX(width));
    const int h = RoundLength(mapping_.LengthToLogicalY(height));
    // Clamped: text measured near the end of the int range must not overflow.
    *rect = platform::PictureRectAt(platform::Point{rect->left, rect->top}, platform::Size{w, h},
                                    mapping_.mode == platform::MapMode::kLoMetric);
    return h;
  }
  const double height = DrawLaidOut(utf8, ToDevice(*rect), format);
  return static_cast<int>(std::lround(mapping_.LengthToLogicalY(height)));
}

const PdfDc::LaidText& PdfDc::LayOut(const std::string& source, const Box& r, unsigned format) {
  const Selected& font = Current();
  for (const LaidText& known : laid_texts_) {
    if (known.format == format && known.box == r && known.text == source &&
        known.font == font.request) {
      return known;
    }
  }
  constexpr std::size_t kKept = 8;
  // Never moved: their glyphs point at their codes.
  laid_texts_.reserve(kKept);
  if (laid_texts_.size() < kKept) {
    laid_texts_.emplace_back();
    next_laid_ = laid_texts_.size() - 1;
  }
  LaidText& out = laid_texts_[next_laid_];
  next_laid_ = (next_laid_ + 1) % kKept;
  out = LaidText{source, font.request, r, format, 0, false, {}};

  std::vector<MeasuredLine> lines;
  const double height = MeasureLines(source, format, &lines);
  out.height = height;
  if (lines.empty()) return out;
  double width = 0;
  for (const MeasuredLine& line : lines) width = std::max(width, line.width);

  // The block aligned in the box, each line in the block.
  const bool single_line = format & platform::DT_SINGLELINE;
  double yoff = 0;
  if (single_line && (format & platform::DT_VCENTER)) {
    yoff = (r.height - height) / 2;
  } else if (single_line && (format & platform::DT_BOTTOM)) {
    yoff = r.height - height;
  }
  const auto align = [format](double room, double used) {
    if (format & platform::DT_CENTER) return (room - used) / 2;
    if (format & platform::DT_RIGHT) return room - used;
    return 0.0;
  };
  const Box bounds{r.x + align(r.width, width), r.y + yoff, width, height};
  out.clip = !(format & platform::DT_NOCLIP) &&
             !(bounds.x >= r.x && bounds.y >= r.y && bounds.right() <= r.right() &&
               bounds.bottom() <= r.bottom());

  const fonts::FaceMetrics& m = font.face->metrics();
  for (const MeasuredLine& line : lines) {
    const double left = r.x + align(r.width, line.width);
    const double top = r.y + yoff + line.y;
    LaidLine& laid = out.lines.emplace_back();
    laid.behind = Box{left, top, line.width, m.height};
    laid.baseline = top + m.ascent;
    laid.left = left;
    laid.right = left + line.width;
    for (const MeasuredChar& c : line.chars) {
      if (c.c == U' ' && c.face->GlyphOf(U' ') == 0) continue;
      pdf::PdfFont* pdf_font = UseGlyph(*c.face, c.gid, ToU16(c.c));
      laid.glyphs.push_back(
          {pdf_font, c.gid, left + c.x, laid.baseline, static_cast<double>(c.face->pixel_size())});
    }
    laid.codes.reserve(laid.glyphs.size());
    std::lock_guard<std::mutex> lock(fonts_->mutex);
    for (pdf::PlacedGlyph& g : laid.glyphs) {
      g.code = &laid.codes.emplace_back(pdf::CodeOf(*g.font, g.gid));
    }
  }
  return out;
}

double PdfDc::DrawLaidOut(const std::string& source, const Box& r, unsigned format) {
  if (!in_page_) {
    // Only the height: nothing is drawn, and no glyph is noted as used.
    std::vector<MeasuredLine> lines;
    return MeasureLines(source, format, &lines);
  }
  const Selected& font = Current();
  if (!font.face) return 0;
  const LaidText& laid = LayOut(source, r, format);
  if (laid.clip) content_.PushClip(r.x, r.y, r.width, r.height);
  const pdf::SyntheticStyle style = Synthetic(font);
  for (const LaidLine& line : laid.lines) {
    if (bk_mode_ == platform::BkMode::kOpaque) {
      content_.FillRect(line.behind.x, line.behind.y, line.behind.width, line.behind.height,
                        platform::Rgb(255, 255, 255));
    }
    content_.Text(line.glyphs.data(), line.glyphs.data() + line.glyphs.size(), text_color_,
                  font.hscale, style);
    Decorate(font, line.left, line.right, line.baseline);
  }
  if (laid.clip) content_.PopClip();
  return laid.height;
}

void PdfDc::BitBlt(platform::Point dest, const platform::Picture& picture) {
  // One pixel per logical unit, downwards on the page in either mapping mode.
  StretchBlt(platform::PictureRectAt(dest, picture.GetSize(),
                                     mapping_.mode == platform::MapMode::kLoMetric),
             picture);
}

void PdfDc::StretchBlt(const platform::Rect& dest, const platform::Picture& picture) {
  if (!in_page_) return;
  const Box box = ToDevice(dest);
  if (box.width <= 0 || box.height <= 0) return;
  // A drawing becomes pixels at 300 dpi, at most 4096 on a side; an image keeps its own.
  const double scale = std::min({0.25, 4096.0 / box.width, 4096.0 / box.height});
  platform::RgbPixels pixels =
      picture.ToRgb(platform::Size{std::max(1, static_cast<int>(std::lround(box.width * scale))),
                                   std::max(1, static_cast<int>(std::lround(box.height * scale)))});
  if (pixels.width <= 0 || pixels.height <= 0) return;
  // The document writes it with the page.
  finished_.pictures.push_back(
      {"/Type/XObject/Subtype/Image/Width " + std::to_string(pixels.width) + "/Height " +
           std::to_string(pixels.height) + "/ColorSpace/DeviceRGB/BitsPerComponent 8",
       std::move(pixels.rgb)});
  content_.Image("Im" + std::to_string(finished_.pictures.size()), box.x, box.y, box.width,
                 box.height);
}

void PdfDc::PlayMetafile(const platform::Picture& picture, const platform::Rect& dest) {
  StretchBlt(dest, picture);
}

}  // namespace folvet
