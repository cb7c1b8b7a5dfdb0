/*
 * Feeds good and damaged pictures to QtPictureLoader by path, and to DecodeBitmap,
 * CheckEnhancedMetafile and DecodeMetafile as plain bytes. The inputs are built in memory, and the
 * fixture writes them into a temporary folder when a test goes through the loader. Readable
 * pictures are judged by their size, and some by their pixels too; unreadable ones must come back
 * as an empty result. The truncated and randomly changed inputs may go either way, so there the
 * test is mainly that decoding and drawing finish.
 */
#include "platform/qt/image_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>
#include <random>

#include "emf_builder.h"
#include "gui_app.h"

namespace platform {
namespace {

// Least significant byte first, the order BMP fields are stored in: 24 becomes 18 00 in hex.
void Append16(std::string* s, int v) {
  for (int k = 0; k < 2; ++k) s->push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
// A negative value leaves its two's complement bytes, so -5 is written as FB FF FF FF.
void Append32(std::string* s, std::int64_t v) {
  for (int k = 0; k < 4; ++k) s->push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// A bottom-up 24-bit BMP of w x h pixels, each (r, g, b), in the classic layout:
// file header, 40-byte information header, rows padded to 4 bytes.
std::string Bmp24(int w, int h, int r, int g, int b, std::int64_t claimed_w = 0,
                  std::int64_t claimed_h = 0) {
  // Rounds three bytes a pixel up to a multiple of 4: a width of 3 gives 9, then 12; a width of 16
  // gives 48 and needs no padding.
  int row = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  // The 54 is 14 bytes of file header plus 40 of information header. The size comes from the real
  // w and h, even when the header claims others.
  Append32(&s, 54 + row * h);
  Append32(&s, 0);
  Append32(&s, 54);
  Append32(&s, 40);
  // A claim of 0 means the real size. Any other claim changes the header alone, so the file can
  // promise far more pixels than it holds.
  Append32(&s, claimed_w ? claimed_w : w);
  Append32(&s, claimed_h ? claimed_h : h);
  Append16(&s, 1);
  Append16(&s, 24);
  for (int k = 0; k < 6; ++k) Append32(&s, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // BMP stores the blue byte first.
      s.push_back(static_cast<char>(b));
      s.push_back(static_cast<char>(g));
      s.push_back(static_cast<char>(r));
    }
    s.append(static_cast<std::size_t>(row - w * 3), '\0');
  }
  return s;
}

QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Each test gets a fixture of its own, so file names such as "a.emf" can't clash, and the folder
// goes away with the fixture.
class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::EnsureGuiApp();
    ASSERT_TRUE(dir_.isValid());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // caller opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  QTemporaryDir dir_;
  QtPictureLoader loader_;
};

TEST_F(ImageLoaderTest, ReadsBitmapsOfAnyFormatQtKnows) {
  std::string bmp = Write("a.bmp", Bmp24(3, 2, 10, 20, 30));
  auto picture = loader_.LoadBitmap(bmp);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->IsMetafile());
  EXPECT_EQ(picture->GetSize(), (Size{3, 2}));
  // The three channel values differ, so a swap of red and blue would show. Pixel (2, 1) is the
  // last of the last row.
  EXPECT_EQ(static_cast<QtPicture&>(*picture).image().pixel(2, 1), qRgb(10, 20, 30));

  QImage png(5, 4, QImage::Format_ARGB32);
  png.fill(qRgba(1, 2, 3, 128));
  std::string png_path = dir_.filePath("b.png").toStdString();
  ASSERT_TRUE(png.save(QString::fromStdString(png_path)));
  auto from_png = loader_.LoadBitmap(png_path);
  ASSERT_TRUE(from_png);
  EXPECT_EQ(from_png->GetSize(), (Size{5, 4}));
}

TEST_F(ImageLoaderTest, FilesThatAreMissingEmptyOrNotFilesLoadAsNothing) {
  std::string fifo = dir_.filePath("fifo").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading would block
  for (const std::string& path :
       {dir_.filePath("missing.bmp").toStdString(), Write("empty.bmp", ""),
        dir_.path().toStdString(), fifo, std::string()}) {
    EXPECT_FALSE(loader_.LoadBitmap(path)) << path;
    EXPECT_FALSE(loader_.LoadMetafile(path)) << path;
  }
}

TEST_F(ImageLoaderTest, DamagedOrHugeBitmapsAreRefusedWithoutReadingPastTheirEnd) {
  // The file is 54 + 16 * 48 = 822 bytes long, so the cuts run from 0, an empty input, to 819.
  const std::string good = Bmp24(16, 16, 255, 0, 0);
  // Every truncation of a good file: each either decodes or is refused, never crashes.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    auto picture = DecodeBitmap(Bytes(good.substr(0, cut)));
    if (picture) {
      EXPECT_GT(picture->GetSize().cx, 0);
    }
  }
  // The header claims 100000 x 100000 pixels, about 30 GB at three bytes each, while only 16 bytes
  // of pixels follow.
  EXPECT_FALSE(DecodeBitmap(Bytes(Bmp24(2, 2, 0, 0, 0, 100000, 100000))));
  EXPECT_FALSE(DecodeBitmap(Bytes(Bmp24(2, 2, 0, 0, 0, 0x7FFFFFFF, 1))));
  EXPECT_FALSE(DecodeBitmap(Bytes(Bmp24(2, 2, 0, 0, 0, -5, 2))));
  EXPECT_FALSE(DecodeBitmap(Bytes("BMnot a bitmap at all")));
}

