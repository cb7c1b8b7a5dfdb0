// The content stream of one PDF page, drawn in device units of 1/1200 inch with y
// downwards (one transformation at the start maps them to points). It remembers the
// colours, font and character spacing it last set so that a page of thousands of
// glyphs does not repeat them. The page names its fonts itself, /F1, /F2... in the order
// it first shows them, so that its content does not depend on other pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "folvet/print/pdf/pdf_font.h"

namespace folvet::pdf {

// What a page writes for a glyph of a font: its code as it stands inside a string
// operand (escaped) and its advance in thousandths of the font size as readers of the
// file take it. Worked out once per glyph by whoever places the same glyph again and
// again, so that writing a page asks the font nothing.
struct GlyphCode {
  char bytes[4] = {};  // a two-byte code escapes to four bytes at most
  std::uint8_t size = 0;
  double advance = 0;
};
// The code of glyph `gid`, Used in `font`, with its advance as the font has it now (a
// fitted glyph's after Fit).
GlyphCode CodeOf(const PdfFont& font, std::uint32_t gid);

// A glyph placed on the page: its font and size (device units), where its origin (left
// end of the baseline) lies, and the character spacing to show it with. A glyph centred
// in a cell asks for the cell's width less its advance: text extractors then see the
// cells side by side, without gaps that would read as spaces. `code`, when given, is
// CodeOf(*font, gid) made earlier; without it the font is asked.
struct PlacedGlyph {
  PdfFont* font = nullptr;
  std::uint32_t gid = 0;
  double x = 0, y = 0;
  double size = 0;
  double spacing = 0;
  const GlyphCode* code = nullptr;
};

// Colours as the device context keeps them: red in the lowest byte, blue above green.
using Rgb24 = std::uint32_t;

// Emphasis a face does not have drawn by hand, as the screen's font engine does it:
// bold by stroking the outlines as well as filling them, italic by slanting them.
struct SyntheticStyle {
  double stroke = 0;  // outline width in device units; 0: no synthetic bold
  double slant = 0;   // horizontal shift per unit of height; 0: upright
};

class PageContent {
 public:
  // Starts a page whose device origin lies `origin_x`, `origin_y` points from the page's
  // bottom-left corner (x right, y up), with `points_per_unit` points per device unit.
  void Begin(double points_per_unit, double origin_x, double origin_y);
  // The page's finished content; the object is ready for the next page.
  std::string Finish();
  // The fonts the page shows: fonts()[i] is its /F<i+1>. Valid until the next Begin.
  const std::vector<PdfFont*>& fonts() const { return fonts_; }

  void FillRect(double x, double y, double width, double height, Rgb24 color);
  // A line of `width` device units (0: the thinnest the output device can draw).
  void Line(double x1, double y1, double x2, double y2, double width, Rgb24 color);
  // Glyphs in the fill colour `color`, one text object per baseline, horizontally
  // scaled by `h_scale` percent. Where a glyph does not stand where the one before left
  // the pen, a number in the TJ array moves it.
  void Text(const PlacedGlyph* begin, const PlacedGlyph* end, Rgb24 color, double h_scale = 100,
            const SyntheticStyle& style = {});
  // Clips what follows until PopClip to a rectangle.
  void PushClip(double x, double y, double width, double height);
  void PopClip();
  // Draws image XObject `name` into a rectangle.
  void Image(const std::string& name, double x, double y, double width, double height);

 private:
  void SetFill(Rgb24 color);
  void SetStroke(Rgb24 color);
  void Line(const PlacedGlyph* begin, const PlacedGlyph* end, double h_scale, double slant);
  void SetLineWidth(double width);
  void Invalidate();
  // n of /Fn for `font` on this page.
  int FontNumber(PdfFont* font);

  std::string data_;
  std::vector<PdfFont*> fonts_;
  std::size_t last_size_ = 0;  // of the page before, to reserve as much for the next
  bool fill_set_ = false, stroke_set_ = false;
  Rgb24 fill_ = 0, stroke_ = 0;
  double line_width_ = -1;
  PdfFont* font_ = nullptr;
  double size_ = 0;
  double char_spacing_ = 0;
  double h_scale_ = 100;
  int render_mode_ = 0;  // 0 fill, 2 fill and stroke
  // The last glyph size and spacing asked for and how they round: most glyphs of a page
  // repeat them.
  double size_asked_ = -1, size_asked_rounded_ = -1;
  double spacing_asked_ = 0, spacing_asked_rounded_ = 0;
};

}  // namespace folvet::pdf
