// UTF-8 lines are cut by a quick walk over blocks of sixteen bytes, with a careful walk for
// lines it refuses. Both must agree with the plain rule, checked here against a model that
// measures one character after another: tabs to the next stop by cells, a character that
// does not fit starts the next display line, a character of no cells stays with the one
// before it, and nothing is split.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "folvet/text/display_lines.h"
#include "folvet/text/line_builder.h"
#include "folvet/text/utf8_walk.h"
#include "line_model.h"
#include "platform/codepage.h"
#include "platform/east_asian_width.h"

namespace folvet {
namespace {

using Strings = std::vector<std::string>;

// One source line (no line ends inside) cut the plain way.
Strings Model(const std::string& line, std::size_t tab, std::size_t cpl) {
  return testing_support::CutLineByCharacters(platform::Utf8CodePage(), line, tab, cpl);
}

Strings Build(const std::string& text, int tab, int cpl, std::size_t piece) {
  const ByteKinds kinds(platform::Utf8CodePage());
  DisplayLines lines;
  TextLineBuilder builder(kinds, tab, cpl, lines);
  std::string pending;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    pending += text.substr(at, piece);
    const std::size_t used = builder.Feed(pending, at + piece < text.size());
    pending.erase(0, used);
  }
  if (!pending.empty()) builder.Feed(pending, false);
  builder.Finish();
  Strings out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.emplace_back(lines[i]);
  return out;
}

// Pieces of text the lines are made of: ASCII, tabs, wide and half-width characters,
// two-byte letters, marks of no cells after ASCII and after wide characters, a joiner,
// four-byte characters, and bytes the quick walk must refuse (broken sequences, a stray
// continuation byte, a control byte, DEL).
const std::vector<std::string> kPieces = {"a",
                                          "Z",
                                          " ",
                                          "\t",
                                          "\t",
                                          "あ",
                                          "漢",
                                          "ｱ",
                                          "ﾟ",
                                          "Ａ",
                                          "é",
                                          "e\xCC\x81",
                                          "か\xE3\x82\x99",
                                          "\xE2\x80\x8D",
                                          "、",
                                          "\xE3\x80\xAA",
                                          "〿",
                                          "ー",
                                          "￠",
                                          "ﾞ",
                                          "Я",
                                          "\xEF\xBC\x80",
                                          "😀",
                                          "\xE3\x81",
                                          "\x80",
                                          "\x01",
                                          "\x7F",
                                          "\xED\xA0\x80",
                                          "—",
                                          "\xE0\x9F\xBF",
                                          "0123456789abcdef"};

// The walks the builder can use on this machine: the basic one always, the wide one
// where the processor has it.
std::vector<bool> Walks() {
  std::vector<bool> walks{false};
  if (Utf8WideBlocksAvailable()) walks.push_back(true);
  return walks;
}

// Selects a walk for the builders made while it lives.
class WalkChoice {
 public:
  explicit WalkChoice(bool wide) : before_(UsingUtf8WideBlocks()) { UseUtf8WideBlocks(wide); }
  ~WalkChoice() { UseUtf8WideBlocks(before_); }

 private:
  bool before_;
};

TEST(Utf8Walk, AgreesWithCharacterByCharacterCutting) {
  for (const bool wide : Walks()) {
    const WalkChoice choice(wide);
    std::mt19937 rng(11);
    for (const int cpl : {1, 2, 3, 7, 16, 80}) {
      for (const int tab : {1, 4, 8, 20}) {
        std::string text;
        Strings expected;
        for (int n = 0; n < 120; ++n) {
          std::string line;
          // Lines the quick walk takes (the first pieces only) and lines it refuses.
          const bool quick = rng() % 2 == 0;
          const std::size_t target = rng() % 320;
          while (line.size() < target) line += kPieces[rng() % (quick ? 22 : kPieces.size())];
          for (const std::string& l :
               Model(line, static_cast<std::size_t>(tab), static_cast<std::size_t>(cpl))) {
            expected.push_back(l);
          }
          text += line;
          text += rng() % 3 == 0 ? "\r\n" : "\n";
        }
        for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{97}}) {
          const Strings got = Build(text, tab, cpl, piece);
          std::size_t first = 0;  // the first display line that differs, for the message
          while (first < got.size() && first < expected.size() && got[first] == expected[first]) {
            ++first;
          }
          EXPECT_EQ(got, expected)
              << (wide ? "wide" : "basic") << " cpl " << cpl << " tab " << tab << " piece " << piece
              << ": first difference at display line " << first << ": \""
              << (first < got.size() ? got[first] : "") << "\" vs \""
              << (first < expected.size() ? expected[first] : "") << "\"";
        }
      }
    }
  }
}

