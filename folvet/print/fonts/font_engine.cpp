/*
 * Finds installed faces for a font request through fontconfig, then opens them through FreeType
 * for text measurement and PDF output. MatchFace picks the main face and FallbackFace one that has
 * a given character; the FaceId from either goes to SizedFace::Open, which maps the file, sets the
 * size and takes the metrics. One mutex guards fontconfig and the lookup caches, another the
 * FreeType library, the mapped files and the opening and closing of faces. Lookups and mappings
 * are kept for the life of the process. Calls on an open face mostly take no lock, so threads must
 * not share one without their own.
 */
#include "folvet/print/fonts/font_engine.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace folvet::fonts {
namespace {

// ---- fontconfig ----

std::mutex& FcMutex() {
  static std::mutex mutex;
  return mutex;
}

// Called with FcMutex held.
void EnsureFontconfig() {
  // A plain flag is enough, since the caller's lock keeps two threads from initialising at once.
  static bool done = false;
  if (!done) {
    FcInit();
    done = true;
  }
}

constexpr int kNormalWeight = 400;
constexpr int kDemiBold = 600;

// A weight of 0 or less counts as 400. The cache keys use this value too, so requests for 0 and
// 400 share one entry.
int WeightOf(const platform::FontRequest& r) {
  return r.weight > 0 ? r.weight : kNormalWeight;
}

// A pattern for the request's family and style, with fontconfig's substitutions.
FcPattern* PatternFor(const platform::FontRequest& r) {
  // The caller owns the returned pattern and must destroy it; null means it could not be created.
  FcPattern* p = FcPatternCreate();
  if (!p) return nullptr;
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.family.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(WeightOf(r)));
  FcPatternAddInteger(p, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  // Matching and sorting expect both substitutions: first the configuration's rules, then defaults
  // for whatever is still unset.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return p;
}

std::optional<FaceId> FaceOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  int index = 0;
  // A pattern without an index leaves 0, the first face in the file.
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  // The low 16 bits number the face in a collection; the rest a variable font's named
  // instance.
  return FaceId{reinterpret_cast<const char*>(file), index & 0xFFFF};
}

