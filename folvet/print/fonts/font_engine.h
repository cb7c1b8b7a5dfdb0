// The PDF writer's own fonts, on fontconfig and FreeType: which installed face a
// FontRequest draws with (and what bold or slant the face lacks and must be made up),
// which face draws a character the face lacks, and a face opened at a size with the
// measurements, glyphs and advances the painter's text layout gives on a 1200-dpi
// device, its tables read in place from the mapped file, and its outlines.
//
// Threads: MatchFace and FallbackFace may be called from any thread (fontconfig is set up
// once, on first use, and asked under a lock; answers are kept). A SizedFace belongs to
// one thread at a time (a FreeType face is not thread-safe): each layout lane opens its
// own. Font files stay mapped for the life of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "folvet/print/pdf/pdf_font.h"
#include "folvet/print/pdf/truetype.h"
#include "platform/font_request.h"

namespace folvet::fonts {

// One face of an installed font file.
struct FaceId {
  std::string file;
  int index = 0;  // the face in a collection
  bool operator==(const FaceId& o) const { return file == o.file && index == o.index; }
  bool operator!=(const FaceId& o) const { return !(*this == o); }
  // A text that names the face and nothing else.
  std::string Key() const { return file + '\n' + std::to_string(index); }
};

// The face a request draws with and what it lacks of the request's style.
struct FaceMatch {
  FaceId face;
  std::string family;     // the matched face's family name
  bool embolden = false;  // bold asked for, the family has no bold face
  bool slant = false;     // italic asked for, the family has no italic or oblique face
};

// nullopt when no font is installed at all.
std::optional<FaceMatch> MatchFace(const platform::FontRequest& request);

// The face that draws `code_point` for `request` when its own face lacks it: the first
// of fontconfig's list for the request that has the character; nullopt when none has.
std::optional<FaceId> FallbackFace(const platform::FontRequest& request, char32_t code_point);

// Measurements in device pixels (the pixel size is the em), as the painter's font
// metrics give them: height = ascent + descent.
struct FaceMetrics {
  double ascent = 0, descent = 0, leading = 0, height = 0;
  double average_char_width = 0;
  double underline_pos = 0;  // below the baseline, to the rule's centre
  double line_width = 0;
  double strike_out_pos = 0;  // above the baseline
};

class SizedFace {
 public:
  // The face at `pixel_size`, widths stretched to `stretch` percent (0: 100); null when
  // the file cannot be read as a font.
  static std::unique_ptr<SizedFace> Open(const FaceId& face, int pixel_size, int stretch = 0);
  ~SizedFace();
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  const FaceId& id() const { return id_; }
  int pixel_size() const { return pixel_size_; }
  int stretch() const { return stretch_; }
  const FaceMetrics& metrics() const { return metrics_; }
  // The glyph of a character; 0 when the face lacks it.
  std::uint32_t GlyphOf(char32_t code_point) const;
  // A glyph's advance in device pixels, as text layout places the glyph after it.
  double Advance(std::uint32_t gid) const;
  // How much closer (below 0) or further apart the layout sets glyph `right` after glyph
  // `left`, in device pixels, from the face's kerning table; 0 for a face without one.
  double Kerning(std::uint32_t left, std::uint32_t right) const;
  // The face's tables where they lie in the mapped file (empty for a face that has none,
  // such as a Type 1 font); valid for the life of the process.
  pdf::FontTables Tables() const;
  std::string PostScriptName() const;
  // A glyph's outline in thousandths of the em, y upwards, as content operators.
  pdf::Type3Glyph Outline(std::uint32_t gid) const;
  // The outlines of `face` for a Type3 font, from a face of their own that any thread
  // may ask (under a lock) for as long as the function lives.
  static pdf::Type3Font::Describe Outlines(const FaceId& face);

 private:
  struct Impl;
  explicit SizedFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  FaceId id_;
  int pixel_size_ = 0;
  int stretch_ = 100;
  FaceMetrics metrics_;
};

}  // namespace folvet::fonts
