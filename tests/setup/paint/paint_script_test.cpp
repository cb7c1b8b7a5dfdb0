// The painting script's geometry, state and line rules, checked on the recording
// device context.
#include "setup/paint/paint_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

#include "files.h"
#include "platform/recording_dc.h"

namespace setup {
namespace {

using platform::DcCall;
using platform::Rect;
using platform::Rgb;

class FakePicture : public platform::Picture {
 public:
  FakePicture(int w, int h, bool metafile) : size_{w, h}, metafile_(metafile) {}
  platform::Size GetSize() const override { return size_; }
  bool IsMetafile() const override { return metafile_; }

 private:
  platform::Size size_;
  bool metafile_;
};

// Knows pictures by path and remembers every path it was asked for.
class FakeLoader : public platform::PictureLoader {
 public:
  // Tests fill files and read asked directly. Both public load methods share the map, so a path is
  // not tied to being a bitmap or a metafile; the method called decides.
  std::map<std::string, platform::Size> files;
  std::vector<std::string> asked;

  std::unique_ptr<platform::Picture> LoadBitmap(const std::string& path) override {
    return Load(path, false);
  }
  std::unique_ptr<platform::Picture> LoadMetafile(const std::string& path) override {
    return Load(path, true);
  }

 private:
  std::unique_ptr<platform::Picture> Load(const std::string& path, bool metafile) {
    // Noted before the lookup, so failed attempts appear in asked as well; the tests of the search
    // order depend on that.
    asked.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<FakePicture>(it->second.cx, it->second.cy, metafile);
  }
};

class PaintScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ten across and twenty down per character make text sizes plain sums: "abc" measures 30 by
    // 20.
    dc_.set_char_size(10, 20);
    services_.pictures = &loader_;
  }

  void Paint(const std::vector<std::string>& lines, Rect area = Rect{0, 0, 640, 600}) {
    // Recorded calls pile up in dc_ from one Paint to the next, so a test that paints twice clears
    // them in between. The script's own state starts anew with each call.
    PaintLines(dc_, area, "/pkg", lines, services_);
  }
  std::vector<DcCall> Fills() const { return dc_.CallsOf(DcCall::Kind::kFillRect); }
  // Text actually drawn (not measured).
  std::vector<DcCall> Texts() const {
    std::vector<DcCall> out;
    for (const DcCall& c : dc_.CallsOf(DcCall::Kind::kDrawText)) {
      if (!(c.format & platform::DT_CALCRECT)) out.push_back(c);
    }
    return out;
  }
  // The current rectangle, made visible by filling it in rect mode.
  Rect CurrentRectAfter(std::vector<std::string> lines) {
    // Two lines appended to the script fill the current rectangle, and the last fill reveals it.
    // Calls are cleared before the run and kept after it, so the caller can still look at the
    // blits of this run. An empty rectangle fills nothing and is reported as a failure.
    lines.push_back("mode,rect");
    lines.push_back("fill,1,2,3");
    dc_.ClearCalls();
    Paint(lines);
    auto fills = Fills();
    EXPECT_FALSE(fills.empty());
    return fills.empty() ? Rect{} : fills.back().rect;
  }

  platform::RecordingDc dc_;
  FakeLoader loader_;
  PaintServices services_;
};

TEST_F(PaintScriptTest, TheBlueGradationPaints64BandsDownToNearlyBlack) {
  Paint({"mode,top", "rect,0,0,%100,%100", "gradation,0,0,255,0,0,0"}, Rect{0, 0, 640, 640});
  auto fills = Fills();
  ASSERT_EQ(fills.size(), 64u);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(fills[i].rect, (Rect{0, 10 * i, 640, 10 * (i + 1)})) << i;
  }
  EXPECT_EQ(fills[0].color, Rgb(0, 0, 255));
  EXPECT_EQ(fills[1].color, Rgb(0, 0, 252));
  EXPECT_EQ(fills[63].color, Rgb(0, 0, 4));
}