// Whether the installed faces of `family` have a bold one and an italic or oblique one.
// Called with FcMutex held.
void FamilyStyles(const std::string& family, bool* has_bold, bool* has_italic) {
  // The results are only ever set to true, so the caller must pass them in as false.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr);
  if (pattern && objects &&
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < set->nfont; ++i) {
        // These values stand when a face gives no plain integer, so such a face counts as regular
        // and upright.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        // fontconfig has its own weight scale, so the value is converted before it is compared
        // with 600.
        if (FcWeightToOpenType(weight) >= kDemiBold) *has_bold = true;
        if (slant != FC_SLANT_ROMAN) *has_italic = true;
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
}

using StyleKey = std::tuple<std::string, int, bool>;
StyleKey KeyOf(const platform::FontRequest& r) {
  return {r.family, WeightOf(r), r.italic};
}

// fontconfig's list of faces for a request, each with its characters.
struct SortedFaces {
  FcFontSet* set = nullptr;  // never freed: kept for the life of the process
  // The character sets belong to the patterns in `set`, so these pointers are valid only as long
  // as it is not destroyed.
  std::vector<std::pair<FaceId, FcCharSet*>> faces;
};

// ---- FreeType ----

std::mutex& FtMutex() {
  static std::mutex mutex;
  return mutex;
}

// Called with FtMutex held.
FT_Library Library() {
  // Initialisation is tried once; if it fails, the null result stays and every Open returns null.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return library;
}

// A font file mapped read-only, for the life of the process.
struct MappedFile {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::optional<pdf::SfntFace> sfnt;  // of the face first asked for
  // Stays -1 until Open parses a face; Tables compares its own index with it to see whether sfnt
  // is the right one.
  int sfnt_index = -1;
};

// Called with FtMutex held.
MappedFile* Map(const std::string& path) {
  static std::map<std::string, std::unique_ptr<MappedFile>> files;
  auto it = files.find(path);
  if (it != files.end()) return it->second.get();
  std::unique_ptr<MappedFile> mapped;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      // The mapping stays valid after the descriptor is closed. Empty files are excluded above
      // because mmap refuses a length of 0.
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
      if (p != MAP_FAILED) {
        mapped = std::make_unique<MappedFile>();
        mapped->bytes = static_cast<const unsigned char*>(p);
        mapped->size = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  // A failure is stored as null as well, so a file that could not be mapped is not tried again.
  return files.emplace(path, std::move(mapped)).first->second.get();
}

// A value in font units at `pixels` per em as 26.6 fixed point, rounded.
double Scaled(double units, double pixels, int units_per_em) {
  // 1801 units at 12 pixels and 2048 units per em are 675.375 sixty-fourths, which round to 675
  // and give 10.546875.
  return std::floor(units * pixels / units_per_em * 64 + 0.5) / 64;
}

// The measurements the painter's font engine gives: ascent and descent from the
// Windows metrics of the OS/2 table (its typographic ones when the font says to use
// them), the line gap from hhea; FreeType's size metrics for a font without those tables.
FaceMetrics MeasureFace(FT_Face face, int pixel_size) {
  FaceMetrics m;
  const FT_Size_Metrics& sm = face->size->metrics;
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const int upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  if (hhea) {
    m.ascent = Scaled(hhea->Ascender, pixel_size, upem);
    // Descender is negative below the baseline, while the metrics hold descent as a positive
    // distance.
    m.descent = Scaled(-hhea->Descender, pixel_size, upem);
    m.leading = Scaled(hhea->Line_Gap, pixel_size, upem);
  } else {
    m.ascent = sm.ascender / 64.0;
    m.descent = -sm.descender / 64.0;
    m.leading = (sm.height - sm.ascender + sm.descender) / 64.0;
  }
  // FreeType marks a missing OS/2 table with version 0xFFFF, so both the pointer and the version
  // are tested.
  if (os2 && os2->version != 0xFFFF) {
    if (os2->fsSelection & 0x80) {  // USE_TYPO_METRICS
      m.ascent = Scaled(os2->sTypoAscender, pixel_size, upem);
      m.descent = Scaled(-os2->sTypoDescender, pixel_size, upem);
      m.leading = Scaled(os2->sTypoLineGap, pixel_size, upem);
    } else if (os2->usWinAscent + os2->usWinDescent != 0) {
      // usWinDescent already counts downwards as positive and is not negated. The leading taken
      // from hhea is kept in this case.
      m.ascent = Scaled(os2->usWinAscent, pixel_size, upem);
      m.descent = Scaled(os2->usWinDescent, pixel_size, upem);
    }
  }
  m.height = m.ascent + m.descent;
  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
    // Whole pixels per em across (the stretched width), rounded to 26.6.
    const std::int64_t units = static_cast<std::int64_t>(os2->xAvgCharWidth) * sm.x_ppem * 64;
    // Adding half the divisor rounds to nearest in integers: an average of 1139 units at 13 pixels
    // and 2048 units per em gives 463, or 7.234375 pixels.
    m.average_char_width = static_cast<double>((units * 2 + upem) / (2 * upem)) / 64;
  } else {
    m.average_char_width = sm.max_advance / 64.0;
  }
  // y_scale turns font units into 26.6 pixels. The position is negated so that it counts downwards
  // from the baseline.
  const FT_Long thickness = FT_MulFix(face->underline_thickness, sm.y_scale);
  const FT_Long position = -FT_MulFix(face->underline_position, sm.y_scale);
  // FreeType gives the middle of the underline; taking off half the thickness gives its upper
  // edge.
  m.underline_pos = static_cast<double>(position - thickness / 2) / 64;
  // A rule at least one pixel wide.
  m.line_width = std::max<double>(1, thickness / 64.0);
  m.strike_out_pos = m.ascent / 3;
  return m;
}

// Content operators of an outline in font units scaled by `scale`.
struct OutlineWriter {
  double scale;
  std::string path;
  // The current point in font units. FreeType hands conic_to only the control and end points, so
  // the start of the curve has to be remembered here.
  FT_Vector last{};
  std::string Point(const FT_Vector* p) const {
    return pdf::Num(static_cast<double>(p->x) * scale) + " " +
           pdf::Num(static_cast<double>(p->y) * scale);
  }
};

}  // namespace

