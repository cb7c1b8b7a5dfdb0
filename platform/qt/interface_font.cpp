/*
 * Picks the family for the application's font by asking fontconfig about the desktop's font and
 * the installed Japanese faces. Both answers are reduced to the same small description, so the
 * choice itself is a plain function of its arguments and needs no fontconfig. The result replaces
 * only the family of the desktop's font; its size and other attributes stay.
 */
#include "platform/qt/interface_font.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFontDatabase>
#include <algorithm>
#include <memory>

namespace platform {
namespace {

constexpr const char kFallbackFamily[] = "IPAPGothic";

// Lets a unique_ptr release a pattern on every return path.
struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// What fontconfig says about one face: its first family name, Japanese coverage, spacing.
std::optional<FontFace> Describe(FcPattern* face) {
  // The family and language set point into the pattern and are not freed here; the name is copied,
  // so the result outlives the pattern.
  FcChar8* family = nullptr;
  if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch || !family)
    return std::nullopt;
  FontFace f;
  f.family = reinterpret_cast<const char*>(family);
  FcLangSet* langs = nullptr;
  // Only an exact match for "ja" counts; a face without a language set is taken as not Japanese.
  f.japanese = FcPatternGetLangSet(face, FC_LANG, 0, &langs) == FcResultMatch && langs &&
               FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  int spacing = FC_PROPORTIONAL;
  // A face that states no spacing counts as proportional; dual-width and monospaced ones state
  // theirs.
  if (FcPatternGetInteger(face, FC_SPACING, 0, &spacing) != FcResultMatch)
    spacing = FC_PROPORTIONAL;
  f.proportional = spacing == FC_PROPORTIONAL;
  return f;
}

// The face fontconfig gives for a family name (aliases such as "Sans Serif" resolve).
std::optional<FontFace> Match(const std::string& family) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Both substitutions must come before the match: the first applies the configured aliases, the
  // second fills in defaults for what the pattern leaves open. The match is the nearest face, so
  // its family may differ from the one asked for.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  return Describe(match.get());
}

// Every installed face that covers Japanese.
std::vector<FontFace> JapaneseFaces() {
  std::vector<FontFace> faces;
  Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja")));
  // Just the three properties Describe reads; the listed patterns carry no others.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_SPACING, nullptr);
  if (pattern && objects) {
    if (FcFontSet* set = FcFontList(nullptr, pattern.get(), objects)) {
      for (int i = 0; i < set->nfont; ++i)
        if (auto f = Describe(set->fonts[i])) faces.push_back(*f);
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  // A stable order whatever order the caches list them in.
  std::sort(faces.begin(), faces.end(),
            [](const FontFace& a, const FontFace& b) { return a.family < b.family; });
  return faces;
}

}  // namespace

// The order of the tests is the order of preference. With a desktop face that lacks Japanese, and
// a monospaced A and a proportional B installed, both Japanese, the result is B. The fallback
// family must pass the same test as the others.
std::string ChooseInterfaceFamily(const std::optional<FontFace>& desktop,
                                  const std::vector<FontFace>& installed) {
  const auto fits = [](const FontFace& f) { return f.japanese && f.proportional; };
  if (desktop && fits(*desktop)) return desktop->family;
  for (const FontFace& f : installed)
    if (f.family == kFallbackFamily && fits(f)) return f.family;
  for (const FontFace& f : installed)
    if (fits(f)) return f.family;
  // Nothing suitable is installed: keep the desktop's family even though it does not fit.
  return desktop ? desktop->family : std::string();
}

QFont InterfaceFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const std::string family =
      ChooseInterfaceFamily(Match(font.family().toStdString()), JapaneseFaces());
  if (!family.empty()) font.setFamilies({QString::fromStdString(family)});
  return font;
}

void UseInterfaceFont() {
  QApplication::setFont(InterfaceFont());
}

}  // namespace platform