TEST_F(PaintScriptTest, GradationBandsPerMode) {
  // Rectangle 10, 20 - 110, 70 (100 across, 50 down) in 4 steps from black to
  // (100, 200, 40): band i has the colour (25 i, 50 i, 10 i).
  struct Case {
    const char* mode;
    // Band edges are cut to whole pixels. A quarter of 50 rows is 12.5, so top mode adds 12, 25,
    // 37 and 50 to 20, while bottom mode subtracts the same from 70 and gets 58, 45, 33 and 20.
    // Center mode insets both sides by quarters of half the size: 12, 25, 37 across and 6, 12, 18
    // down. Its bands overlap, so the painting order counts there.
    Rect bands[4];
  } cases[] = {
      {"left", {{10, 20, 35, 70}, {35, 20, 60, 70}, {60, 20, 85, 70}, {85, 20, 110, 70}}},
      {"right", {{85, 20, 110, 70}, {60, 20, 85, 70}, {35, 20, 60, 70}, {10, 20, 35, 70}}},
      {"top", {{10, 20, 110, 32}, {10, 32, 110, 45}, {10, 45, 110, 57}, {10, 57, 110, 70}}},
      {"bottom", {{10, 58, 110, 70}, {10, 45, 110, 58}, {10, 33, 110, 45}, {10, 20, 110, 33}}},
      {"center", {{10, 20, 110, 70}, {22, 26, 98, 64}, {35, 32, 85, 58}, {47, 38, 73, 52}}},
  };
  for (const Case& c : cases) {
    dc_.ClearCalls();
    Paint({std::string("mode,") + c.mode, "rect,10,20,110,70", "gradation,0,0,0,100,200,40,4"});
    auto fills = Fills();
    ASSERT_EQ(fills.size(), 4u) << c.mode;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fills[i].rect, c.bands[i]) << c.mode << " band " << i;
      EXPECT_EQ(fills[i].color, Rgb(25 * i, 50 * i, 10 * i)) << c.mode << " band " << i;
    }
  }
}

TEST_F(PaintScriptTest, GradationStepsAndColourFields) {
  struct Case {
    const char* line;
    std::size_t bands;
    // The last of n bands is the first colour plus (n-1)/n of the difference: with 3 steps, 255 -
    // 170 = 85. Fields above 255 enter this sum uncut, so 300 gives 150 in the second of two
    // bands, and 600 gives 300, whose low eight bits are 44.
    platform::ColorRef last_band;
  } cases[] = {
      {"gradation,0,0,255,0,0,0,1", 2, Rgb(0, 0, 128)},  // at least 2 steps
      {"gradation,0,0,255,0,0,0,-7", 2, Rgb(0, 0, 128)},
      {"gradation,0,0,255,0,0,0,3", 3, Rgb(0, 0, 85)},
      {"gradation,200", 64, Rgb(4, 0, 0)},  // colours not given are 0
      {"gradation,0,0,0,300,0,0,2", 2, Rgb(150, 0, 0)},
      {"gradation,0,0,0,600,0,0,2", 2, Rgb(300 & 0xFF, 0, 0)},  // modulo 256
  };
  for (const Case& c : cases) {
    dc_.ClearCalls();
    Paint({"mode,left", "rect,0,0,640,10", c.line});
    auto fills = Fills();
    ASSERT_EQ(fills.size(), c.bands) << c.line;
    EXPECT_EQ(fills.back().color, c.last_band) << c.line;
  }
}

TEST_F(PaintScriptTest, GradationLeavesTheSecondColourAsTheCurrentOne) {
  Paint({"mode,top", "rect,0,0,%100,%100", "gradation,0,0,255,0,0,0", "mode,rect", "fill,255"});
  EXPECT_EQ(Fills().back().color, Rgb(255, 0, 0));
  dc_.ClearCalls();
  // This gradation runs in the starting point mode and paints nothing, yet it still leaves 9, 8, 7
  // as the current colour; fill,255 then replaces the red alone.
  Paint({"gradation,0,0,0,9,8,7", "mode,rect", "rect,0,0,5,5", "fill,255"});
  EXPECT_EQ(Fills().back().color, Rgb(255, 8, 7));
}