std::optional<FaceMatch> MatchFace(const platform::FontRequest& request) {
  std::lock_guard<std::mutex> lock(FcMutex());
  static std::map<StyleKey, std::optional<FaceMatch>> known;
  const StyleKey key = KeyOf(request);
  auto it = known.find(key);
  // An empty result is cached too, so a request that found nothing is not searched again.
  if (it != known.end()) return it->second;
  EnsureFontconfig();
  std::optional<FaceMatch> out;
  if (FcPattern* pattern = PatternFor(request)) {
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
      if (std::optional<FaceId> face = FaceOf(font)) {
        FaceMatch match;
        match.face = *face;
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family) {
          match.family = reinterpret_cast<const char*>(family);
        }
        // FreeType's emboldening and a slant make up what the family lacks. (The match
        // itself reports the style asked for when fontconfig would make it up.)
        bool has_bold = false, has_italic = false;
        // The styles are looked up for the family that was found, which can differ from the one
        // requested.
        FamilyStyles(match.family, &has_bold, &has_italic);
        // A request for weight 700 is emboldened when the family's heaviest face is 400, but not
        // when it has one of 600 or more.
        match.embolden = WeightOf(request) >= kDemiBold && !has_bold;
        match.slant = request.italic && !has_italic;
        out = match;
      }
      FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
  }
  known.emplace(key, out);
  return out;
}

