#include "folvet/print/pdf/page_content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace folvet::pdf {
namespace {

std::string Color(Rgb24 c) {
  return Num((c & 0xFF) / 255.0) + " " + Num(((c >> 8) & 0xFF) / 255.0) + " " +
         Num(((c >> 16) & 0xFF) / 255.0);
}

// A whole number as Num writes it, without its detour through thousandths: the moves
// and font numbers of the text lines, thousands of them a page.
void AppendWhole(std::string& out, long long value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// std::llround for the moves between glyphs (a few thousand at most), without a call.
long long RoundMove(double move) {
  if (!(move > -1.0e15 && move < 1.0e15)) return std::llround(move);
  long long whole = static_cast<long long>(move);  // toward zero
  const double rest = move - static_cast<double>(whole);
  if (rest >= 0.5) {
    ++whole;
  } else if (rest <= -0.5) {
    --whole;
  }
  return whole;
}

}  // namespace

GlyphCode CodeOf(const PdfFont& font, std::uint32_t gid) {
  std::string bytes;
  font.AppendCode(bytes, gid);
  GlyphCode code;
  for (char c : bytes) {
    const bool escape = c == '(' || c == ')' || c == '\\' || c == '\r';
    if (code.size + (escape ? 2u : 1u) > sizeof code.bytes) break;  // codes are two bytes
    if (escape) code.bytes[code.size++] = '\\';
    code.bytes[code.size++] = c == '\r' ? 'r' : c;
  }
  code.advance = font.Advance(gid);
  return code;
}

void PageContent::Invalidate() {
  fill_set_ = stroke_set_ = false;
  line_width_ = -1;
  font_ = nullptr;
  size_ = 0;
  char_spacing_ = 0;
  h_scale_ = 100;
  render_mode_ = 0;
}

void PageContent::Begin(double points_per_unit, double origin_x, double origin_y) {
  data_.clear();
  fonts_.clear();
  data_.reserve(last_size_ + last_size_ / 8);
  Invalidate();
  // Square line ends, as the screen's pens draw them.
  data_ += "q " + Num(points_per_unit) + " 0 0 " + Num(-points_per_unit) + " " + Num(origin_x) +
           " " + Num(origin_y) + " cm 2 J\n";
}

std::string PageContent::Finish() {
  data_ += "Q\n";
  last_size_ = data_.size();
  std::string out = std::move(data_);
  data_.clear();
  return out;
}

int PageContent::FontNumber(PdfFont* font) {
  const auto it = std::find(fonts_.begin(), fonts_.end(), font);
  if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin()) + 1;
  fonts_.push_back(font);
  return static_cast<int>(fonts_.size());
}

void PageContent::SetFill(Rgb24 color) {
  if (fill_set_ && fill_ == color) return;
  data_ += Color(color) + " rg\n";
  fill_ = color;
  fill_set_ = true;
}

void PageContent::SetStroke(Rgb24 color) {
  if (stroke_set_ && stroke_ == color) return;
  data_ += Color(color) + " RG\n";
  stroke_ = color;
  stroke_set_ = true;
}

void PageContent::FillRect(double x, double y, double width, double height, Rgb24 color) {
  SetFill(color);
  data_ += Num(x) + " " + Num(y) + " " + Num(width) + " " + Num(height) + " re f\n";
}

void PageContent::SetLineWidth(double width) {
  if (width == line_width_) return;
  data_ += Num(width) + " w\n";
  line_width_ = width;
}

void PageContent::Line(double x1, double y1, double x2, double y2, double width, Rgb24 color) {
  SetStroke(color);
  SetLineWidth(width);
  data_ += Num(x1) + " " + Num(y1) + " m " + Num(x2) + " " + Num(y2) + " l S\n";
}

void PageContent::PushClip(double x, double y, double width, double height) {
  data_ += "q " + Num(x) + " " + Num(y) + " " + Num(width) + " " + Num(height) + " re W n\n";
}

void PageContent::PopClip() {
  data_ += "Q\n";
  // What was set inside the clip is gone with it.
  Invalidate();
}

void PageContent::Image(const std::string& name, double x, double y, double width, double height) {
  // The image space runs upwards: flip it back within the downward device units.
  data_ += "q " + Num(width) + " 0 0 " + Num(-height) + " " + Num(x) + " " + Num(y + height) +
           " cm /" + name + " Do Q\n";
}

