// The device context of print jobs: the painter's context with a glyph-run call tuned
// for PDF output. Every glyph sits on a whole device pixel (at printer resolution far
// below what the eye or a text extractor can tell) so that Qt's PDF writer repeats the
// same advances line after line and its compressed page streams stay small, and glyph
// indexes are looked up once per character and font instead of once per cell.
#pragma once

#include <QFont>
#include <QRawFont>
#include <string>
#include <unordered_map>

#include "platform/qt/painter_dc.h"

namespace folvet {

class PrintDc : public platform::PainterDc {
 public:
  explicit PrintDc(QPainter* painter) : PainterDc(painter), painter_(painter) {}
  void DrawGlyphRun(const std::vector<platform::CellGlyph>& glyphs) override;

 private:
  struct Glyph {
    quint32 index = 0;  // 0: the font lacks it
    double advance = 0;
  };
  const Glyph& Lookup(const std::string& text);

  QPainter* painter_;
  QFont font_;
  bool font_valid_ = false;
  QRawFont raw_;
  double ascent_ = 0;
  std::unordered_map<std::string, Glyph> glyphs_;
};

}  // namespace folvet