std::optional<FaceId> FallbackFace(const platform::FontRequest& request, char32_t code_point) {
  std::lock_guard<std::mutex> lock(FcMutex());
  // The key leaves out the character: the costly sort runs once for a family, weight and slant,
  // and later characters only walk the stored list.
  static std::map<StyleKey, SortedFaces> known;
  const StyleKey key = KeyOf(request);
  auto it = known.find(key);
  if (it == known.end()) {
    EnsureFontconfig();
    SortedFaces sorted;
    if (FcPattern* pattern = PatternFor(request)) {
      FcResult result = FcResultNoMatch;
      // FcTrue trims the list, dropping faces that add no characters to those before them.
      sorted.set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
      FcPatternDestroy(pattern);
    }
    if (sorted.set) {
      for (int i = 0; i < sorted.set->nfont; ++i) {
        FcCharSet* chars = nullptr;
        std::optional<FaceId> face = FaceOf(sorted.set->fonts[i]);
        if (face &&
            FcPatternGetCharSet(sorted.set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch) {
          sorted.faces.emplace_back(*face, chars);
        }
      }
    }
    it = known.emplace(key, std::move(sorted)).first;
  }
  // The list runs from the closest match outwards, so the first face that has the character is the
  // best one.
  for (const auto& [face, chars] : it->second.faces) {
    if (FcCharSetHasChar(chars, code_point)) return face;
  }
  return std::nullopt;
}

struct SizedFace::Impl {
  FT_Face face = nullptr;
  // Owned by the cache in Map, not by this face.
  MappedFile* file = nullptr;
  ~Impl() {
    if (face) {
      // Closing a face changes the library's own list of faces, so it needs the same lock as
      // opening one.
      std::lock_guard<std::mutex> lock(FtMutex());
      FT_Done_Face(face);
    }
  }
};

SizedFace::SizedFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
SizedFace::~SizedFace() = default;

std::unique_ptr<SizedFace> SizedFace::Open(const FaceId& id, int pixel_size, int stretch) {
  // Declared outside the locked block so that on an early return the lock is released before ~Impl
  // runs; ~Impl takes FtMutex itself and would deadlock otherwise.
  auto impl = std::make_unique<Impl>();
  {
    std::lock_guard<std::mutex> lock(FtMutex());
    FT_Library library = Library();
    impl->file = Map(id.file);
    if (!library || !impl->file) return nullptr;
    // FreeType reads from these bytes for as long as the face is open, which is why mappings are
    // never removed.
    if (FT_New_Memory_Face(library, impl->file->bytes, static_cast<FT_Long>(impl->file->size),
                           id.index, &impl->face) != 0) {
      // Keeps ~Impl from closing a face that was never opened.
      impl->face = nullptr;
      return nullptr;
    }
    // Only the first face opened from a file is parsed here; Tables parses others of the same
    // collection on demand.
    if (impl->file->sfnt_index < 0) {
      impl->file->sfnt = pdf::SfntFace::Parse(
          {reinterpret_cast<const char*>(impl->file->bytes), impl->file->size}, id.index);
      impl->file->sfnt_index = id.index;
    }
  }
  pixel_size = std::clamp(pixel_size, 1, platform::kMaxFontPixels);
  if (stretch <= 0) stretch = 100;
  // The em in 26.6 points at 72 dpi (one point a pixel), the width stretched.
  const FT_F26Dot6 ysize = static_cast<FT_F26Dot6>(pixel_size) * 64;
  // 12 pixels at a stretch of 50 give a height of 768 and a width of 384.
  const FT_F26Dot6 xsize = ysize * stretch / 100;
  // FreeType takes a width of 0 to mean the same as the height. One pixel at a stretch of 1 would
  // round to 0 and come out unstretched, so the width is kept at 1 or more.
  if (FT_Set_Char_Size(impl->face, std::max<FT_F26Dot6>(xsize, 1), ysize, 0, 0) != 0)
    return nullptr;
  std::unique_ptr<SizedFace> out(new SizedFace(std::move(impl)));
  out->id_ = id;
  out->pixel_size_ = pixel_size;
  out->stretch_ = stretch;
  // The metrics read the face's scaled size, so this must follow FT_Set_Char_Size.
  out->metrics_ = MeasureFace(out->impl_->face, pixel_size);
  return out;
}

std::uint32_t SizedFace::GlyphOf(char32_t code_point) const {
  // Gives 0, the missing glyph, when the face has no such character.
  return FT_Get_Char_Index(impl_->face, code_point);
}

double SizedFace::Advance(std::uint32_t gid) const {
  // The unhinted advance in 16.16, cut to the 26.6 of the layout.
  FT_Fixed advance = 0;
  if (FT_Get_Advance(impl_->face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &advance) != 0) {
    return 0;
  }
  // Dropping ten fraction bits truncates: 478413, about 7.3 pixels, becomes 467 and gives
  // 7.296875.
  return static_cast<double>(advance >> 10) / 64;
}

double SizedFace::Kerning(std::uint32_t left, std::uint32_t right) const {
  // Glyph 0 stands for a missing character, so it is not kerned.
  if (!FT_HAS_KERNING(impl_->face) || left == 0 || right == 0) return 0;
  FT_Vector kerning{};
  if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &kerning) != 0) return 0;
  // Scaled to the em across in 26.6 as the text shaper scales it (a 16.16 factor, rounded).
  const int upem = impl_->face->units_per_EM > 0 ? impl_->face->units_per_EM : 1000;
  const std::int64_t em_across = static_cast<std::int64_t>(pixel_size_) * 64 * stretch_ / 100;
  const std::int64_t factor = (em_across << 16) / upem;
  // At 12 pixels, unstretched, with 1000 units per em the factor is 50331; a kerning of -50 units
  // becomes -38 sixty-fourths, or -0.59375.
  return static_cast<double>((static_cast<std::int64_t>(kerning.x) * factor + 32768) >> 16) / 64;
}

pdf::FontTables SizedFace::Tables() const {
  MappedFile* file = impl_->file;
  if (file->sfnt_index != id_.index) {
    // Another face of the collection than the one parsed first.
    std::lock_guard<std::mutex> lock(FtMutex());
    // Copies of the returned function share this one parsed face, which lives until the last of
    // them is gone.
    auto face = std::make_shared<std::optional<pdf::SfntFace>>(
        pdf::SfntFace::Parse({reinterpret_cast<const char*>(file->bytes), file->size}, id_.index));
    return [face](const char* tag) { return *face ? (*face)->Table(tag) : std::string_view(); };
  }
  // Captures the process-long mapping rather than this object, so the function can be used after
  // the SizedFace is destroyed. A face that did not parse gives empty tables.
  return
      [file](const char* tag) { return file->sfnt ? file->sfnt->Table(tag) : std::string_view(); };
}

