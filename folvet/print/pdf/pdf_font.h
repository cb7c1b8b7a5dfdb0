// The fonts of a PDF in the making. A font notes which glyphs the pages used and the
// text each stands for, and writes itself when the document ends: a TrueType font as a
// subset embedded under a CID font (Identity-H, two-byte glyph ids as codes), any other
// outline font as a Type3 font of its glyph outlines (one-byte codes, 256 glyphs at most).
// Both carry a ToUnicode map so that text can be copied and extracted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "folvet/print/pdf/pdf_document.h"
#include "folvet/print/pdf/truetype.h"

namespace folvet::pdf {

// "ABCDEF+Name": six capital letters that differ between subsets (made from `salt`), then
// the name with every character a PDF name cannot hold left out.
std::string SubsetName(const std::string& name, const std::string& salt);
// A ToUnicode CMap from codes of `bytes` bytes to their UTF-16 text.
std::string ToUnicodeCMap(const std::map<std::uint32_t, std::u16string>& map, int bytes);

class PdfFont {
 public:
  virtual ~PdfFont() = default;
  // The font's name in a page's resource dictionary ("F3") and its object number.
  const std::string& resource_name() const { return resource_name_; }
  int object_id() const { return object_id_; }

  // Notes that glyph `gid` is shown and stands for `text` (UTF-16; the first text given
  // for a glyph is kept). False when the font cannot take another glyph.
  virtual bool Use(std::uint32_t gid, const std::u16string& text) = 0;
  // Appends the code of a glyph already Used to a string operand.
  virtual void AppendCode(std::string& codes, std::uint32_t gid) const = 0;
  // The glyph's advance in thousandths of the font size, as readers of the file use it.
  virtual double Advance(std::uint32_t gid) const = 0;
  // The same as the face itself has it, whatever Fit made of it.
  virtual double OwnAdvance(std::uint32_t gid) const = 0;
  // In a font made to fit cells, sets a Used glyph's advance (thousandths of the font
  // size) to its cell's width unless it has one already; elsewhere nothing.
  virtual void Fit(std::uint32_t /*gid*/, double /*width*/) {}
  // Writes the font's objects (at the end of the document).
  virtual void Write(PdfDocument& doc) = 0;

 protected:
  PdfFont(std::string resource_name, int object_id)
      : resource_name_(std::move(resource_name)), object_id_(object_id) {}

 private:
  std::string resource_name_;
  int object_id_;
};

// The outlines of one TrueType font, embedded once as a subset of every glyph any of
// its faces showed (glyph ids kept, see SubsetTrueType), with one ToUnicode map.
class TrueTypeProgram {
 public:
  // Null when `tables` is not a TrueType outline font.
  static std::shared_ptr<TrueTypeProgram> Create(FontTables tables, const std::string& name);
  void Use(std::uint32_t gid, const std::u16string& text);
  // The glyph's own advance in thousandths of the em.
  int Advance(std::uint32_t gid) const { return Scaled(metrics_.AdvanceOf(gid)); }
  // Writes the font file, descriptor and ToUnicode map on the first call; later calls
  // give the same objects.
  struct Objects {
    std::string base_name;
    int descriptor = 0;
    int to_unicode = 0;
  };
  const Objects& Write(PdfDocument& doc);

 private:
  TrueTypeProgram(FontTables tables, TrueTypeMetrics metrics, std::string name);
  int Scaled(int units) const;

  FontTables tables_;
  TrueTypeMetrics metrics_;
  std::string name_;
  std::map<std::uint32_t, std::u16string> used_;
  bool written_ = false;
  Objects objects_;
};

// A face of a TrueType program: a CID font (Identity-H) with its own width array. A
// fitted face gives each glyph the width of the cell it was first shown in, so that a
// line of cells is a line of touching glyph boxes: no numbers between them in the page,
// and no gaps that text extractors would read as spaces.
class TrueTypeFont : public PdfFont {
 public:
  TrueTypeFont(std::shared_ptr<TrueTypeProgram> program, bool fitted, std::string resource_name,
               int object_id);
  bool Use(std::uint32_t gid, const std::u16string& text) override;
  void Fit(std::uint32_t gid, double width) override;
  void AppendCode(std::string& codes, std::uint32_t gid) const override {
    codes.push_back(static_cast<char>((gid >> 8) & 0xFF));
    codes.push_back(static_cast<char>(gid & 0xFF));
  }
  double Advance(std::uint32_t gid) const override;
  double OwnAdvance(std::uint32_t gid) const override { return program_->Advance(gid); }
  void Write(PdfDocument& doc) override;
  const TrueTypeProgram& program() const { return *program_; }

 private:
  std::shared_ptr<TrueTypeProgram> program_;
  bool fitted_;
  std::map<std::uint32_t, double> widths_;  // every glyph shown, in a fitted face its own
  std::set<std::uint32_t> fitted_once_;
};

// One glyph of a Type3 font, in thousandths of the font size with y upwards.
struct Type3Glyph {
  double advance = 0;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string path;  // content operators ending in a fill ("... f")
};

class Type3Font : public PdfFont {
 public:
  using Describe = std::function<Type3Glyph(std::uint32_t gid)>;
  // A fitted font takes the widths Fit gives its glyphs.
  Type3Font(Describe describe, bool fitted, std::string name, std::string resource_name,
            int object_id);
  void Fit(std::uint32_t gid, double width) override;
  bool Use(std::uint32_t gid, const std::u16string& text) override;
  void AppendCode(std::string& codes, std::uint32_t gid) const override;
  double Advance(std::uint32_t gid) const override;
  double OwnAdvance(std::uint32_t gid) const override;
  void Write(PdfDocument& doc) override;

 private:
  struct Entry {
    int code = 0;
    double own_advance = 0;
    Type3Glyph glyph;
    std::u16string text;
    bool fitted = false;
  };
  Describe describe_;
  bool fitted_;
  std::string name_;
  std::unordered_map<std::uint32_t, Entry> glyphs_;
  std::vector<std::uint32_t> by_code_;
};

}  // namespace folvet::pdf