TEST_F(PaintScriptTest, GradationInTheOpenModes) {
  // Rect mode shades the current rectangle top to bottom, the whole-area mode the
  // area; a point has no extent and gets nothing.
  Paint({"mode,rect", "rect,0,0,100,40", "gradation,0,0,0,0,0,0,4"});
  auto fills = Fills();
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[1].rect, (Rect{0, 10, 100, 20}));
  dc_.ClearCalls();
  Paint({"mode,all", "gradation,0,0,0,0,0,0,2"});
  fills = Fills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].rect, (Rect{0, 300, 640, 600}));
  dc_.ClearCalls();
  Paint({"rect,0,0,100,40", "gradation,0,0,0,0,0,0,4"});
  EXPECT_TRUE(Fills().empty());
}

TEST_F(PaintScriptTest, HugeStepCountsAndRectanglesCostNoMoreThanTheVisibleArea) {
  // The clip box bounds the work: a loop over two thousand million steps, or over the pixels of
  // the giant rectangle, would go far beyond what can be seen.
  dc_.set_clip_box(Rect{0, 0, 640, 480});
  for (const char* mode : {"mode,left", "mode,right", "mode,top", "mode,bottom", "mode,center"}) {
    for (const char* rect :
         {"rect,0,0,100,40", "rect,-2147483648,-2000000000,2147483647,2000000000"}) {
      dc_.ClearCalls();
      auto start = std::chrono::steady_clock::now();
      Paint({mode, rect, "gradation,0,0,0,255,255,255,2147483647"});
      auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
      ASSERT_LT(seconds.count(), 20.0) << mode << " " << rect;  // finishing at all is the point
      auto fills = Fills();
      ASSERT_FALSE(fills.empty()) << mode << " " << rect;
      EXPECT_LE(fills.size(), 1300u) << mode << " " << rect;
    }
  }
  // The bands that are drawn still tile the rectangle without gaps or overlaps.
  dc_.ClearCalls();
  Paint({"mode,left", "rect,0,0,100,40", "gradation,0,0,0,255,255,255,1000000"});
  // Holds where the next band must start. A million steps over 100 pixels leave many bands without
  // width; those may be dropped, but the rest have to meet edge to edge from 0 to 100.
  int x = 0;
  for (const DcCall& fill : Fills()) {
    EXPECT_EQ(fill.rect.left, x);
    x = fill.rect.right;
  }
  EXPECT_EQ(x, 100);
}

TEST_F(PaintScriptTest, RectFieldsNumbersAndPercentages) {
  struct Case {
    const char* line;
    // Fractions are cut: 33.3 % of 1024 is 340, 10.5 % of 600 is 63, 99.99 % of 600 is 599.
    // Reading stops at the first character that fits no number, so -3x is -3 and abc is 0. A
    // percent sign without digits gives 0, %.5 of 1024 gives 5, and a field not written keeps its
    // old value.
    Rect expected;
  } cases[] = {
      {"rect,1,2,300,400", {1, 2, 300, 400}},
      {"rect,10,20", {10, 20, 300, 400}},  // two fields change only left and top
      {"rect,%50,%50,%100,%100", {512, 300, 1024, 600}},
      {"rect,%33.3,%10.5,%0.1,%99.99", {340, 63, 1, 599}},
      {"rect, 7,-3x,+8,abc", {7, -3, 8, 0}},
      {"rect,%,%x,%.5", {0, 0, 5, 400}},
  };
  for (const Case& c : cases) {
    dc_.ClearCalls();
    PaintLines(dc_, Rect{0, 0, 1024, 600}, "", {"rect,1,2,300,400", c.line, "mode,rect", "fill,9"},
               services_);
    auto fills = Fills();
    if (c.expected.IsEmpty()) {
      EXPECT_TRUE(fills.empty()) << c.line;  // an inverted rectangle fills nothing
      continue;
    }
    ASSERT_EQ(fills.size(), 1u) << c.line;
    EXPECT_EQ(fills[0].rect, c.expected) << c.line;
  }
}