std::string SizedFace::PostScriptName() const {
  // Without a stored name one is built from family and style with the spaces removed: "Some Face"
  // and "Bold Italic" give "SomeFaceBoldItalic".
  if (const char* name = FT_Get_Postscript_Name(impl_->face)) return name;
  std::string out = impl_->face->family_name ? impl_->face->family_name : "Font";
  if (impl_->face->style_name) out += impl_->face->style_name;
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

pdf::Type3Glyph SizedFace::Outline(std::uint32_t gid) const {
  pdf::Type3Glyph g;
  FT_Face face = impl_->face;
  // Loaded unscaled, so the result does not depend on the pixel size or stretch. A glyph that
  // fails to load comes back empty.
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return g;
  const double scale = 1000.0 / (face->units_per_EM > 0 ? face->units_per_EM : 1000);
  // Set before the format test, so a glyph without an outline still keeps its width. With 2048
  // units per em, an advance of 1024 becomes 500.
  g.advance = static_cast<double>(face->glyph->metrics.horiAdvance) * scale;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return g;
  FT_Outline* outline = &face->glyph->outline;
  FT_BBox box{};
  // Measures the curves themselves rather than their control points, which may lie outside the
  // drawn shape.
  FT_Outline_Get_BBox(outline, &box);
  g.x_min = box.xMin * scale;
  g.x_max = box.xMax * scale;
  g.y_min = box.yMin * scale;
  g.y_max = box.yMax * scale;
  OutlineWriter writer{scale, {}, {}};
  FT_Outline_Funcs funcs{};
  // FreeType takes plain function pointers, so the callbacks capture nothing and get the writer
  // through `user`. Returning 0 lets the decomposition go on.
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->path += w->Point(to) + " m\n";
    w->last = *to;
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->path += w->Point(to) + " l\n";
    w->last = *to;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
    // The quadratic segment as the cubic that draws the same curve.
    auto* w = static_cast<OutlineWriter*>(user);
    // Each cubic control point lies two thirds of the way from an end to the quadratic one: from 0
    // to 600 with control 300 they are 200 and 400.
    const auto third = [](FT_Pos from, FT_Pos c) { return from + (c - from) * 2 / 3; };
    const FT_Vector c1{third(w->last.x, control->x), third(w->last.y, control->y)};
    const FT_Vector c2{third(to->x, control->x), third(to->y, control->y)};
    w->path += w->Point(&c1) + " " + w->Point(&c2) + " " + w->Point(to) + " c\n";
    w->last = *to;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->path += w->Point(c1) + " " + w->Point(c2) + " " + w->Point(to) + " c\n";
    w->last = *to;
    return 0;
  };
  FT_Outline_Decompose(outline, &funcs, &writer);
  g.path = std::move(writer.path);
  // The PDF fill operators close open contours themselves, so no closing operator is written. The
  // outline's flag chooses between the even-odd and the nonzero rule.
  g.path += (outline->flags & FT_OUTLINE_EVEN_ODD_FILL) ? "f*\n" : "f\n";
  return g;
}

pdf::Type3Font::Describe SizedFace::Outlines(const FaceId& face) {
  struct Shared {
    std::mutex mutex;
    std::unique_ptr<SizedFace> face;
  };
  auto shared = std::make_shared<Shared>();
  // The size is of no consequence here, since Outline loads glyphs unscaled. If opening fails, the
  // function returns empty glyphs.
  shared->face = Open(face, 1000);
  return [shared](std::uint32_t gid) {
    // A face holds one loaded glyph at a time, so a second call during Outline would replace the
    // one being read.
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->face ? shared->face->Outline(gid) : pdf::Type3Glyph{};
  };
}

}  // namespace folvet::fonts
