// The fonts of a PDF in the making. A font notes which glyphs the pages used and the
// text each stands for, and writes itself when the document ends: a TrueType font as a
// subset embedded under a CID font (Identity-H, two-byte glyph ids as codes), any other
// outline font as a Type3 font of its glyph outlines (one-byte codes, 256 glyphs at most).
// Both carry a ToUnicode map so that text can be copied and extracted.
//
// Pages may be laid out out of order (on several threads, see PdfDc): every use and fit
// carries its page's place in the job (`order`), and what the first page in job order
// decided is what the document keeps, whichever thread got there first. The fonts are not
// locked themselves: their owner serialises the calls.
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
  // The font's object number: 0 until the document gives it one, when the first page
  // that shows the font is written (pages name their fonts themselves).
  int object_id() const { return object_id_; }
  void set_object_id(int id) { object_id_ = id; }

  // Notes that glyph `gid` is shown on the page of job order `order` and stands for
  // `text` (UTF-16; of the texts given for a glyph, the first non-empty one in job order
  // is kept). False when the font cannot take another glyph.
  virtual bool Use(std::uint32_t gid, const std::u16string& text, long long order = 0) = 0;
  // Appends the code of a glyph already Used to a string operand.
  virtual void AppendCode(std::string& codes, std::uint32_t gid) const = 0;
  // The glyph's advance in thousandths of the font size, as readers of the file use it.
  virtual double Advance(std::uint32_t gid) const = 0;
  // The same as the face itself has it, whatever Fit made of it.
  virtual double OwnAdvance(std::uint32_t gid) const = 0;
  // In a font made to fit cells, sets a Used glyph's advance (thousandths of the font
  // size) to its cell's width unless a page no later in job order than `order` gave it
  // one; elsewhere nothing. False when a page later in job order had given the glyph
  // another width (a page laid out ahead with that width is wrong).
  virtual bool Fit(std::uint32_t /*gid*/, double /*width*/, long long /*order*/ = 0) {
    return true;
  }
  // Writes the font's objects (at the end of the document) under its object number.
  virtual void Write(PdfDocument& doc) = 0;

 protected:
  PdfFont() = default;

 private:
  int object_id_ = 0;
};

// The outlines of one TrueType font, embedded once as a subset of every glyph any of
// its faces showed (glyph ids kept, see SubsetTrueType), with one ToUnicode map.
class TrueTypeProgram {
 public:
  // Null when `tables` is not a TrueType outline font.
  static std::shared_ptr<TrueTypeProgram> Create(FontTables tables, const std::string& name);
  void Use(std::uint32_t gid, const std::u16string& text, long long order);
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
  struct Usage {
    std::u16string text;
    long long order = 0;  // of the page the text came from
  };
  std::map<std::uint32_t, Usage> used_;
  bool written_ = false;
  Objects objects_;
};

// A face of a TrueType program: a CID font (Identity-H) with its own width array. A
// fitted face gives each glyph the width of the cell it was first shown in, so that a
// line of cells is a line of touching glyph boxes: no numbers between them in the page,
// and no gaps that text extractors would read as spaces.
class TrueTypeFont : public PdfFont {
 public:
  TrueTypeFont(std::shared_ptr<TrueTypeProgram> program, bool fitted);
  bool Use(std::uint32_t gid, const std::u16string& text, long long order = 0) override;
  bool Fit(std::uint32_t gid, double width, long long order = 0) override;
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
  std::map<std::uint32_t, double> widths_;        // every glyph shown, in a fitted face its own
  std::map<std::uint32_t, long long> fitted_by_;  // glyph -> job order of the page that fitted it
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
  // Codes go to glyphs in the order they are Used: a Type3 font belongs to a job laid out
  // in job order (on one thread).
  Type3Font(Describe describe, bool fitted, std::string name);
  bool Fit(std::uint32_t gid, double width, long long order = 0) override;
  bool Use(std::uint32_t gid, const std::u16string& text, long long order = 0) override;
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