void PageContent::Text(const PlacedGlyph* begin, const PlacedGlyph* end, Rgb24 color,
                       double h_scale, const SyntheticStyle& style) {
  if (begin == end) return;
  SetFill(color);
  // The text rendering mode is graphics state: it outlives the text object.
  const int mode = style.stroke > 0 ? 2 : 0;
  if (mode == 2) {
    SetStroke(color);
    SetLineWidth(style.stroke);
  }
  if (mode != render_mode_) {
    data_ += std::to_string(mode) + " Tr\n";
    render_mode_ = mode;
  }
  const PlacedGlyph* start = begin;
  for (const PlacedGlyph* g = begin + 1; g <= end; ++g) {
    if (g == end || g->y != start->y) {
      Line(start, g, h_scale, style.slant);
      start = g;
    }
  }
}

void PageContent::Line(const PlacedGlyph* begin, const PlacedGlyph* end, double h_scale,
                       double slant) {
  const double th = h_scale / 100.0;
  data_ += "BT\n";
  if (h_scale != h_scale_) {
    AppendNum(data_, h_scale);
    data_ += " Tz\n";
    h_scale_ = h_scale;
  }
  const double x0 = Rounded(begin->x), y0 = Rounded(begin->y);
  // Text space runs upwards, device units downwards; a slant leans the glyphs right.
  data_ += "1 0 ";
  AppendNum(data_, slant);
  data_ += " -1 ";
  AppendNum(data_, x0);
  data_ += ' ';
  AppendNum(data_, y0);
  data_ += " Tm";
  // The glyphs' codes gather here and join the page a few hundred bytes at a time.
  char codes[512];
  std::size_t held = 0;
  const auto flush = [&] {
    data_.append(codes, held);
    held = 0;
  };
  bool in_array = false, in_string = false;
  const auto close = [&] {
    flush();
    if (in_string) data_ += ')';
    if (in_array) data_ += "]TJ";
    in_string = in_array = false;
  };
  double pen = x0;
  // Thousandths of the size per device unit, for the size it was worked out for: a
  // multiplication a glyph instead of a division.
  double thousandths_per_unit = 0, per_unit_size = -1;
  for (const PlacedGlyph* g = begin; g != end; ++g) {
    if (g->size != size_asked_) {
      size_asked_ = g->size;
      size_asked_rounded_ = Rounded(g->size);
    }
    if (g->font != font_ || size_asked_rounded_ != size_) {
      close();
      data_ += "\n/F";
      AppendWhole(data_, FontNumber(g->font));
      data_ += ' ';
      AppendNum(data_, g->size);
      data_ += " Tf";
      font_ = g->font;
      size_ = size_asked_rounded_;
    }
    if (g->spacing != spacing_asked_) {
      spacing_asked_ = g->spacing;
      spacing_asked_rounded_ = Rounded(g->spacing);
    }
    if (spacing_asked_rounded_ != char_spacing_) {
      close();
      data_ += '\n';
      AppendNum(data_, spacing_asked_rounded_);
      data_ += " Tc";
      char_spacing_ = spacing_asked_rounded_;
    }
    if (!in_array) {
      data_ += '[';
      in_array = true;
    }
    // Move by a number where the glyph does not stand where the last one left the pen
    // (less than half a thousandth of the size rounds to no move at all).
    if (size_ != per_unit_size) {
      per_unit_size = size_;
      thousandths_per_unit = 1000.0 / (size_ * th);
    }
    const double move = (pen - g->x) * thousandths_per_unit;
    const long long adjust = move > -0.5 && move < 0.5 ? 0 : RoundMove(move);
    if (adjust != 0 && g != begin) {
      flush();
      if (in_string) data_ += ')';
      in_string = false;
      AppendWhole(data_, adjust);
      pen -= static_cast<double>(adjust) * size_ * th / 1000.0;
    }
    if (!in_string) {
      if (held + 1 > sizeof codes) flush();
      codes[held++] = '(';
      in_string = true;
    }
    GlyphCode asked;
    const GlyphCode* code = g->code;
    if (!code) {
      asked = CodeOf(*g->font, g->gid);
      code = &asked;
    }
    if (held + sizeof code->bytes > sizeof codes) flush();
    std::memcpy(codes + held, code->bytes, sizeof code->bytes);
    held += code->size;
    pen += (code->advance * size_ / 1000.0 + char_spacing_) * th;
  }
  close();
  data_ += "\nET\n";
}

}  // namespace folvet::pdf
