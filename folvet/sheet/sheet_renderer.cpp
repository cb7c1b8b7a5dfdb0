#include "folvet/sheet/sheet_renderer.h"

#include <string>
#include <vector>

#include "folvet/outputset/page_layout.h"
#include "folvet/sheet/header_footer.h"

namespace folvet {
namespace {

bool Meets(const platform::Rect& a, const platform::Rect& clip) {
  return !platform::Rect::Intersect(a.Normalized(), clip).IsEmpty();
}

// One band's three fields and, when any of them has text, its rule.
void DrawBand(platform::DeviceContext& dc, const CDeviceSet& set, const Band& band, int first_field,
              const FileStatus& file, int page, int pages, const platform::Rect& clip) {
  const platform::Rect rect{band.left, band.top, band.right, band.bottom};
  if (!band.HasHeight() || !Meets(rect, clip)) return;
  static constexpr unsigned kFormats[3] = {kBandLeftFormat, kBandCenterFormat, kBandRightFormat};
  bool any_text = false;
  for (int i = 0; i < 3; ++i) {
    const std::string text = GetHeaderFooterText(set, first_field + i, file, page, pages);
    if (text.empty()) continue;
    any_text = true;
    platform::Rect r = rect;
    dc.DrawText(text, &r, kFormats[i]);
  }
  if (any_text) {
    dc.MoveTo({band.left, band.rule_y});
    dc.LineTo({band.right, band.rule_y});
  }
}

}  // namespace

SheetGeometry DrawingGeometry(const SheetGeometry& view_geometry, const CDeviceSet& set) {
  SheetGeometry g = view_geometry;
  const PageLayout now = EffectiveLayout(set);
  g.layout.Col = now.Col;
  g.layout.Row = now.Row;
  g.layout.SpaceAbove = now.SpaceAbove;
  g.layout.SpaceBelow = now.SpaceBelow;
  g.layout.SpaceLeft = now.SpaceLeft;
  g.layout.SpaceRight = now.SpaceRight;
  g.layout.SpaceDan = now.SpaceDan;
  return g;
}

platform::LogFont SheetFont(const CDeviceSet& set) {
  platform::LogFont font = set.Font;
  font.lfHeight = platform::PointsToLoMetric(font.lfHeight);
  return font;
}

void RenderSheet(platform::DeviceContext& dc, const CDeviceSet& set,
                 const SheetGeometry& view_geometry, const SheetSource& source, int page,
                 const platform::CodePage& code_page) {
  const SheetGeometry g = DrawingGeometry(view_geometry, set);
  const platform::BkMode old_mode = dc.SetBkMode(platform::BkMode::kTransparent);
  const platform::LogFont old_font = dc.SelectFont(SheetFont(set));
  const platform::Rect clip = dc.GetClipBox().Normalized();

  static const DisplayLines kNoLines;
  static const FileStatus kNoFile;
  const DisplayLines& lines = source.lines ? *source.lines : kNoLines;
  const FileStatus& file = source.file ? *source.file : kNoFile;
  const std::size_t first_line = source.first_line;
  const std::size_t end_line = first_line + lines.size();
  const int pages = g.SheetCount(source.document_lines ? source.document_lines : lines.size());

  DrawBand(dc, set, g.HeaderBand(), 0, file, page, pages, clip);
  DrawBand(dc, set, g.FooterBand(), 3, file, page, pages, clip);

  const int lps = g.LPS();
  if (lps > 0 && page >= 0) {
    const std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(lps);
    std::vector<platform::CellGlyph> glyphs;
    // What the code page says of a character of one byte below 0x80 depends on that byte
    // alone: asked once per byte value and sheet, not for every character of every line.
    struct SingleByte {
      bool known = false;
      bool alone = false;  // a character of its own: one byte, and no lead byte
      int width = 0;
      std::string utf8;
    };
    SingleByte single[0x80];
    for (std::size_t i = 0; i < static_cast<std::size_t>(lps) && first + i < end_line; ++i) {
      if (first + i < first_line) continue;
      const LinePlacement p = g.Place(first + i);
      const platform::Rect band{p.x0, p.y, p.x0 + g.CPL() * g.cw, p.y - g.lh};
      if (!Meets(band, clip)) continue;
      const std::string_view line = lines[first + i - first_line];
      // The run's entries are used again line after line: no glyph is built afresh.
      std::size_t count = 0;
      int cell = 0;  // cells before position j (one per byte in Shift-JIS)
      for (std::size_t j = 0; j < line.size();) {
        const unsigned char byte = static_cast<unsigned char>(line[j]);
        if (byte < 0x80) {
          SingleByte& known = single[byte];
          if (!known.known) {
            known = {true, code_page.CharLength(line, j) == 1 && !code_page.IsLeadByte(byte),
                     code_page.CellWidth(line, j), code_page.CharToUtf8(line, j)};
          }
          if (known.alone) {
            // A blank draws nothing; leaving it out keeps long runs of spaces cheap.
            if (byte != ' ') {
              const int left = p.x0 + cell * g.cw;
              if (count == glyphs.size()) glyphs.emplace_back();
              platform::CellGlyph& glyph = glyphs[count++];
              glyph.text = known.utf8;
              glyph.cell = {left, p.y, left + known.width * g.cw, p.y - g.lh};
            }
            cell += known.width;
            ++j;
            continue;
          }
        }
        const std::size_t len = code_page.CharLength(line, j);
        const int width = code_page.CellWidth(line, j);
        // A lead byte that ends the line is drawn alone in the two cells it would have had.
        // (A broken UTF-8 sequence inside a line keeps its one cell.)
        const bool lone_lead = len == 1 && j + 1 == line.size() && code_page.IsLeadByte(byte);
        const int cells = lone_lead ? 2 : width;
        if (!(len == 1 && line[j] == ' ')) {
          const int left = p.x0 + cell * g.cw;
          if (count == glyphs.size()) glyphs.emplace_back();
          platform::CellGlyph& glyph = glyphs[count++];
          glyph.text = code_page.CharToUtf8(line, j);
          glyph.cell = {left, p.y, left + cells * g.cw, p.y - g.lh};
        }
        cell += width;
        j += len;
      }
      glyphs.resize(count);
      if (count != 0) dc.DrawGlyphRun(glyphs);
    }
  }

  dc.SelectFont(old_font);
  dc.SetBkMode(old_mode);
}

}  // namespace folvet
