#include "platform/recording_dc.h"

#include <algorithm>

#include "platform/codepage.h"

namespace platform {

std::vector<DcCall> RecordingDc::CallsOf(DcCall::Kind kind) const {
  std::vector<DcCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [kind](const DcCall& c) { return c.kind == kind; });
  return out;
}

DcCall& RecordingDc::Add(DcCall::Kind kind) {
  DcCall call;
  call.kind = kind;
  call.color = text_color_;
  call.font = font_;
  call.map_mode = mapping_.mode;
  call.bk_mode = bk_mode_;
  calls_.push_back(std::move(call));
  return calls_.back();
}

void RecordingDc::SetMapMode(MapMode mode) {
  mapping_.mode = mode;
  Add(DcCall::Kind::kSetMapMode);
}

void RecordingDc::SetViewportOrg(Point device_origin) {
  mapping_.viewport_org = device_origin;
  Add(DcCall::Kind::kSetViewportOrg).point = device_origin;
}

BkMode RecordingDc::SetBkMode(BkMode mode) {
  BkMode old = bk_mode_;
  bk_mode_ = mode;
  Add(DcCall::Kind::kSetBkMode);
  return old;
}

ColorRef RecordingDc::SetTextColor(ColorRef color) {
  ColorRef old = text_color_;
  text_color_ = color;
  Add(DcCall::Kind::kSetTextColor);
  return old;
}

Pen RecordingDc::SelectPen(const Pen& pen) {
  Pen old = pen_;
  pen_ = pen;
  Add(DcCall::Kind::kSelectPen).color = pen.color;
  return old;
}

LogFont RecordingDc::SelectFont(const LogFont& font) {
  LogFont old = font_;
  font_ = font;
  Add(DcCall::Kind::kSelectFont);
  return old;
}

TextMetrics RecordingDc::GetTextMetrics() const {
  TextMetrics tm;
  tm.height = char_height_;
  tm.ascent = char_height_ * 4 / 5;
  tm.descent = char_height_ - tm.ascent;
  tm.ave_char_width = char_width_;
  return tm;
}

Size RecordingDc::GetTextExtent(const std::string& utf8) const {
  int chars = 0;
  for (std::size_t i = 0; i < utf8.size(); i += Utf8CharLength(utf8, i)) ++chars;
  return Size{chars * char_width_, char_height_};
}

void RecordingDc::MoveTo(Point p) {
  position_ = p;
  Add(DcCall::Kind::kMoveTo).point = p;
}

void RecordingDc::LineTo(Point p) {
  DcCall& call = Add(DcCall::Kind::kLineTo);
  call.rect = Rect{position_.x, position_.y, p.x, p.y};
  call.point = p;
  call.color = pen_.color;
  position_ = p;
}

void RecordingDc::FillRect(const Rect& rect, ColorRef color) {
  DcCall& call = Add(DcCall::Kind::kFillRect);
  call.rect = rect;
  call.color = color;
}

int RecordingDc::DrawText(const std::string& utf8, Rect* rect, unsigned format) {
  // Lines break at "\n" unless the text is drawn as a single line.
  int lines = 1;
  int widest = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = (format & DT_SINGLELINE) ? std::string::npos : utf8.find('\n', start);
    std::string line = utf8.substr(start, end == std::string::npos ? end : end - start);
    widest = std::max(widest, GetTextExtent(line).cx);
    if (end == std::string::npos) break;
    start = end + 1;
    ++lines;
  }
  int height = lines * char_height_;
  if (format & DT_CALCRECT) {
    // Clamped: text measured near the end of the int range must not overflow.
    *rect = PictureRectAt(Point{rect->left, rect->top}, Size{widest, height},
                          mapping_.mode == MapMode::kLoMetric);
  }
  DcCall& call = Add(DcCall::Kind::kDrawText);
  call.rect = *rect;
  call.text = utf8;
  call.format = format;
  return height;
}

void RecordingDc::DrawGlyphRun(const std::vector<CellGlyph>& glyphs) {
  for (const CellGlyph& g : glyphs) {
    DcCall& call = Add(DcCall::Kind::kGlyph);
    call.rect = g.cell;
    call.text = g.text;
    call.format = DT_CENTER | DT_NOCLIP;
    call.run = runs_;
  }
  ++runs_;
}

void RecordingDc::BitBlt(Point dest, const Picture& picture) {
  Size size = picture.GetSize();
  DcCall& call = Add(DcCall::Kind::kBitBlt);
  call.point = dest;
  call.rect = PictureRectAt(dest, size, mapping_.mode == MapMode::kLoMetric);
  call.picture_size = size;
}

void RecordingDc::StretchBlt(const Rect& dest, const Picture& picture) {
  DcCall& call = Add(DcCall::Kind::kStretchBlt);
  call.rect = dest;
  call.picture_size = picture.GetSize();
}

void RecordingDc::PlayMetafile(const Picture& picture, const Rect& dest) {
  DcCall& call = Add(DcCall::Kind::kPlayMetafile);
  call.rect = dest;
  call.picture_size = picture.GetSize();
}

}  // namespace platform
