// Text forms of stored values: decimal numbers, the font text, and the settings block
// with its hex pieces.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "folvet/outputset/devmode.h"
#include "folvet/outputset/font_text.h"
#include "folvet/outputset/number_text.h"

namespace folvet {
namespace {

// Leading blanks and one sign are skipped, then digits are read up to the first other character.
// The sign must touch its digits, so "- 3" gives 0, and "0x1F" stops at the x. Values beyond int
// are held at INT_MAX or INT_MIN instead of wrapping.
TEST(ParseCIntTest, ReadsLikeTheCLibrary) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"92", 92},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"  \t-7", -7},
      {"+15", 15},
      {"- 3", 0},
      {"0x1F", 0},
      {"99999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCInt(c.text), c.value) << '"' << c.text << '"';
}

// Pins the order of the nine numbers and the face name, then writes the font back to prove that
// both directions agree on it.
TEST(FontTextTest, FactoryTextReadsIntoEveryField) {
  const platform::LogFont f = FontFromText("-11,400,0,0,128,3,2,1,17,ＭＳ ゴシック");
  EXPECT_EQ(f.lfHeight, -11);
  EXPECT_EQ(f.lfWeight, 400);
  EXPECT_EQ(f.lfUnderline, 0);
  EXPECT_EQ(f.lfStrikeOut, 0);
  EXPECT_EQ(f.lfCharSet, 128);
  EXPECT_EQ(f.lfOutPrecision, 3);
  EXPECT_EQ(f.lfClipPrecision, 2);
  EXPECT_EQ(f.lfQuality, 1);
  EXPECT_EQ(f.lfPitchAndFamily, 17);
  EXPECT_EQ(f.lfFaceName, "ＭＳ ゴシック");
  EXPECT_EQ(FontToText(f), "-11,400,0,0,128,3,2,1,17,ＭＳ ゴシック");
}

// lfItalic and lfWidth have no place in the text, so they come back as 0. They are cleared in f
// before the final comparison, which would otherwise fail on them.
TEST(FontTextTest, RoundTripKeepsOnlyStoredFields) {
  platform::LogFont f = FallbackFont();
  f.lfWeight = 700;
  f.lfUnderline = 1;
  f.lfItalic = 1;
  f.lfWidth = 9;
  const platform::LogFont back = FontFromText(FontToText(f));
  EXPECT_EQ(FontToText(f), "-12,700,1,0,128,5,0,0,0,ＭＳ 明朝");
  EXPECT_EQ(back.lfItalic, 0);
  EXPECT_EQ(back.lfWidth, 0);
  f.lfItalic = 0;
  f.lfWidth = 0;
  EXPECT_EQ(back, f);
}

TEST(FontTextTest, DamagedTextStopsAtTheFirstMismatch) {
  // The columns sample different depths of the text: height is the first number, weight the
  // second, charset the fifth, and the face comes last. Together they show how far reading got.
  // Fields read before the mismatch keep their values, so "-11 ,400" still yields the height. For
  // the one-byte case, 384 is 256 + 128 and leaves 128.
  const struct {
    const char* text;
    int height, weight, charset;
    const char* face;
  } cases[] = {
      {"-11,400", -11, 400, 0, ""},                          // fields not reached stay 0
      {"Gothic", 0, 0, 0, ""},                               // no number at all
      {"-11 ,400,0,0,128,3,2,1,17,X", -11, 0, 0, ""},        // separator must follow at once
      {" -11, 400,0,0,128,3,2,1,17,X", -11, 400, 128, "X"},  // blanks before numbers are fine
      {"1,2,0,0,384,0,0,0,0,X", 1, 2, 128, "X"},             // one-byte fields keep low 8 bits
      {"1,2,0,0,-1,0,0,0,0,X", 1, 2, 255, "X"},
      {"1,2,0,0,0,0,0,0,0,", 1, 2, 0, ""},                // empty face
      {"1,2,0,0,0,0,0,0,0,Face,Other", 1, 2, 0, "Face"},  // face ends at a comma
  };
  for (const auto& c : cases) {
    const platform::LogFont f = FontFromText(c.text);
    EXPECT_EQ(f.lfHeight, c.height) << c.text;
    EXPECT_EQ(f.lfWeight, c.weight) << c.text;
    EXPECT_EQ(f.lfCharSet, c.charset) << c.text;
    EXPECT_EQ(f.lfFaceName, c.face) << c.text;
  }
}

