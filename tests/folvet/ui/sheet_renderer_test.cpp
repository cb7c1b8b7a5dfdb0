// Drawing one sheet on the recording device context: exact cells, bands, rules and the
// clip-box culling the window relies on when it scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "folvet/sheet/sheet_renderer.h"
#include "platform/recording_dc.h"

namespace folvet {
namespace {

using platform::DcCall;

CDeviceSet A4Port() {
  CDeviceSet s;
  s.Name = "A4Port";
  s.Col = 92;
  s.Row = 70;
  s.Dan = 1;
  s.Tab = 4;
  s.SpaceAbove = 3;
  s.SpaceBelow = 3;
  s.SpaceLeft = 7;
  s.SpaceRight = 5;
  s.SpaceDan = 2;
  s.FooterLeft = "%Y/%M/%D";
  s.FooterCenter = "%f";
  s.FooterRight = "Page %n of %N";
  s.Font.lfHeight = -12;
  s.Font.lfFaceName = "ＭＳ ゴシック";
  s.HorzSize = 200;
  s.VertSize = 287;
  s.SizeValid = true;
  return s;
}

struct Drawn {
  platform::RecordingDc dc;
  DisplayLines lines;
  FileStatus file;
};

void Draw(Drawn& d, const CDeviceSet& set, int page) {
  d.file.path = "/tmp/notes.txt";
  RenderSheet(d.dc, set, SheetGeometry::Compute(set), SheetSource{&d.lines, &d.file}, page,
              platform::Cp932CodePage());
}

std::vector<int> RuleYs(const platform::RecordingDc& dc) {
  std::vector<int> ys;
  for (const DcCall& c : dc.CallsOf(DcCall::Kind::kLineTo)) ys.push_back(c.point.y);
  return ys;
}

TEST(SheetRendererTest, RulesOnlyUnderBandsWithText) {
  // Factory footer, empty header: only the footer rule.
  Drawn plain;
  Draw(plain, A4Port(), 0);
  EXPECT_EQ(RuleYs(plain.dc), std::vector<int>{-2767});
  const auto moves = plain.dc.CallsOf(DcCall::Kind::kMoveTo);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].point, (platform::Point{147, -2767}));
  EXPECT_EQ(plain.dc.CallsOf(DcCall::Kind::kLineTo)[0].point, (platform::Point{1827, -2767}));

  // A header with only a right field: drawn right-aligned into the band, with its rule.
  CDeviceSet set = A4Port();
  set.HeaderRight = "右";
  set.FooterLeft = set.FooterCenter = set.FooterRight = "";
  Drawn header;
  Draw(header, set, 0);
  EXPECT_EQ(RuleYs(header.dc), std::vector<int>{-102});
  const auto texts = header.dc.CallsOf(DcCall::Kind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "右");
  EXPECT_EQ(texts[0].format, 0x126u);
  EXPECT_EQ(texts[0].rect.right, 1827);
  EXPECT_EQ(texts[0].rect.top, 0);
  EXPECT_EQ(texts[0].rect.bottom, -123);
}

TEST(SheetRendererTest, FooterFieldsCarryTheirFormats) {
  Drawn d;
  d.lines.push_back("x");
  Draw(d, A4Port(), 0);
  const auto texts = d.dc.CallsOf(DcCall::Kind::kDrawText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].format, 0x124u);
  EXPECT_EQ(texts[1].format, 0x125u);
  EXPECT_EQ(texts[1].text, "notes.txt");
  EXPECT_EQ(texts[2].format, 0x126u);
  EXPECT_EQ(texts[2].text, "Page 1 of 1");
  EXPECT_EQ(texts[2].rect.top, -2747);
  EXPECT_EQ(texts[2].rect.bottom, -2870);
}

TEST(SheetRendererTest, EveryCharacterInItsOwnCells) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::pair<int, int>> cells;  // left and right of each glyph
  };
  const Case cases[] = {
      // "a", one double-byte character, "b": cells 0, 1-2 and 3 from x0 = 147.
      {"single_double_single",
       "a\x82\xa0"
       "b",
       {{147, 168}, {168, 210}, {210, 231}}},
      // A lead byte that ends the line is drawn alone in a two-cell rectangle.
      {"lone_lead_byte", "x\x82", {{147, 168}, {168, 210}}},
      // Blanks keep their cells but draw nothing.
      {"blank_between", "a b", {{147, 168}, {189, 210}}},
      {"half_width_kana", "\xb1\xb2", {{147, 168}, {168, 189}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d;
    d.lines.push_back(c.line);
    Draw(d, A4Port(), 0);
    const auto glyphs = d.dc.CallsOf(DcCall::Kind::kGlyph);
    ASSERT_EQ(glyphs.size(), c.cells.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_EQ(glyphs[i].rect.left, c.cells[i].first);
      EXPECT_EQ(glyphs[i].rect.right, c.cells[i].second);
      EXPECT_EQ(glyphs[i].rect.top, -123);  // body top of A4Port
      EXPECT_EQ(glyphs[i].rect.bottom, -164);
      EXPECT_EQ(glyphs[i].run, 0);  // one glyph run per display line
    }
  }
}

TEST(SheetRendererTest, DoubleByteCharacterConvertsForDrawing) {
  Drawn d;
  d.lines.push_back("\x93\xfa\x96\x7b");  // 日本
  Draw(d, A4Port(), 0);
  const auto glyphs = d.dc.CallsOf(DcCall::Kind::kGlyph);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].text, "日");
  EXPECT_EQ(glyphs[1].text, "本");
  EXPECT_EQ(glyphs[1].rect.left, 147 + 2 * 21);
}