TEST_F(PaintScriptTest, FillDrawsOnlyInRectAndWholeAreaModes) {
  struct Case {
    const char* mode;
    // Mode names are compared whole and without regard to case. A name that is not known selects
    // the whole area, so "rect,x" paints 640 x 600 and not the rectangle.
    bool draws;
    Rect where;
  } cases[] = {
      {"mode,rect", true, {5, 6, 50, 60}}, {"mode,RECT", true, {5, 6, 50, 60}},
      {"mode,", true, {0, 0, 640, 600}},   {"mode,anything", true, {0, 0, 640, 600}},
      {"mode,point", false, {}},           {"mode,Left", false, {}},
      {"mode,center", false, {}},          {"mode,rect,x", true, {0, 0, 640, 600}},
  };
  for (const Case& c : cases) {
    dc_.ClearCalls();
    Paint({"rect,5,6,50,60", c.mode, "fill,1,2,3"});
    auto fills = Fills();
    ASSERT_EQ(fills.size(), c.draws ? 1u : 0u) << c.mode;
    if (c.draws) {
      EXPECT_EQ(fills[0].rect, c.where) << c.mode;
      EXPECT_EQ(fills[0].color, Rgb(1, 2, 3)) << c.mode;
    }
  }
}

TEST_F(PaintScriptTest, LineSyntax) {
  Paint({"mode,rect", "rect,0,0,10,10",
         "fill",            // no comma: ignored
         "button1,2,Next",  // unknown keyword: ignored
         "FILL,1,1,1",      // keywords ignore case
         " fill,2,2,2",     // but must be the whole text before the comma
         "page",            // no comma: does not end the script
         "fill,3,3,3", "Page,2", "fill,4,4,4"});
  auto fills = Fills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, Rgb(1, 1, 1));
  EXPECT_EQ(fills[1].color, Rgb(3, 3, 3));
  EXPECT_EQ(dc_.bk_mode(), platform::BkMode::kTransparent);
}

TEST_F(PaintScriptTest, EveryCallStartsAfresh) {
  Paint({"mode,rect", "rect,0,0,10,10", "fill,7,7,7", "height,30"});
  dc_.ClearCalls();
  Paint({"fill,1", "|text"});  // point mode again: nothing drawn
  EXPECT_TRUE(Fills().empty());
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(dc_.font(), platform::LogFont{});  // the script's font did not stay selected
}

TEST_F(PaintScriptTest, StringsFollowEachOtherInRightModeAndStackInBottomMode) {
  // Right mode starts a text at the current left edge and then moves that edge past it: 100 to
  // 130, 130 to 150, 150 to 180. The starting rectangle is empty, so DT_NOCLIP is needed; clipping
  // to it would leave nothing.
  Paint({"mode,right", "rect,100,50,100,50", "string,abc", "string,de", "|fgh"});
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rect, (Rect{100, 50, 130, 70}));
  EXPECT_EQ(texts[1].rect, (Rect{130, 50, 150, 70}));
  EXPECT_EQ(texts[2].rect, (Rect{150, 50, 180, 70}));
  for (const DcCall& t : texts) {
    EXPECT_EQ(t.format, platform::DT_NOCLIP | platform::DT_SINGLELINE);
  }

  dc_.ClearCalls();
  Paint({"mode,bottom", "rect,100,50,100,50", "string,abc", "string,de", "|fgh"});
  texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rect, (Rect{100, 50, 130, 70}));
  EXPECT_EQ(texts[1].rect, (Rect{100, 70, 120, 90}));
  EXPECT_EQ(texts[2].rect, (Rect{100, 90, 130, 110}));
}

TEST_F(PaintScriptTest, StringTextKeepsItsCommasAndDrawsOnlyInTextModes) {
  Paint({"mode,rect", "rect,10,20,200,40", "|a,b,c", "string,a,b,c", "string,", "|"});
  auto texts = Texts();
  // The two empty texts count too: "string," and "|" still make a drawing call.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "a,b,c");
  EXPECT_EQ(texts[1].text, "a,b,c");
  EXPECT_EQ(texts[0].rect, (Rect{10, 20, 200, 40}));
  EXPECT_EQ(texts[0].format, platform::DT_SINGLELINE);  // top left, clipped
  for (const char* mode : {"mode,point", "mode,center", "mode,left", "mode,top", "mode,x"}) {
    dc_.ClearCalls();
    Paint({mode, "|a,b,c", "string,x"});
    // Measuring calls are counted here as well, unlike in Texts(), so these modes do not even
    // measure.
    EXPECT_TRUE(dc_.CallsOf(DcCall::Kind::kDrawText).empty()) << mode;
  }
}

