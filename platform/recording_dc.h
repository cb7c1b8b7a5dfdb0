// A device context that draws nothing and records every call with its exact logical
// coordinates, so tests can check geometry without a display. Text is measured with
// a fixed cell per character that tests configure.
#pragma once

#include <string>
#include <vector>

#include "platform/dc.h"

namespace platform {

struct DcCall {
  enum class Kind {
    kSetMapMode,
    kSetViewportOrg,
    kSetBkMode,
    kSetTextColor,
    kSelectPen,
    kSelectFont,
    kMoveTo,
    kLineTo,
    kFillRect,
    kDrawText,      // also with DT_CALCRECT; rect is then the measured rectangle
    kGlyph,         // one character of a glyph run, rect = its cell
    kBitBlt,        // rect = destination at the picture's size
    kStretchBlt,    // rect = destination
    kPlayMetafile,  // rect = destination
  };
  Kind kind = Kind::kFillRect;
  Rect rect;
  Point point;
  std::string text;
  unsigned format = 0;
  ColorRef color = 0;  // fill colour, text colour at the time of drawing, or pen colour
  LogFont font;        // the font selected when text was drawn, or the font selected
  Size picture_size;
  int run = -1;  // which DrawGlyphRun call a kGlyph belongs to (0, 1, ...)
  MapMode map_mode = MapMode::kText;
  BkMode bk_mode = BkMode::kOpaque;
};

class RecordingDc : public DeviceContext {
 public:
  RecordingDc() = default;

  const std::vector<DcCall>& calls() const { return calls_; }
  std::vector<DcCall> CallsOf(DcCall::Kind kind) const;
  void ClearCalls() { calls_.clear(); }

  // What GetClipBox answers (logical units, as given).
  void set_clip_box(const Rect& box) { clip_box_ = box; }
  // Device resolution used for MM_LOMETRIC conversions.
  void set_dpi(double dpi_x, double dpi_y) {
    mapping_.dpi_x = dpi_x;
    mapping_.dpi_y = dpi_y;
  }
  // Text extents: every character (UTF-8 code point) is `width` logical units wide
  // and every line `height` high.
  void set_char_size(int width, int height) {
    char_width_ = width;
    char_height_ = height;
  }
  ColorRef text_color() const { return text_color_; }
  BkMode bk_mode() const { return bk_mode_; }
  const LogFont& font() const { return font_; }

  using DeviceContext::DPtoLP;
  using DeviceContext::LPtoDP;
  void SetMapMode(MapMode mode) override;
  MapMode GetMapMode() const override { return mapping_.mode; }
  void SetViewportOrg(Point device_origin) override;
  Point GetViewportOrg() const override { return mapping_.viewport_org; }
  Point LPtoDP(Point p) const override { return mapping_.LPtoDP(p); }
  Point DPtoLP(Point p) const override { return mapping_.DPtoLP(p); }
  Rect GetClipBox() const override { return clip_box_; }
  BkMode SetBkMode(BkMode mode) override;
  ColorRef SetTextColor(ColorRef color) override;
  Pen SelectPen(const Pen& pen) override;
  LogFont SelectFont(const LogFont& font) override;
  TextMetrics GetTextMetrics() const override;
  Size GetTextExtent(const std::string& utf8) const override;
  void MoveTo(Point p) override;
  void LineTo(Point p) override;
  void FillRect(const Rect& rect, ColorRef color) override;
  int DrawText(const std::string& utf8, Rect* rect, unsigned format) override;
  void DrawGlyphRun(const std::vector<CellGlyph>& glyphs) override;
  void BitBlt(Point dest, const Picture& picture) override;
  void StretchBlt(const Rect& dest, const Picture& picture) override;
  void PlayMetafile(const Picture& picture, const Rect& dest) override;

 private:
  DcCall& Add(DcCall::Kind kind);

  std::vector<DcCall> calls_;
  Mapping mapping_;
  Rect clip_box_{-1000000, -1000000, 1000000, 1000000};
  int char_width_ = 10;
  int char_height_ = 20;
  BkMode bk_mode_ = BkMode::kOpaque;
  ColorRef text_color_ = Rgb(0, 0, 0);
  Pen pen_;
  LogFont font_;
  Point position_;
  int runs_ = 0;
};

}  // namespace platform