TEST_F(ImageLoaderTest, EnhancedMetafilesPlayScaledIntoTheirRectangle) {
  // Drawn at twice its size, the rectangle from (10, 10) to (90, 40) covers (20, 20) to (180, 80).
  // The two white pixels checked lie outside it.
  std::string emf = test_support::EmfBuilder(100, 50).Rectangle(10, 10, 90, 40, 255, 0, 0).Bytes();
  auto picture = loader_.LoadMetafile(Write("a.emf", emf));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->IsMetafile());
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    static_cast<QtPicture&>(*picture).Draw(&painter, QRectF(0, 0, 200, 100));
  }
  EXPECT_EQ(image.pixel(100, 50), qRgb(255, 0, 0));  // inside the rectangle, scaled by 2
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(195, 95), qRgb(255, 255, 255));
}

TEST_F(ImageLoaderTest, SvgFilesAreMetafilesToo) {
  auto picture =
      loader_.LoadMetafile(Write("a.svg",
                                 "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
                                 "<rect width='10' height='20' fill='blue'/></svg>"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetSize(), (Size{10, 20}));
  EXPECT_FALSE(loader_.LoadMetafile(Write("b.svg", "plain text, not a picture")));
}

TEST_F(ImageLoaderTest, MetafilesWhoseRecordsRunOutsideTheFileAreRefused) {
  const std::string good =
      test_support::EmfBuilder(40, 40).Rectangle(0, 0, 20, 20, 0, 0, 255).Bytes();
  qsizetype length = 0;
  ASSERT_TRUE(CheckEnhancedMetafile(Bytes(good), &length));
  EXPECT_EQ(length, static_cast<qsizetype>(good.size()));

  // Returns a copy with four bytes replaced and the length unchanged. Calls can be nested to
  // change two fields, as the description cases do.
  auto set_u32 = [](const std::string& s, std::size_t at, std::uint32_t v) {
    std::string le;
    for (int k = 0; k < 4; ++k) le.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s.substr(0, at) + le + s.substr(at + 4);
  };
  auto with_u32 = [&](std::size_t at, std::uint32_t v) { return set_u32(good, at, v); };
  // The header record takes the first 88 bytes. A record starts with its type and then its size,
  // so the first record's size is at 88 + 4.
  const std::size_t first_record = 88;
  // Offsets 60 and 64 hold the description's length in 16-bit characters and its place. Eight
  // characters at 80 end at 96, past the header's 88. The huge length doubled, plus 76, would wrap
  // round to 74 in 32 bits and seem to fit.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header only", good.substr(0, 88)},
      {"cut inside a record", good.substr(0, good.size() - 6)},
      {"no end record", good.substr(0, good.size() - 20)},
      {"record longer than the file", with_u32(first_record + 4, 0x7FFFFFF0)},
      {"record of size 0", with_u32(first_record + 4, 0)},
      {"record size not a multiple of 4", with_u32(first_record + 4, 26)},
      {"wrong signature", with_u32(40, 0x12345678)},
      {"header size too small", with_u32(4, 8)},
      // The converter reads the header's description and pixel format where the header
      // says they are; outside the header record they are refused.
      {"description past the header", set_u32(with_u32(60, 8), 64, 80)},
      {"description of huge length", set_u32(with_u32(60, 0x7FFFFFFF), 64, 76)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CheckEnhancedMetafile(Bytes(c.bytes), &length)) << c.what;
    EXPECT_FALSE(DecodeMetafile(Bytes(c.bytes))) << c.what;
  }
}

TEST_F(ImageLoaderTest, RandomlyDamagedMetafilesNeverCrashTheLoader) {
  const std::string good = test_support::EmfBuilder(64, 64)
                               .Rectangle(0, 0, 32, 32, 255, 0, 0)
                               .Rectangle(16, 16, 60, 60, 0, 255, 0)
                               .Bytes();
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 random(12345);
  QImage image(64, 64, QImage::Format_RGB32);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    // One to eight bytes are overwritten; a place may be hit twice or get the value it already
    // had.
    int changes = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < changes; ++k) {
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    }
    auto picture = DecodeMetafile(Bytes(bytes));
    // Some damaged files still decode, and those are drawn as well. The image's pixels are never
    // read.
    if (picture) {
      QPainter painter(&image);
      picture->Draw(&painter, QRectF(0, 0, 64, 64));
    }
  }
}

}  // namespace
}  // namespace platform