TEST_F(PaintScriptTest, FontLinesBuildTheFontRecord) {
  Paint({"font,255,0,0,-20,5,0,0,700,1,0,1,128,0,0,0,49,ＭＳ ゴシック,bold", "|one", "font,0",
         "|two", "height,%10", "|three"});
  auto texts = Texts();  // point mode: nothing drawn, but the fonts are selected
  EXPECT_TRUE(texts.empty());
  auto selects = dc_.CallsOf(DcCall::Kind::kSelectFont);
  ASSERT_FALSE(selects.empty());
  // Each remake selects the context's own font back before the new one, and the
  // script ends with the context's own font.
  std::vector<platform::LogFont> selected;
  for (const DcCall& c : selects) selected.push_back(c.font);
  // Three font records are made, each followed by the context's own font, hence six calls with the
  // new ones at 0, 2 and 4.
  ASSERT_EQ(selected.size(), 6u);
  const platform::LogFont own;
  EXPECT_EQ(selected[1], own);
  EXPECT_EQ(selected[3], own);
  EXPECT_EQ(selected[5], own);

  platform::LogFont first = selected[0];
  EXPECT_EQ(first.lfHeight, -20);
  EXPECT_EQ(first.lfWidth, 5);
  EXPECT_EQ(first.lfWeight, 700);
  EXPECT_EQ(first.lfItalic, 1);
  EXPECT_EQ(first.lfStrikeOut, 1);
  EXPECT_EQ(first.lfCharSet, 128);
  EXPECT_EQ(first.lfPitchAndFamily, 49);
  EXPECT_EQ(first.lfFaceName, "ＭＳ ゴシック,bold");  // the rest of the line, commas included

  platform::LogFont second = selected[2];  // "font,0": everything else kept
  EXPECT_EQ(second, first);

  platform::LogFont third = selected[4];  // "height": 10 % of 600, width back to 0
  EXPECT_EQ(third.lfHeight, 60);
  EXPECT_EQ(third.lfWidth, 0);
  EXPECT_EQ(third.lfWeight, 700);

  auto colours = dc_.CallsOf(DcCall::Kind::kSetTextColor);
  // The height line remakes the font without touching the text colour, so three fonts bring two
  // colour calls.
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0].color, Rgb(255, 0, 0));
  EXPECT_EQ(colours[1].color, Rgb(0, 0, 0));  // green and blue from the current colour
}

TEST_F(PaintScriptTest, FontFieldsAreCutToTheirSizes) {
  // 257 keeps its low eight bits, 1. The name is 16 x 3 = 48 bytes; a cut at 31 would split the
  // eleventh character, so ten remain, 30 bytes.
  Paint(
      {"font,0,0,0,0,0,0,0,0,257,0,0,0,0,0,0,0,"
       "ああああああああああああああああ"});  // 16 characters of 3 bytes
  auto selects = dc_.CallsOf(DcCall::Kind::kSelectFont);
  ASSERT_FALSE(selects.empty());
  EXPECT_EQ(selects[0].font.lfItalic, 1);             // low eight bits
  EXPECT_EQ(selects[0].font.lfFaceName.size(), 30u);  // at most 31 bytes, whole characters
}