TEST(FontTextTest, LongFaceIsCutOnACharacterBoundary) {
  // Twelve three-byte characters: 36 bytes, cut to ten characters (30 bytes), not 31.
  std::string face;
  for (int i = 0; i < 12; ++i) face += "ゴ";
  const platform::LogFont f = FontFromText("1,2,0,0,0,0,0,0,0," + face);
  // A 31st byte would be the first byte of the eleventh character and leave broken UTF-8 at the
  // end.
  EXPECT_EQ(f.lfFaceName.size(), 30u);
  EXPECT_EQ(f.lfFaceName, face.substr(0, 30));
}

// Sets values that differ from one another, so that fields swapped in writing or reading show up
// in the round trip. The option value "a=b" requires the reader to split at the first equals sign
// only.
DevModeFields SampleFields() {
  DevModeFields f;
  f.printer_name = "Office_Laser";
  f.paper_size = kPaperA3;
  f.paper_width = 2970;
  f.paper_length = 4200;
  f.orientation = kLandscape;
  f.copies = 3;
  f.duplex = kDuplexShortEdge;
  f.color = kColor;
  f.resolution_x = 600;
  f.resolution_y = -1;
  f.media = "iso_a3_297x420mm";
  f.options = {{"InputSlot", "Tray2"}, {"print-quality", "5"}, {"Note", "a=b"}};
  return f;
}

TEST(DevModeTest, BuildsTheDocumentedLayoutAndReadsItBack) {
  const DevModeFields f = SampleFields();
  const std::string block = BuildDevMode(f);
  // The explicit length keeps the embedded NULs, where a plain C string would end after "Tray2".
  // Each entry is name=value plus a NUL, so 16 + 16 + 9 = 41 bytes.
  const std::string tail = std::string("InputSlot=Tray2\0print-quality=5\0Note=a=b\0", 41);
  ASSERT_EQ(block.size(), kDevModeBaseSize + tail.size());
  // Bytes 0 and 1 hold the base size and bytes 2 and 3 the size of the option tail, low byte
  // first. The casts matter because char may be signed, which would turn sizes above 127 negative.
  EXPECT_EQ(static_cast<unsigned char>(block[0]), kDevModeBaseSize);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(static_cast<unsigned char>(block[2]), tail.size());
  EXPECT_EQ(block.substr(4, 4), "FVDM");
  EXPECT_EQ(block.substr(8, 13), std::string("Office_Laser\0", 13));
  EXPECT_EQ(block.substr(kDevModeBaseSize), tail);
  EXPECT_EQ(DevModeLength(block), block.size());
  EXPECT_EQ(ParseDevMode(block), f);

  // Trailing bytes beyond the block's own sizes (a larger stored size) are not part of it.
  EXPECT_EQ(DevModeLength(block + std::string(10, '\0')), block.size());
  EXPECT_EQ(ParseDevMode(block + "junk"), f);
}

TEST(DevModeTest, UnstorableOptionsAndLongNamesAreLeftOut) {
  DevModeFields f;
  f.printer_name = std::string(40, 'p');
  // An equals sign in a name would move the split when read back, and a NUL in a value would end
  // the entry early. Such options are dropped whole, as is one with an empty name, and only "ok"
  // remains.
  f.options = {{"", "x"}, {"a=b", "c"}, {"ok", "1"}, {"nul", std::string("a\0b", 3)}};
  const std::optional<DevModeFields> back = ParseDevMode(BuildDevMode(f));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->printer_name, std::string(31, 'p'));
  ASSERT_EQ(back->options.size(), 1u);
  EXPECT_EQ(back->options[0], std::make_pair(std::string("ok"), std::string("1")));
}

