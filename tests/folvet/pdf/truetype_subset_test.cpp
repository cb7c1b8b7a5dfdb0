// The TrueType subset: kept glyphs and the components of composite glyphs stay byte for
// byte under their own ids, every other glyph is emptied, and the checksums hold. The
// tables are read in place from font files and from faces of collections.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folvet/print/pdf/truetype.h"
#include "sfnt_file.h"

namespace folvet::pdf {
namespace {

void Put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
std::uint32_t Get16(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 8) |
         static_cast<unsigned char>(s[at + 1]);
}
std::uint32_t Get32(const std::string& s, std::size_t at) {
  return (Get16(s, at) << 16) | Get16(s, at + 2);
}
std::uint32_t Checksum(const std::string& s) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 4; ++k)
      w = (w << 8) | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0);
    sum += w;
  }
  return sum;
}

// A simple glyph: one contour and a body of `fill` bytes that marks it.
std::string Simple(char fill) {
  std::string g;
  Put16(g, 1);
  for (int i = 0; i < 4; ++i) Put16(g, 0);
  g += std::string(10, fill);
  return g;
}

// A composite glyph of component records (flags, glyph, arguments and scale bytes).
std::string Composite(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& parts) {
  std::string g;
  Put16(g, 0xFFFF);  // numberOfContours -1
  for (int i = 0; i < 4; ++i) Put16(g, 0);
  for (const auto& [flags, glyph] : parts) {
    Put16(g, flags);
    Put16(g, glyph);
    g += std::string((flags & 0x0001) ? 4 : 2, '\0');
    if (flags & 0x0008) g += std::string(2, '\0');
    if (flags & 0x0040) g += std::string(4, '\0');
    if (flags & 0x0080) g += std::string(8, '\0');
  }
  return g;
}

// Glyphs 0-2 and 5 simple; 3 is made of 2 (word arguments, one scale) and 4; 4 of 1
// (a 2x2 matrix); 6 simple and unused.
struct TinyFont {
  std::vector<std::string> glyphs = {
      Simple('a'),
      Simple('b'),
      Simple('c'),
      Composite({{0x0001 | 0x0008 | 0x0020, 2}, {0x0000, 4}}),
      Composite({{0x0080, 1}}),
      Simple('f'),
      Simple('g'),
  };
  std::map<std::string, std::string> tables;

  TinyFont() { Build(); }
  void Build() {
    std::string glyf, loca;
    for (const std::string& g : glyphs) {
      Put16(loca, static_cast<std::uint32_t>(glyf.size() / 2));
      glyf += g;
    }
    Put16(loca, static_cast<std::uint32_t>(glyf.size() / 2));
    std::string head(54, '\0');
    head[18] = 0x03, head[19] = static_cast<char>(0xE8);  // unitsPerEm 1000
    std::string hhea(36, '\0');
    hhea[35] = 1;  // one advance for all
    std::string maxp(6, '\0');
    maxp[5] = static_cast<char>(glyphs.size());
    std::string hmtx;
    Put16(hmtx, 500);
    Put16(hmtx, 0);
    tables = {{"head", head}, {"hhea", hhea}, {"maxp", maxp},  {"hmtx", hmtx},
              {"glyf", glyf}, {"loca", loca}, {"prep", "PREP"}};
  }
  FontTables Source() const {
    return [this](const char* tag) {
      auto it = tables.find(tag);
      return it == tables.end() ? std::string_view() : std::string_view(it->second);
    };
  }
};

struct ParsedFont {
  std::map<std::string, std::string> tables;
};

ParsedFont Parse(const std::string& font) {
  ParsedFont out;
  const std::uint32_t count = Get16(font, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t rec = 12 + i * 16;
    const std::string tag = font.substr(rec, 4);
    const std::uint32_t sum = Get32(font, rec + 4), offset = Get32(font, rec + 8),
                        length = Get32(font, rec + 12);
    EXPECT_LE(offset + length, font.size()) << tag;
    std::string data = font.substr(offset, length);
    if (tag != "head") {
      EXPECT_EQ(Checksum(data), sum) << tag;
    }
    out.tables[tag] = data;
  }
  return out;
}

std::string GlyphOf(const ParsedFont& f, std::uint32_t gid) {
  const std::string& loca = f.tables.at("loca");
  const std::uint32_t from = Get32(loca, gid * 4), to = Get32(loca, gid * 4 + 4);
  return f.tables.at("glyf").substr(from, to - from);
}

TEST(TrueTypeSubset, KeepsUsedGlyphsAndTheirComponentsUnderTheirIds) {
  TinyFont tiny;
  const auto subset = SubsetTrueType(tiny.Source(), {3});
  ASSERT_TRUE(subset.has_value());
  EXPECT_EQ(Checksum(*subset), 0xB1B0AFBAu) << "the whole-font checksum";
  const ParsedFont f = Parse(*subset);
  EXPECT_EQ(f.tables.count("prep"), 1u);
  EXPECT_EQ(Get16(f.tables.at("head"), 50), 1u) << "offsets are written long";
  ASSERT_EQ(f.tables.at("loca").size(), (tiny.glyphs.size() + 1) * 4);
  // .notdef, the composite, its component 2, and 4 with its own component 1.
  for (std::uint32_t gid : {0u, 1u, 2u, 3u, 4u}) {
    std::string want = tiny.glyphs[gid];
    while (want.size() % 4) want.push_back('\0');
    EXPECT_EQ(GlyphOf(f, gid), want) << "glyph " << gid;
  }
  EXPECT_EQ(GlyphOf(f, 5), "");
  EXPECT_EQ(GlyphOf(f, 6), "");
}