// Edges of the sixteen-byte blocks: a wide character whose bytes straddle a block, the
// last cell of a display line at a block's end, a tab right after a full line, and a
// line ending where fewer than eighteen readable bytes remain.
TEST(Utf8Walk, BlockEdgesAndLineEnds) {
  for (const bool wide : Walks()) {
    const WalkChoice choice(wide);
    struct Case {
      std::string line;
      int cpl;
      Strings lines;
    };
    const std::vector<Case> cases = {
        {"abcdefghijklmnoあいう", 80, {"abcdefghijklmnoあいう"}},
        {"abcdefghijklmnoあいう", 16, {"abcdefghijklmno", "あいう"}},
        {"abcdefghijklmnopqrstuvwxyz", 16, {"abcdefghijklmnop", "qrstuvwxyz"}},
        {"abcdefghijklmnop\tq", 16, {"abcdefghijklmnop", "    q"}},
        {"あいうえおかきくけこ", 5, {"あい", "うえ", "おか", "きく", "けこ"}},
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ", 19, {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃ", "ﾄ"}},
        {"abcdefghijklmnoe\xCC\x81xyz", 16, {"abcdefghijklmnoe\xCC\x81", "xyz"}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(Build(c.line + "\n", 4, c.cpl, 1 << 20), c.lines) << c.line;
      // The same line last in the file, without a line end: nothing readable after it.
      EXPECT_EQ(Build(c.line, 4, c.cpl, 1 << 20), c.lines) << c.line;
    }
    // A character begun at a block's end whose continuation is broken in the bytes taken
    // one by one after the blocks, with a stray continuation byte further on making up the
    // byte count: cut as the careful walk cuts it.
    const std::string pad(15, 'a');
    const std::string tail(21, 'b');
    for (const std::string& line :
         {pad + "\xE3\x81" + "A\x81" + tail, pad + "\xC3" + "A\xA9" + tail,
          pad.substr(1) + "\xE3" + "A\x81\x81" + tail}) {
      for (const int cpl : {16, 80}) {
        EXPECT_EQ(Build(line + "\n", 4, cpl, 1 << 20),
                  Model(line, 4, static_cast<std::size_t>(cpl)))
            << line;
        EXPECT_EQ(Build(line, 4, cpl, 1 << 20), Model(line, 4, static_cast<std::size_t>(cpl)))
            << line;
      }
    }
  }
}

// The walk tells the cells of common characters apart without its table; for every
// character of one to three bytes it does so, it must give the width table's answer.
TEST(Utf8Walk, CellsKnownWithoutTheTableMatchTheWidthTable) {
  for (const bool wide : Walks()) {
    int known = 0;
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp < 0xE000) continue;
      unsigned char bytes[3] = {0, 0, 0};
      if (cp < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      } else {
        bytes[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      }
      const int cells = Utf8KnownCells(bytes, wide);
      if (cells < 0) continue;
      ++known;
      ASSERT_EQ(cells, platform::EastAsianCellWidth(cp))
          << std::hex << "U+" << cp << " wide " << wide;
    }
#ifdef __SSE2__
    // Kana, ideographs, full- and half-width forms and letters are all told apart.
    EXPECT_GT(known, 0x6000);
#endif
    // Bytes that start no well-formed character of one to three bytes are never known.
    for (unsigned b0 : {0x80u, 0xBFu, 0xC0u, 0xC1u, 0xE0u, 0xEDu, 0xF0u, 0xF4u, 0xFFu}) {
      const unsigned char bytes[3] = {static_cast<unsigned char>(b0), 0xA0, 0xA0};
      EXPECT_EQ(Utf8KnownCells(bytes, wide), -1) << std::hex << b0;
    }
  }
}

}  // namespace
}  // namespace folvet