TEST(DevModeTest, BlocksThatLieAboutTheirSizeAreRefused) {
  const std::string good = BuildDevMode(SampleFields());
  // Rewrites both size fields on a copy of the good block, low byte first, so each case differs
  // from a valid block only in its sizes.
  auto with_sizes = [&](unsigned size, unsigned extra) {
    std::string b = good;
    b[0] = static_cast<char>(size & 0xFF);
    b[1] = static_cast<char>(size >> 8);
    b[2] = static_cast<char>(extra & 0xFF);
    b[3] = static_cast<char>(extra >> 8);
    return b;
  };
  std::string unsigned_block = good;
  // Byte 5 lies inside the "FVDM" mark at bytes 4 to 7, so the sizes stay right and only the mark
  // is wrong.
  unsigned_block[5] = 'X';
  const struct {
    const char* what;
    std::string block;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", good.substr(0, 100)},
      {"no signature", unsigned_block},
      {"dmSize below the header", with_sizes(10, 0)},
      {"extra runs past the end", with_sizes(148, 0xFFFF)},
      {"dmSize runs past the end", with_sizes(0xFFFF, 0)},
      {"all zero", std::string(148, '\0')},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(DevModeLength(c.block)) << c.what;
    EXPECT_FALSE(ParseDevMode(c.block)) << c.what;
  }
}

TEST(DevModeTest, OptionTailWithoutSeparatorsIsReadToItsEnd) {
  std::string block = BuildDevMode(DevModeFields());
  const std::string tail = std::string("junk\0=novalue\0last=1", 20);
  // The tail size must grow with the appended bytes, or they would count as trailing bytes and be
  // ignored. Setting the low byte is enough for 20, as the block was built without options.
  block[2] = static_cast<char>(tail.size());
  block += tail;
  const std::optional<DevModeFields> f = ParseDevMode(block);
  ASSERT_TRUE(f);
  // "junk" has no equals sign and "=novalue" no name, so both are skipped without stopping the
  // reading. "last=1" has no closing NUL and ends where the tail ends.
  ASSERT_EQ(f->options.size(), 1u);
  EXPECT_EQ(f->options[0].first, "last");
  EXPECT_EQ(f->options[0].second, "1");
}

TEST(DevModeHexTest, HexTextConvertsBothWays) {
  EXPECT_EQ(BytesToHex(std::string("\x00\x1f\xa0\xff", 4)), "001FA0FF");
  const struct {
    const char* hex;
    std::size_t size;
    std::string bytes;
  } cases[] = {
      {"001FA0FF", 4, std::string("\x00\x1f\xa0\xff", 4)},
      {"abcd", 2, "\xab\xcd"},  // lower case accepted
      {"1G", 1, "\x10"},        // non-hex characters are 0 nibbles
      {"ZZ", 1, std::string(1, '\0')},
      {"4", 2, std::string("\x40\x00", 2)},  // short text padded with zeros
      {"414243", 2, "AB"},                   // longer text cut
      {"", 0, ""},
  };
  // The requested size decides the length of the result, whatever the length of the text.
  for (const auto& c : cases) EXPECT_EQ(HexToBytes(c.hex, c.size), c.bytes) << c.hex;
}

TEST(DevModeHexTest, PiecesOfEightyCharacters) {
  // 440 characters make five full pieces and a last one of 440 - 5 * 80 = 40, which is not padded.
  const std::vector<std::string> pieces = SplitHexPieces(std::string(440, 'A'));
  ASSERT_EQ(pieces.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pieces[i].size(), 80u);
  EXPECT_EQ(pieces[5].size(), 40u);
  EXPECT_TRUE(SplitHexPieces("").empty());
  // The first piece carries no number, so the second is "DevMode1" and the suffix equals the
  // piece's zero-based index.
  EXPECT_EQ(DevModePieceName(0), "DevMode");
  EXPECT_EQ(DevModePieceName(1), "DevMode1");
  EXPECT_EQ(DevModePieceName(12), "DevMode12");
}

}  // namespace
}  // namespace folvet