TEST_F(PaintScriptTest, BitmapPlacementAndTheCurrentRectangleAfterIt) {
  loader_.files["/pkg/b.bmp"] = platform::Size{100, 256};
  struct Case {
    const char* mode;
    // In an area of 640 x 600 the right mode starts at 640 - 100 = 540, bottom at 600 - 256 = 344,
    // and center at 540 / 2 = 270 and 344 / 2 = 172. The edge modes repeat the bitmap along their
    // edge until the area is covered, and the current rectangle becomes that strip cut to the
    // area: the seventh copy in top mode reaches 700, the strip ends at 640.
    std::vector<platform::Point> copies;
    Rect current;
  } cases[] = {
      {"mode,left", {{0, 0}, {0, 256}, {0, 512}}, {0, 0, 100, 600}},
      {"mode,right", {{540, 0}, {540, 256}, {540, 512}}, {540, 0, 640, 600}},
      {"mode,top",
       {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}},
       {0, 0, 640, 256}},
      {"mode,bottom",
       {{0, 344}, {100, 344}, {200, 344}, {300, 344}, {400, 344}, {500, 344}, {600, 344}},
       {0, 344, 640, 600}},
      {"mode,center", {{270, 172}}, {270, 172, 370, 428}},
      {"mode,point", {{7, 9}}, {7, 9, 107, 265}},  // the region the bitmap covers
  };
  for (const Case& c : cases) {
    Rect current = CurrentRectAfter({"rect,7,9,20,30", c.mode, "bitmap,b.bmp"});
    std::vector<platform::Point> copies;
    for (const DcCall& b : dc_.CallsOf(DcCall::Kind::kBitBlt)) copies.push_back(b.point);
    EXPECT_EQ(copies, c.copies) << c.mode;
    EXPECT_EQ(current, c.current) << c.mode;
  }

  Rect current = CurrentRectAfter({"rect,7,9,20,30", "mode,whole", "bitmap,b.bmp"});
  EXPECT_EQ(dc_.CallsOf(DcCall::Kind::kBitBlt).size(), 7u * 3u);
  EXPECT_EQ(current, (Rect{0, 0, 640, 600}));

  current = CurrentRectAfter({"rect,7,9,20,30", "mode,rect", "bitmap,b.bmp"});
  auto stretched = dc_.CallsOf(DcCall::Kind::kStretchBlt);
  ASSERT_EQ(stretched.size(), 1u);
  EXPECT_EQ(stretched[0].rect, (Rect{7, 9, 20, 30}));
  EXPECT_EQ(current, (Rect{7, 9, 20, 30}));
}

// A bitmap placed at the end of the coordinate range covers what lies up to that end:
// its far edges are clamped there, never wrapped round to negative numbers.
TEST_F(PaintScriptTest, BitmapsAtTheEndOfTheCoordinateRange) {
  constexpr int kMax = 2147483647;
  loader_.files["/pkg/b.bmp"] = platform::Size{100, 256};
  // The bitmap is placed at the largest int itself, so adding its size would overflow; the covered
  // box shrinks to nothing.
  Paint({"rect,2147483647,2147483647,0,0", "bitmap,b.bmp"});
  auto copies = dc_.CallsOf(DcCall::Kind::kBitBlt);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].rect, (Rect{kMax, kMax, kMax, kMax}));

  loader_.files["/pkg/b.bmp"] = platform::Size{kMax, kMax};
  // Across, 2147483000 plus the width passes the end and is clamped; down, -5 plus the height
  // still fits, giving kMax - 5 without clamping.
  Rect current = CurrentRectAfter({"rect,2147483000,-5", "bitmap,b.bmp"});
  copies = dc_.CallsOf(DcCall::Kind::kBitBlt);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].rect, (Rect{2147483000, -5, kMax, kMax - 5}));
  EXPECT_EQ(current, copies[0].rect);
}

// Text measured at the end of the coordinate range ends there too.
TEST_F(PaintScriptTest, TextAtTheEndOfTheCoordinateRange) {
  Paint({"mode,right", "rect,2147483640,0,0,20", "string,abc", "string,def"});
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  // "abc" is 30 wide but just 7 units remain, so its box ends at the limit, and the next text
  // starts there.
  EXPECT_EQ(texts[0].rect, (Rect{2147483640, 0, 2147483647, 20}));
  EXPECT_EQ(texts[1].rect.left, 2147483647);
}

TEST_F(PaintScriptTest, PicturesAreLookedUpExpandedThenAsWritten) {
  // This expander writes both its arguments into the result, so asked shows which folder it was
  // given. For each picture the expanded path is tried first and the plain name second; c.bmp is
  // known by the plain name alone and is found on the second try.
  services_.expand_path = [](const std::string& name, const std::string& folder) {
    return "[" + folder + "]" + name;
  };
  loader_.files["c.bmp"] = platform::Size{4, 4};
  Paint({"bitmap,a.bmp", "bitmap,c.bmp", "mode,rect", "rect,1,2,3,4", "meta,m.emf"});
  EXPECT_EQ(loader_.asked, (std::vector<std::string>{"[/pkg]a.bmp", "a.bmp", "[/pkg]c.bmp", "c.bmp",
                                                     "[/pkg]m.emf", "m.emf"}));
  EXPECT_EQ(dc_.CallsOf(DcCall::Kind::kBitBlt).size(), 1u);  // a.bmp is missing: skipped

  services_.expand_path = nullptr;
  loader_.asked.clear();
  // Without an expander the folder is joined on and backslashes become slashes, while the second
  // try keeps the name exactly as written. An absolute name gives the same path twice.
  Paint({"bitmap,sub\\a.bmp", "bitmap,/abs/b.bmp"});
  EXPECT_EQ(loader_.asked,
            (std::vector<std::string>{"/pkg/sub/a.bmp", "sub\\a.bmp", "/abs/b.bmp", "/abs/b.bmp"}));
}

