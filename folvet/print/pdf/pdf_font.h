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
  // Writes the font's objects (at the end of the document).
  virtual void Write(PdfDocument& doc) = 0;

 protected:
  PdfFont(std::string resource_name, int object_id)
      : resource_name_(std::move(resource_name)), object_id_(object_id) {}
  // "ABCDEF+Name": six capital letters that differ between subsets, then the name
  // with every character a PDF name cannot hold left out.
  std::string SubsetName(const std::string& name, const std::string& salt) const;
  static std::string ToUnicodeCMap(const std::map<std::uint32_t, std::u16string>& map, int bytes);

 private:
  std::string resource_name_;
  int object_id_;
};

// A TrueType font embedded as a subset (glyph ids kept, see SubsetTrueType).
class TrueTypeFont : public PdfFont {
 public:
  // nullopt-like: Create gives null when `tables` is not a TrueType outline font.
  static std::unique_ptr<TrueTypeFont> Create(FontTables tables, const std::string& name,
                                              std::string resource_name, int object_id);
  bool Use(std::uint32_t gid, const std::u16string& text) override;
  void AppendCode(std::string& codes, std::uint32_t gid) const override {
    codes.push_back(static_cast<char>((gid >> 8) & 0xFF));
    codes.push_back(static_cast<char>(gid & 0xFF));
  }
  double Advance(std::uint32_t gid) const override;
  void Write(PdfDocument& doc) override;

 private:
  TrueTypeFont(FontTables tables, TrueTypeMetrics metrics, std::string name,
               std::string resource_name, int object_id);
  int Scaled(int units) const;

  FontTables tables_;
  TrueTypeMetrics metrics_;
  std::string name_;
  std::map<std::uint32_t, std::u16string> used_;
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
  Type3Font(Describe describe, std::string name, std::string resource_name, int object_id);
  bool Use(std::uint32_t gid, const std::u16string& text) override;
  void AppendCode(std::string& codes, std::uint32_t gid) const override;
  double Advance(std::uint32_t gid) const override;
  void Write(PdfDocument& doc) override;

 private:
  struct Entry {
    int code = 0;
    Type3Glyph glyph;
    std::u16string text;
  };
  Describe describe_;
  std::string name_;
  std::unordered_map<std::uint32_t, Entry> glyphs_;
  std::vector<std::uint32_t> by_code_;
};

}  // namespace folvet::pdf