TEST(TrueTypeSubset, RefusesFontsWithoutTrueTypeOutlinesOrWithBrokenOffsets) {
  TinyFont cff;
  cff.tables.erase("glyf");
  EXPECT_FALSE(SubsetTrueType(cff.Source(), {1}).has_value());
  EXPECT_FALSE(ReadTrueTypeMetrics(cff.Source()).has_value());

  TinyFont broken;
  broken.tables["loca"][3] = 0x7F;  // glyph 1 starts far past the end of glyf
  EXPECT_FALSE(SubsetTrueType(broken.Source(), {1}).has_value());

  // A composite whose last record runs past its end is read as far as it goes.
  TinyFont truncated;
  truncated.glyphs[3].resize(16);
  truncated.Build();
  const auto subset = SubsetTrueType(truncated.Source(), {3});
  ASSERT_TRUE(subset.has_value());
  EXPECT_NE(GlyphOf(Parse(*subset), 2), "") << "the first component is whole";
}

TEST(TrueTypeSubset, MetricsComeFromTheTables) {
  TinyFont tiny;
  const auto m = ReadTrueTypeMetrics(tiny.Source());
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->units_per_em, 1000);
  EXPECT_EQ(m->num_glyphs, 7);
  EXPECT_EQ(m->AdvanceOf(0), 500);
  EXPECT_EQ(m->AdvanceOf(6), 500) << "glyphs past the last metric take its advance";
}

TEST(TrueTypeSubset, FontsWithoutOutlinesInGlyfAreNotTrueTypeOutlineFonts) {
  // Every glyph empty (glyf of no bytes): nothing to embed.
  TinyFont blank;
  blank.glyphs.assign(blank.glyphs.size(), std::string());
  blank.Build();
  EXPECT_EQ(blank.tables.at("glyf"), "");
  EXPECT_FALSE(ReadTrueTypeMetrics(blank.Source()).has_value());

  // loca promises more outline bytes than glyf holds.
  TinyFont short_glyf;
  short_glyf.tables["glyf"].resize(short_glyf.tables["glyf"].size() - 2);
  EXPECT_FALSE(ReadTrueTypeMetrics(short_glyf.Source()).has_value());

  TinyFont no_loca;
  no_loca.tables.erase("loca");
  EXPECT_FALSE(ReadTrueTypeMetrics(no_loca.Source()).has_value());
}

FontTables FaceSource(const std::string& file, int index) {
  auto face = std::make_shared<std::optional<SfntFace>>(SfntFace::Parse(file, index));
  return [face](const char* tag) { return *face ? (*face)->Table(tag) : std::string_view(); };
}

TEST(TrueTypeSubset, TablesAreReadInPlaceFromFontFilesAndCollections) {
  TinyFont first, second;
  second.glyphs[6] = Simple('z');
  second.Build();
  first.tables["name"] = "first face";
  second.tables["name"] = "second";
  second.tables["cvt "] = "CVT.";
  const std::string single = test_support::SfntFile({first.tables});
  const std::string collection = test_support::SfntFile({first.tables, second.tables});

  const std::optional<SfntFace> alone = SfntFace::Parse(single, 0);
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->Table("name"), "first face");
  EXPECT_EQ(alone->Table("glyf"), first.tables.at("glyf"));
  EXPECT_EQ(alone->Table("cvt "), "") << "a table the face lacks";
  EXPECT_EQ(alone->Table("cvt"), "") << "short tags end in spaces";
  const std::string_view glyf = alone->Table("glyf");
  EXPECT_GE(glyf.data(), single.data());
  EXPECT_LE(glyf.data() + glyf.size(), single.data() + single.size()) << "a view, not a copy";

  const std::optional<SfntFace> face1 = SfntFace::Parse(collection, 1);
  ASSERT_TRUE(face1.has_value());
  EXPECT_EQ(face1->Table("name"), "second");
  EXPECT_EQ(face1->Table("cvt"), "CVT.");
  EXPECT_EQ(face1->Table("glyf"), second.tables.at("glyf"));
  EXPECT_EQ(SfntFace::Parse(collection, 0)->Table("name"), "first face");

  // The subset and the metrics of a face in place are those of its tables.
  EXPECT_EQ(SubsetTrueType(FaceSource(collection, 1), {3, 6}),
            SubsetTrueType(second.Source(), {3, 6}));
  EXPECT_EQ(ReadTrueTypeMetrics(FaceSource(collection, 1))->num_glyphs, 7);

  std::string past_end = single;
  past_end.resize(past_end.size() - 1);  // the last table runs past the end
  std::string bad_offset = collection;
  bad_offset[12 + 4 + 3] = 0x7F;  // face 1's directory far away
  const struct {
    const char* what;
    std::string file;
    int index;
  } refused[] = {
      {"not a font", "plain text, not a font file", 0},
      {"empty", "", 0},
      {"a second face of a single font", single, 1},
      {"a face past the collection's last", collection, 2},
      {"a negative face", collection, -1},
      {"a table past the end of the file", past_end, 0},
      {"a directory past the end of the file", bad_offset, 1},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(SfntFace::Parse(c.file, c.index).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace folvet::pdf