TEST_F(PaintScriptTest, MetafilesPlayInRectAndWholeAreaModesOnly) {
  loader_.files["/pkg/m.emf"] = platform::Size{10, 10};
  Paint({"rect,5,6,7,8", "meta,m.emf", "mode,center", "meta,m.emf", "mode,rect", "meta,m.emf",
         "mode,all", "meta,m.emf"});
  auto played = dc_.CallsOf(DcCall::Kind::kPlayMetafile);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].rect, (Rect{5, 6, 7, 8}));
  EXPECT_EQ(played[1].rect, (Rect{0, 0, 640, 600}));
}

class TextFileTest : public PaintScriptTest {
 protected:
  void SetUp() override {
    // The base SetUp sets the character size and the loader these tests rely on, and gtest does
    // not call it by itself once it is overridden.
    PaintScriptTest::SetUp();
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  test_support::TempFolder folder_{"paint_text"};
  std::string dir_;
};

TEST_F(TextFileTest, TextFilesDrawByModeWithTheirLineBreaks) {
  Write("a.txt", "one\r\ntwo\rthree\nfour");
  Write("sjis.txt", "\x93\xfa\x96\x7b");  // "日本" in Shift-JIS
  PaintLines(dc_, Rect{0, 0, 640, 600}, dir_,
             {"mode,rect", "rect,1,2,300,400", "text,a.txt", "text,sjis.txt", "text,none.txt",
              "mode,bottom", "text,a.txt", "mode,point", "text,a.txt"},
             services_);
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "one\ntwo\nthree\nfour");
  EXPECT_EQ(texts[0].format, platform::DT_LEFT);  // clipped, from the top left, no wrapping
  EXPECT_EQ(texts[0].rect, (Rect{1, 2, 300, 400}));
  EXPECT_EQ(texts[1].text, "日本");
  // Bottom mode: measured as four lines of 20 from the current top.
  EXPECT_EQ(texts[2].rect, (Rect{1, 2, 51, 82}));
  EXPECT_EQ(texts[2].format, platform::DT_NOCLIP);
}

TEST_F(TextFileTest, TextNamesThatAreNoRegularFileDrawNothing) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);  // reading it would wait forever
  // /dev/zero has no end, "." is a folder and the last name is empty. The closing "|after" shows
  // that the script goes on past them.
  PaintLines(
      dc_, Rect{0, 0, 640, 600}, dir_,
      {"mode,rect", "rect,1,2,300,400", "text,fifo", "text,/dev/zero", "text,.", "text,", "|after"},
      services_);
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "after");
}

TEST_F(TextFileTest, BackgroundLinesComeFromTheBackSection) {
  Write("Setup.ini", "[Back]\nDo=1\n0=mode,rect\n1=rect,1,2,3,4\n2=fill,9,9,9\n3=\n4=fill,8,8,8\n");
  // Keys count up from 0, so Do=1 is no script line, and key 4 is out of reach once 3 is empty.
  PaintBackground(dc_, Rect{0, 0, 640, 600}, "", dir_ + "/Setup.ini", services_);
  auto fills = Fills();
  ASSERT_EQ(fills.size(), 1u);  // the empty key "3" ends the list
  EXPECT_EQ(fills[0].rect, (Rect{1, 2, 3, 4}));
}

