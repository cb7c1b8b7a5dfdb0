/*
 * Gathers the glyphs a print job uses and turns them into PDF font objects, either as a subset
 * TrueType program addressed by two-byte glyph ids or as a Type 3 font whose glyphs are small
 * drawing streams with one-byte codes. Use registers a glyph, Fit may then replace its width, and
 * Write comes last, because it puts out only what has been gathered by then. Several TrueTypeFont
 * objects can share one TrueTypeProgram, which holds the glyphs and their texts, while each font
 * keeps its own widths. Both kinds get their text mapping from ToUnicodeCMap.
 */
#include "folvet/print/pdf/pdf_font.h"

#include <algorithm>
#include <cmath>

namespace folvet::pdf {
namespace {

const char kHex[] = "0123456789ABCDEF";

// Goes from the highest four bits down, so the result is padded to two digits a byte: 0x41 with
// `bytes` 2 gives "0041".
void AppendHex(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = bytes * 8 - 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

std::string Ref(int id) {
  return std::to_string(id) + " 0 R";
}

}  // namespace

// Maps character codes of `bytes` bytes to UTF-16 text, so that readers can search and copy. With
// two-byte codes, glyph 0x24 standing for "A" becomes "<0024><0041>".
std::string ToUnicodeCMap(const std::map<std::uint32_t, std::u16string>& map, int bytes) {
  std::string out =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
  out += bytes == 1 ? "<00><FF>\n" : "<0000><FFFF>\n";
  out += "endcodespacerange\n";
  // Empty texts are dropped before the blocks are cut, since each block states its number of
  // entries up front. The pointers refer into `map`, which outlives them.
  std::vector<std::pair<std::uint32_t, const std::u16string*>> entries;
  for (const auto& [code, text] : map) {
    if (!text.empty()) entries.emplace_back(code, &text);
  }
  // A bfchar block may hold at most 100 entries, so 250 of them are written as blocks of 100, 100
  // and 50.
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      out += '<';
      AppendHex(out, entries[k].first, bytes);
      out += "><";
      // Each UTF-16 unit takes four digits, so a character outside the basic plane comes out as
      // its surrogate pair in eight.
      for (char16_t u : *entries[k].second) AppendHex(out, u, 2);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  return out;
}

// Returns null when the metrics can't be read. They are read before `tables` is moved into the new
// object.
std::shared_ptr<TrueTypeProgram> TrueTypeProgram::Create(FontTables tables,
                                                         const std::string& name) {
  std::optional<TrueTypeMetrics> metrics = ReadTrueTypeMetrics(tables);
  if (!metrics) return nullptr;
  return std::shared_ptr<TrueTypeProgram>(
      new TrueTypeProgram(std::move(tables), std::move(*metrics), name));
}

TrueTypeProgram::TrueTypeProgram(FontTables tables, TrueTypeMetrics metrics, std::string name)
    : tables_(std::move(tables)), metrics_(std::move(metrics)), name_(std::move(name)) {}

// Font units to thousandths of an em: with 2048 units per em, 1434 gives 700.2 and so 700.
int TrueTypeProgram::Scaled(int units) const {
  return static_cast<int>(std::lround(units * 1000.0 / metrics_.units_per_em));
}

void TrueTypeProgram::Use(std::uint32_t gid, const std::u16string& text, long long order) {
  auto [it, added] = used_.emplace(gid, Usage{text, order});
  if (added || text.empty()) return;
  // An empty text gives way; of two texts the earlier page's stays.
  Usage& known = it->second;
  if (known.text.empty() || order < known.order) known = Usage{text, order};
}

// Only the first call writes; later ones return the same object numbers, which lets fonts sharing
// this program refer to one font file. A glyph used after that call is not in the subset.
const TrueTypeProgram::Objects& TrueTypeProgram::Write(PdfDocument& doc) {
  if (written_) return objects_;
  written_ = true;
  std::set<std::uint32_t> glyphs;
  std::map<std::uint32_t, std::u16string> texts;
  std::string salt = name_;
  for (const auto& [gid, usage] : used_) {
    glyphs.insert(gid);
    texts.emplace(gid, usage.text);
    salt += "," + std::to_string(gid);
  }
  objects_.base_name = SubsetName(name_, salt);
  std::optional<std::string> subset = SubsetTrueType(tables_, glyphs);
  const int file_id = doc.NewObject();
  objects_.descriptor = doc.NewObject();
  objects_.to_unicode = doc.NewObject();
  const std::string program = subset ? *subset : std::string();
  // /Length1 is the size before compression; WriteStream deflates the data by default, so the
  // stored length differs.
  doc.WriteStream(file_id, "/Length1 " + std::to_string(program.size()), program);
  // Symbolic (its glyphs are outside the standard Latin set), plus fixed pitch.
  const int flags = 4 | (metrics_.fixed_pitch ? 1 : 0);
  doc.WriteObject(
      objects_.descriptor,
      "<</Type/FontDescriptor/FontName/" + objects_.base_name + "/Flags " + std::to_string(flags) +
          "/FontBBox[" + std::to_string(Scaled(metrics_.x_min)) + " " +
          std::to_string(Scaled(metrics_.y_min)) + " " + std::to_string(Scaled(metrics_.x_max)) +
          " " + std::to_string(Scaled(metrics_.y_max)) + "]/ItalicAngle 0/Ascent " +
          std::to_string(Scaled(metrics_.ascent)) + "/Descent " +
          std::to_string(Scaled(metrics_.descent)) + "/CapHeight " +
          std::to_string(Scaled(metrics_.ascent)) + "/StemV 80/FontFile2 " + Ref(file_id) + ">>");
  doc.WriteStream(objects_.to_unicode, "", ToUnicodeCMap(texts, 2));
  return objects_;
}

// Builds six letters, a plus sign and the name without characters that would break a PDF name: "MS
// Gothic" ends as "MSGothic". The same name and salt give the same result.
std::string SubsetName(const std::string& name, const std::string& salt) {
  // FNV-1a over what makes this subset different from others of the same font.
  std::uint32_t hash = 2166136261u;
  for (char c : salt) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string out;
  for (int i = 0; i < 6; ++i) {
    out += static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  out += '+';
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7F && std::string("()<>[]{}/%#").find(c) == std::string::npos) out += c;
  }
  // Seven characters are just the letters and the plus sign, so nothing of the name was left.
  if (out.size() == 7) out += "Font";
  return out;
}

TrueTypeFont::TrueTypeFont(std::shared_ptr<TrueTypeProgram> program, bool fitted)
    : program_(std::move(program)), fitted_(fitted) {}

// An existing width stays, so using a glyph again doesn't undo a fitted one. There is no limit on
// glyphs here, hence the constant true.
bool TrueTypeFont::Use(std::uint32_t gid, const std::u16string& text, long long order) {
  program_->Use(gid, text, order);
  widths_.emplace(gid, program_->Advance(gid));
  return true;
}

// Returns false only when an earlier page replaces a width already fitted by a later one with a
// different value. If page 5 fitted 500 and page 2 then brings 512, the width becomes 512 and the
// result is false; page 7 bringing 490 changes nothing and gets true.
bool TrueTypeFont::Fit(std::uint32_t gid, double width, long long order) {
  if (!fitted_) return true;
  auto [it, added] = fitted_by_.emplace(gid, order);
  if (!added && it->second <= order) return true;
  // The first fitting page in job order gives the width, even when it comes late.
  const double rounded = Rounded(width);
  const bool agrees = added || widths_[gid] == rounded;
  it->second = order;
  widths_[gid] = rounded;
  return agrees;
}

double TrueTypeFont::Advance(std::uint32_t gid) const {
  auto it = widths_.find(gid);
  return it != widths_.end() ? it->second : program_->Advance(gid);
}

void TrueTypeFont::Write(PdfDocument& doc) {
  const TrueTypeProgram::Objects& objects = program_->Write(doc);
  // Widths: the most common one as the default, runs of consecutive glyph ids for the rest.
  std::map<double, int> counts;
  for (const auto& entry : widths_) ++counts[entry.second];
  // (Readers take only a whole number as the default width.)
  double default_width = 1000;
  int best = 0;
  // Widths come in ascending order and only a higher count wins, so a tie goes to the narrower
  // one. Without a whole width, 1000 stays.
  for (const auto& [width, count] : counts) {
    if (count > best && width == std::floor(width)) best = count, default_width = width;
  }
  std::string widths;
  std::uint32_t run_end = 0;
  bool open = false;
  // With a default of 1000, glyphs 5, 6 and 9 of widths 500, 600 and 250 give "5[500 600]9[250]".
  // A glyph of default width is left out and ends the run, as `run_end` doesn't move past it.
  for (const auto& [gid, w] : widths_) {
    if (w == default_width) continue;
    if (!open || gid != run_end) {
      if (open) widths += "]";
      widths += std::to_string(gid) + "[";
      open = true;
    } else {
      widths += " ";
    }
    widths += Num(w);
    run_end = gid + 1;
  }
  if (open) widths += "]";
  const int cid_id = doc.NewObject();
  doc.WriteObject(cid_id, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + objects.base_name +
                              "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                              "/FontDescriptor " +
                              Ref(objects.descriptor) + "/DW " + Num(default_width) + "/W[" +
                              widths + "]/CIDToGIDMap/Identity>>");
  // Identity-H and the identity map make the codes in the page text glyph ids, so the embedded
  // subset has to keep the font's glyph numbering.
  doc.WriteObject(object_id(), "<</Type/Font/Subtype/Type0/BaseFont/" + objects.base_name +
                                   "/Encoding/Identity-H/DescendantFonts[" + Ref(cid_id) +
                                   "]/ToUnicode " + Ref(objects.to_unicode) + ">>");
}

Type3Font::Type3Font(Describe describe, bool fitted, std::string name)
    : describe_(std::move(describe)), fitted_(fitted), name_(std::move(name)) {}

// The first fit of a glyph stays, whatever its page order, and a glyph not yet passed to Use is
// ignored. The `own_advance` set by Use is left alone.
bool Type3Font::Fit(std::uint32_t gid, double width, long long) {
  auto it = glyphs_.find(gid);
  if (!fitted_ || it == glyphs_.end() || it->second.fitted) return true;
  it->second.glyph.advance = Rounded(width);
  it->second.fitted = true;
  return true;
}

// Returns false once 256 glyphs hold the one-byte codes; glyphs already registered are still
// accepted. A code is the glyph's position in `by_code_`, which Write relies on.
bool Type3Font::Use(std::uint32_t gid, const std::u16string& text, long long) {
  auto it = glyphs_.find(gid);
  if (it != glyphs_.end()) {
    if (it->second.text.empty()) it->second.text = text;
    return true;
  }
  if (by_code_.size() >= 256) return false;
  Entry e;
  e.code = static_cast<int>(by_code_.size());
  e.glyph = describe_(gid);
  e.own_advance = e.glyph.advance;
  e.text = text;
  by_code_.push_back(gid);
  glyphs_.emplace(gid, std::move(e));
  return true;
}

// Call Use first: an unknown glyph gets code 0, which is also the code of the first registered
// glyph.
void Type3Font::AppendCode(std::string& codes, std::uint32_t gid) const {
  auto it = glyphs_.find(gid);
  codes.push_back(static_cast<char>(it == glyphs_.end() ? 0 : it->second.code));
}

double Type3Font::Advance(std::uint32_t gid) const {
  auto it = glyphs_.find(gid);
  return it == glyphs_.end() ? 0 : Rounded(it->second.glyph.advance);
}

double Type3Font::OwnAdvance(std::uint32_t gid) const {
  auto it = glyphs_.find(gid);
  return it == glyphs_.end() ? 0 : Rounded(it->second.own_advance);
}

void Type3Font::Write(PdfDocument& doc) {
  const int procs_id = doc.NewObject();
  const int to_unicode_id = doc.NewObject();
  std::string procs = "<<";
  // One starting code is enough, because the names follow in code order: "0/g17/g42" gives glyph
  // 17 code 0 and glyph 42 code 1.
  std::string differences = "0";
  std::string widths;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::map<std::uint32_t, std::u16string> texts;
  for (std::size_t code = 0; code < by_code_.size(); ++code) {
    const Entry& e = glyphs_.at(by_code_[code]);
    const Type3Glyph& g = e.glyph;
    const int proc_id = doc.NewObject();
    // The d1 operator declares width and bounding box ahead of the outline. This width and the
    // /Widths entry both come from `advance` rounded to thousandths, so they agree.
    doc.WriteStream(proc_id, "",
                    Num(g.advance) + " 0 " + Num(g.x_min) + " " + Num(g.y_min) + " " +
                        Num(g.x_max) + " " + Num(g.y_max) + " d1\n" + g.path);
    const std::string glyph_name = "g" + std::to_string(by_code_[code]);
    procs += "/" + glyph_name + " " + Ref(proc_id);
    differences += "/" + glyph_name;
    widths += Num(Advance(by_code_[code])) + " ";
    x_min = std::min(x_min, g.x_min), y_min = std::min(y_min, g.y_min);
    x_max = std::max(x_max, g.x_max), y_max = std::max(y_max, g.y_max);
    texts[static_cast<std::uint32_t>(code)] = e.text;
  }
  doc.WriteObject(procs_id, procs + ">>");
  doc.WriteStream(to_unicode_id, "", ToUnicodeCMap(texts, 1));
  // An empty font still declares codes 0 to 0 and so needs one width; `last` is guarded too, as
  // size() - 1 would wrap around.
  if (by_code_.empty()) widths = "0";
  const std::size_t last = by_code_.empty() ? 0 : by_code_.size() - 1;
  // substr(7) cuts the six letters and plus sign off again, leaving just the cleaned name.
  doc.WriteObject(object_id(),
                  "<</Type/Font/Subtype/Type3/Name/" + SubsetName(name_, "").substr(7) +
                      "/FontBBox[" + Num(x_min) + " " + Num(y_min) + " " + Num(x_max) + " " +
                      Num(y_max) + "]/FontMatrix[0.001 0 0 0.001 0 0]/CharProcs " + Ref(procs_id) +
                      "/Encoding<</Type/Encoding/Differences[" + differences +
                      "]>>/FirstChar 0/LastChar " + std::to_string(last) + "/Widths[" + widths +
                      "]/Resources<<>>/ToUnicode " + Ref(to_unicode_id) + ">>");
}

}  // namespace folvet::pdf