TEST(SheetRendererTest, RepaintOfSecondColumnDrawsOnlyItsLines) {
  CDeviceSet set = A4Port();
  set.Dan = 2;
  set.SpaceDan = 3;  // CPL 38, LPC 64, second column at x0 1008
  Drawn d;
  for (int i = 0; i < 128; ++i) d.lines.push_back("L" + std::to_string(i));
  // The area a scroll to the right exposed: the second column only, below the header.
  d.dc.set_clip_box({1008, -200, 1827, -1000});
  Draw(d, set, 0);
  const auto glyphs = d.dc.CallsOf(DcCall::Kind::kGlyph);
  ASSERT_FALSE(glyphs.empty());
  for (const DcCall& g : glyphs) EXPECT_GE(g.rect.left, 1008);
  // Lines whose band meets y -200..-1000: rows 1 to 21 of column 1 (tops -164 .. -984).
  const auto first_run =
      std::find_if(glyphs.begin(), glyphs.end(), [](const DcCall& g) { return g.run == 0; });
  ASSERT_NE(first_run, glyphs.end());
  EXPECT_EQ(first_run->text, "L");
  EXPECT_EQ(first_run->rect.top, -(3 + 1) * 41);
  EXPECT_EQ(glyphs.back().rect.top, -(3 + 21) * 41);
  // Bands outside the clip box are skipped as a whole.
  EXPECT_TRUE(d.dc.CallsOf(DcCall::Kind::kDrawText).empty());
}

TEST(SheetRendererTest, SheetBeyondTheLastShowsOnlyHeaderAndFooter) {
  Drawn d;
  for (int i = 0; i < 70; ++i) d.lines.push_back("text");  // two sheets of 64 lines
  Draw(d, A4Port(), 4);
  EXPECT_TRUE(d.dc.CallsOf(DcCall::Kind::kGlyph).empty());
  const auto texts = d.dc.CallsOf(DcCall::Kind::kDrawText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].text, "Page 5 of 2");
}

TEST(SheetRendererTest, SecondSheetStartsWithLineLps) {
  Drawn d;
  for (int i = 0; i < 65; ++i) d.lines.push_back(i == 64 ? "z" : "a");
  Draw(d, A4Port(), 1);
  const auto glyphs = d.dc.CallsOf(DcCall::Kind::kGlyph);
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].text, "z");
  EXPECT_EQ(glyphs[0].rect.top, -123);
}

TEST(SheetRendererTest, FontInTenthsOfMillimetreAndStateRestored) {
  Drawn d;
  d.lines.push_back("a");
  const platform::LogFont before = d.dc.font();
  Draw(d, A4Port(), 0);
  const auto glyphs = d.dc.CallsOf(DcCall::Kind::kGlyph);
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].font.lfHeight, -42);
  EXPECT_EQ(glyphs[0].bk_mode, platform::BkMode::kTransparent);
  EXPECT_EQ(d.dc.font(), before);
  EXPECT_EQ(d.dc.bk_mode(), platform::BkMode::kOpaque);
}

TEST(SheetRendererTest, BandsWithoutHeightDrawNothing) {
  CDeviceSet set = A4Port();
  set.SpaceAbove = 0;
  set.SpaceBelow = 0;
  set.HeaderLeft = "never";
  Drawn d;
  Draw(d, set, 0);
  EXPECT_TRUE(d.dc.CallsOf(DcCall::Kind::kDrawText).empty());
  EXPECT_TRUE(d.dc.CallsOf(DcCall::Kind::kLineTo).empty());
}

TEST(SheetRendererTest, NoPrinterCollapsesToOriginWithoutCrashing) {
  CDeviceSet set = A4Port();
  set.HorzSize = set.VertSize = 0;
  Drawn d;
  d.lines.push_back("abc");
  Draw(d, set, 0);  // every position is 0; bands have no height
  for (const DcCall& g : d.dc.CallsOf(DcCall::Kind::kGlyph)) EXPECT_EQ(g.rect.left, 0);
}

}  // namespace
}  // namespace folvet