// Relative pictures and texts of a package are found in the package's folder, wherever
// setup was started from: the backdrop's from the folder of its Setup.ini, a page's from
// the folder its caller names.
TEST_F(TextFileTest, RelativeFilesAreLookedUpInThePackageFolder) {
  Write("Setup.ini", "[Back]\n0=mode,point\n1=bitmap,b.bmp\n2=mode,right\n3=text,t.txt\n");
  Write("t.txt", "from the package");
  loader_.files[dir_ + "/b.bmp"] = platform::Size{4, 4};
  PaintBackground(dc_, Rect{0, 0, 640, 600}, "", dir_ + "/Setup.ini", services_);
  // The folder passed in is empty, so the first try is the bare name, which depends on the current
  // directory; the second uses the folder of Setup.ini.
  EXPECT_EQ(loader_.asked, (std::vector<std::string>{"b.bmp", dir_ + "/b.bmp"}));
  EXPECT_EQ(dc_.CallsOf(DcCall::Kind::kBitBlt).size(), 1u);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].text, "from the package");

  dc_.ClearCalls();
  loader_.asked.clear();
  services_.package_folder = dir_;
  Paint({"bitmap,sub\\b.bmp", "mode,rect", "rect,0,0,100,100", "text,t.txt"});
  // With package_folder set, the second try is the name joined to that folder, with slashes, and
  // not the name as written. The bitmap is known under neither path and is skipped, while t.txt is
  // drawn from dir_.
  EXPECT_EQ(loader_.asked, (std::vector<std::string>{"/pkg/sub/b.bmp", dir_ + "/sub/b.bmp"}));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].text, "from the package");
}

TEST(ReadBackLinesTest, StopsAtTheFirstMissingOrEmptyKeyAndCutsLongValues) {
  // The lambda's values[key] gives an empty string for a missing key, so 3 looks just like an
  // empty line, and key 4 is not reached.
  std::map<std::string, std::string> values = {
      {"0", "mode,rect"}, {"1", std::string(300, 'x')}, {"2", "fill,1"}, {"4", "fill,2"}};
  std::vector<std::string> lines =
      ReadBackLines([&values](const std::string& key) { return values[key]; });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].size(), kPaintLineLimit);
}

TEST_F(PaintScriptTest, LongLinesAreCutAt259Characters) {
  Paint({"mode,rect", "|" + std::string(400, 'a')});
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  // The bar counts towards the limit, so one character less is left for the text.
  EXPECT_EQ(texts[0].text.size(), kPaintLineLimit - 1);
}

TEST_F(PaintScriptTest, LinesOfAnyTextAreSurvived) {
  loader_.files["/pkg/b.bmp"] = platform::Size{1, 1};
  // A 1 x 1 bitmap tiled over the whole 640 x 600 area would take 384,000 copies each time; the
  // small clip box keeps that down.
  dc_.set_clip_box(Rect{0, 0, 64, 48});
  const std::vector<std::string> junk = {
      "",
      ",",
      ",,,,",
      "|",
      "mode",
      "rect,",
      "rect,99999999999999999999,-99999999999,%1e308",
      "rect,%99999999999999999999,%-99999999999999999999,%1.5.5,%%%",
      "fill,-1,-2,-3",
      "fill,,,",
      "gradation,",
      "gradation,,,,,,,,,,,",
      "height,-2147483648",
      "height,%-1000000",
      "font,",
      "font," + std::string(300, ','),
      "font,1,2,3,2147483647,-2147483648",
      "bitmap,",
      "meta,",
      "text,",
      "text,/",
      "text,/dev/null",
      "string," + std::string(258, ','),
      std::string(259, '|'),
      "mode,\xff\xfe",
      "\xe3\x81",
      "rect,-100,-100,-50,-50",
      "page"};
  for (const char* mode : {"mode,point", "mode,left", "mode,top", "mode,right", "mode,bottom",
                           "mode,center", "mode,rect", "mode,whole"}) {
    std::vector<std::string> lines = {mode};
    // A bitmap, a gradation and a text follow each junk line, so a state the junk leaves behind is
    // used and not just stored. The junk's own "mode," line changes the mode for what comes after
    // it, and "page" has no comma, so it does not end the script.
    for (const std::string& line : junk) {
      lines.push_back(line);
      lines.push_back("bitmap,b.bmp");
      lines.push_back("gradation,0,0,0,1,1,1,2147483647");
      lines.push_back("|after");
    }
    Paint(lines);
  }
  // No result is compared: the test passes by getting here without a crash or a hang.
  SUCCEED();
}

}  // namespace
}  // namespace setup
