// The device context over a QPainter: one implementation for a widget, a QImage and
// a QPrinter. MM_LOMETRIC is measured at the paint device's logical resolution (a
// widget's logical DPI, a printer's resolution). The painter stays the caller's; its
// state is put back when the context goes away.
#pragma once

#include <QFont>
#include <QRectF>

#include "platform/dc.h"

class QPainter;

namespace platform {

class PainterDc : public DeviceContext {
 public:
  // `painter` must be active on its device for the context's whole life.
  explicit PainterDc(QPainter* painter);
  ~PainterDc() override;
  PainterDc(const PainterDc&) = delete;
  PainterDc& operator=(const PainterDc&) = delete;

  const Mapping& mapping() const { return mapping_; }
  // The QFont the selected LogFont becomes on this device (valid until the next
  // SelectFont).
  const QFont& CurrentFont() const;

  using DeviceContext::DPtoLP;
  using DeviceContext::LPtoDP;
  void SetMapMode(MapMode mode) override { mapping_.mode = mode; }
  MapMode GetMapMode() const override { return mapping_.mode; }
  void SetViewportOrg(Point device_origin) override { mapping_.viewport_org = device_origin; }
  Point GetViewportOrg() const override { return mapping_.viewport_org; }
  Point LPtoDP(Point p) const override { return mapping_.LPtoDP(p); }
  Point DPtoLP(Point p) const override { return mapping_.DPtoLP(p); }
  Rect GetClipBox() const override;
  BkMode SetBkMode(BkMode mode) override;
  ColorRef SetTextColor(ColorRef color) override;
  Pen SelectPen(const Pen& pen) override;
  LogFont SelectFont(const LogFont& font) override;
  TextMetrics GetTextMetrics() const override;
  Size GetTextExtent(const std::string& utf8) const override;
  void MoveTo(Point p) override { position_ = p; }
  void LineTo(Point p) override;
  void FillRect(const Rect& rect, ColorRef color) override;
  int DrawText(const std::string& utf8, Rect* rect, unsigned format) override;
  void DrawGlyphRun(const std::vector<CellGlyph>& glyphs) override;
  void BitBlt(Point dest, const Picture& picture) override;
  void StretchBlt(const Rect& dest, const Picture& picture) override;
  void PlayMetafile(const Picture& picture, const Rect& dest) override;

 private:
  QRectF ToDevice(const Rect& r) const;  // normalised
  void PrepareText();

  QPainter* painter_;
  Mapping mapping_;
  BkMode bk_mode_ = BkMode::kOpaque;
  ColorRef text_color_ = Rgb(0, 0, 0);
  Pen pen_;
  LogFont font_;
  mutable QFont qfont_;
  mutable bool qfont_valid_ = false;
  Point position_;
};

}  // namespace platform
