// TrueType fonts from their raw tables: the few measurements a PDF font needs, and a
// subset that keeps glyph ids as they are and empties every glyph not used, so a few
// hundred characters of a large Japanese font travel as a few kilobytes. The tables are
// read where they lie (a font file mapped into memory): nothing copies a whole font.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folvet::pdf {

// A table of the font by its four-letter tag ("glyf"); empty when the font has none. The
// bytes stay valid and unchanged for as long as the function (and what it holds) lives.
using FontTables = std::function<std::string_view(const char* tag)>;

// The table directory of one face of a font file held in memory: a single font (TrueType
// or OpenType) or face `index` of a collection (.ttc). Tables are views into the file's
// bytes, which the caller keeps alive and unchanged. Any thread.
class SfntFace {
 public:
  // nullopt when `file` is not a font file, has no face `index`, or a table of the face
  // lies outside the file.
  static std::optional<SfntFace> Parse(std::string_view file, int index);
  // The table by its four-letter tag; empty when the face has none.
  std::string_view Table(const char* tag) const;

 private:
  std::vector<std::pair<std::uint32_t, std::string_view>> tables_;  // by tag
};

// What a PDF font descriptor and width array are made of, in font units.
struct TrueTypeMetrics {
  int units_per_em = 1000;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int ascent = 0, descent = 0;  // descent below zero
  int num_glyphs = 0;
  bool fixed_pitch = false;
  std::string hmtx;  // raw, for AdvanceOf
  int num_h_metrics = 0;

  // The advance width of glyph `gid` in font units.
  int AdvanceOf(std::uint32_t gid) const;
};

// nullopt when a table a TrueType outline font must have (head, hhea, hmtx, maxp, loca,
// glyf) is missing or too short, or when loca gives no glyph an outline: the font has
// other outlines (CFF), none at all, or is damaged. Of glyf only the length is taken.
std::optional<TrueTypeMetrics> ReadTrueTypeMetrics(const FontTables& tables);

// A font file holding head, hhea, hmtx, maxp, cvt, fpgm, prep, loca and glyf in which
// only `glyphs`, glyph 0 and the components of composite glyphs among them keep their
// outlines; glyph ids stay the same. Table checksums and the font checksum are set.
// nullopt when the font is not a TrueType outline font or its loca/glyf are damaged.
std::optional<std::string> SubsetTrueType(const FontTables& tables,
                                          const std::set<std::uint32_t>& glyphs);

}  // namespace folvet::pdf
