// The PDF writer's font engine against the painter's fonts on a 1200-dpi device: for
// the installed faces (the IPA faces, DejaVu, a bold face, a font with CFF outlines) at
// several sizes, weights and stretches, the same face (byte for byte the same tables),
// the same measurements, the same glyph for each character and the same advances as
// the painter's text layout; characters a face lacks come from the same fallback face;
// the face of a collection is read from its own directory.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

#include "folvet/print/fonts/font_engine.h"
#include "gui_app.h"
#include "platform/qt/qt_font.h"
#include "sfnt_file.h"

namespace folvet::fonts {
namespace {

QImage Device1200() {
  QImage image(1, 1, QImage::Format_RGB32);
  const int dots_per_metre = static_cast<int>(std::lround(1200 / 0.0254));
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  return image;
}

std::string View(const QByteArray& bytes) {
  return bytes.toStdString();
}

std::u32string Chars(const QString& s) {
  std::u32string out;
  for (char32_t c : s.toUcs4()) out += c;
  return out;
}

platform::FontRequest Request(const char* family, int pixels, int weight = 0, int stretch = 0,
                              bool italic = false) {
  platform::FontRequest r;
  r.family = family;
  r.pixel_size = pixels;
  r.weight = weight;
  r.stretch = stretch;
  r.italic = italic;
  return r;
}

std::unique_ptr<SizedFace> OpenFor(const platform::FontRequest& r) {
  const std::optional<FaceMatch> match = MatchFace(r);
  if (!match) return nullptr;
  return SizedFace::Open(match->face, r.pixel_size, r.stretch);
}

TEST(FontEngine, MeasuresAndPlacesGlyphsAsThePainterOnAPrinter) {
  test_support::EnsureGuiApp();
  const QImage device = Device1200();
  const QString text = QStringLiteral("Folvet AVAWTo 日本語 ｶﾅﾞ ({[|]}) 123 ｱ漢字、。");
  const platform::FontRequest cases[] = {
      Request("IPAGothic", 167),
      Request("IPAGothic", 150, 700),
      Request("IPAPGothic", 139),
      Request("IPAMincho", 200, 0, 142),
      Request("IPAPMincho", 233),
      Request("IPAPMincho", 97, 0, 60),
      Request("IPAGothic", 33, 0, 0, true),
      Request("DejaVu Sans", 167),
      Request("DejaVu Sans", 33),
      Request("DejaVu Sans", 121, 700),
      Request("DejaVu Sans Mono", 150, 0, 130),
      Request("Liberation Serif", 199, 400, 0, true),
      Request("C059", 183),
      Request("IPAGothic", 4000),
      Request("IPAPGothic", 7),
  };
  for (const platform::FontRequest& r : cases) {
    SCOPED_TRACE(r.family + " " + std::to_string(r.pixel_size) + " w" + std::to_string(r.weight) +
                 " s" + std::to_string(r.stretch) + (r.italic ? " italic" : ""));
    const QFont font = platform::QFontOf(r);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    const std::unique_ptr<SizedFace> face = OpenFor(r);
    ASSERT_NE(face, nullptr);

    // The same face: the tables that name and measure it agree byte for byte.
    const pdf::FontTables tables = face->Tables();
    for (const char* tag : {"head", "hhea", "maxp", "name", "OS/2", "cmap"}) {
      EXPECT_EQ(std::string(tables(tag)), View(raw.fontTable(tag))) << tag;
    }
    const std::optional<FaceMatch> match = MatchFace(r);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->family, raw.familyName().toStdString());

    const QFontMetricsF fm(font, &device);
    const FaceMetrics& m = face->metrics();
    EXPECT_EQ(m.ascent, fm.ascent());
    EXPECT_EQ(m.descent, fm.descent());
    EXPECT_EQ(m.height, fm.height());
    EXPECT_EQ(m.leading, fm.leading());
    EXPECT_EQ(m.average_char_width, fm.averageCharWidth());
    EXPECT_EQ(m.underline_pos, fm.underlinePos());
    EXPECT_EQ(m.line_width, fm.lineWidth());
    EXPECT_DOUBLE_EQ(m.strike_out_pos, fm.strikeOutPos());

    // The same glyph for every character, 0 where the face lacks one, and the same
    // advance for each glyph.
    for (char32_t c : Chars(text)) {
      const QList<quint32> qt = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
      ASSERT_EQ(qt.size(), 1);
      EXPECT_EQ(face->GlyphOf(c), qt[0]) << static_cast<unsigned>(c);
      if (qt[0] == 0) continue;
      EXPECT_EQ(face->Advance(qt[0]), raw.advancesForGlyphIndexes(qt)[0].x())
          << static_cast<unsigned>(c);
    }
  }
}

// Bold and italic come from the family's own faces where it has them, and are made up
// (emboldened, slanted) only where it has none: the IPA families have a regular face
// alone.
TEST(FontEngine, MakesUpOnlyTheStylesAFamilyLacks) {
  const struct {
    platform::FontRequest request;
    bool embolden, slant;
    const char* file_part;
  } cases[] = {
      {Request("IPAGothic", 100), false, false, ""},
      {Request("IPAGothic", 100, 700), true, false, ""},
      {Request("IPAGothic", 100, 600, 0, true), true, true, ""},
      {Request("IPAGothic", 100, 500, 0, true), false, true, ""},
      {Request("DejaVu Sans", 100, 700), false, false, "DejaVuSans-Bold."},
      {Request("DejaVu Sans", 100, 700, 0, true), false, false, "DejaVuSans-BoldOblique."},
      {Request("Liberation Serif", 100, 0, 0, true), false, false, "LiberationSerif-Italic."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.family + " w" + std::to_string(c.request.weight) +
                 (c.request.italic ? " italic" : ""));
    const std::optional<FaceMatch> match = MatchFace(c.request);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->embolden, c.embolden);
    EXPECT_EQ(match->slant, c.slant);
    EXPECT_NE(match->face.file.find(c.file_part), std::string::npos) << match->face.file;
  }
}

// The painter's text layout puts each glyph where the advances before it end, moved by
// the kerning pairs of faces that have a kerning table (DejaVu, Liberation; the IPA faces
// have none).
TEST(FontEngine, AdvancesAndKerningAddUpAsInTheTextLayout) {
  test_support::EnsureGuiApp();
  const QImage device = Device1200();
  const QString japanese = QStringLiteral("Proportional 明朝 text ｶﾅ AVAW 123");
  // (No "fi": the shaper makes a ligature of it, the engine does not.)
  const QString latin = QStringLiteral("AVAWAY To Ta LT P. Yo 'quoted' 123 WAVE");
  const struct {
    platform::FontRequest request;
    QString text;
  } cases[] = {
      {Request("IPAPMincho", 233), japanese},
      {Request("IPAPGothic", 139, 700), japanese},
      {Request("IPAGothic", 167, 0, 142), japanese},
      {Request("DejaVu Sans", 167), latin},
      {Request("Liberation Sans", 121, 700), latin},
      {Request("Liberation Sans", 121, 0, 130), latin},
      {Request("DejaVu Serif", 33), latin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.family);
    QTextLayout layout(c.text, platform::QFontOf(c.request), &device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    const std::unique_ptr<SizedFace> face = OpenFor(c.request);
    ASSERT_NE(face, nullptr);
    std::vector<double> ours;
    double x = 0;
    std::uint32_t last = 0;
    for (char32_t ch : Chars(c.text)) {
      const std::uint32_t gid = face->GlyphOf(ch);
      x += face->Kerning(last, gid);
      ours.push_back(x);
      x += face->Advance(gid);
      last = gid;
    }
    std::vector<double> qt;
    for (const QGlyphRun& run : line.glyphRuns()) {
      for (const QPointF& p : run.positions()) qt.push_back(p.x());
    }
    std::sort(qt.begin(), qt.end());
    EXPECT_EQ(ours, qt);
    EXPECT_EQ(x, line.naturalTextWidth());
  }
}

// A character the face lacks is drawn in the face the painter falls back to.
TEST(FontEngine, FallsBackToTheFacesThePainterTakes) {
  test_support::EnsureGuiApp();
  const QImage device = Device1200();
  for (const char* family : {"IPAGothic", "IPAPMincho", "DejaVu Sans"}) {
    const platform::FontRequest r = Request(family, 100);
    for (const QString& text : {QStringLiteral("Ա"), QStringLiteral("ა"), QStringLiteral("∰"),
                                QStringLiteral("ʤ"), QStringLiteral("日")}) {
      SCOPED_TRACE(std::string(family) + " " + text.toStdString());
      const std::unique_ptr<SizedFace> face = OpenFor(r);
      ASSERT_NE(face, nullptr);
      const char32_t c = Chars(text)[0];
      if (face->GlyphOf(c) != 0) continue;
      QTextLayout layout(text, platform::QFontOf(r), &device);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      const QList<QGlyphRun> runs = layout.lineAt(0).glyphRuns();
      ASSERT_EQ(runs.size(), 1);
      const std::optional<FaceId> fallback = FallbackFace(r, c);
      ASSERT_TRUE(fallback);
      const std::unique_ptr<SizedFace> other = SizedFace::Open(*fallback, 100);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(std::string(other->Tables()("name")), View(runs[0].rawFont().fontTable("name")));
      EXPECT_NE(other->GlyphOf(c), 0u);
    }
  }
  EXPECT_FALSE(FallbackFace(Request("IPAGothic", 100), 0x10FFFD)) << "a character no face has";
}

std::string ReadWhole(const std::string& path) {
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
  return f.readAll().toStdString();
}

TEST(FontEngine, TheFaceOfACollectionIsReadFromItsOwnDirectory) {
  const std::optional<FaceMatch> mono = MatchFace(Request("Liberation Mono", 40));
  const std::optional<FaceMatch> serif = MatchFace(Request("Liberation Serif", 40));
  ASSERT_TRUE(mono && serif);
  const test_support::SfntTables first = test_support::ReadSfnt(ReadWhole(mono->face.file));
  const test_support::SfntTables second = test_support::ReadSfnt(ReadWhole(serif->face.file));
  QTemporaryDir dir;
  const std::string path = dir.filePath("two-faces.ttc").toStdString();
  {
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const std::string ttc = test_support::SfntFile({first, second}, true);
    out.write(ttc.data(), static_cast<qint64>(ttc.size()));
  }
  for (int index : {1, 0}) {
    const std::unique_ptr<SizedFace> face = SizedFace::Open({path, index}, 40);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->id().Key(), path + "\n" + std::to_string(index));
    const test_support::SfntTables& want = index == 0 ? first : second;
    for (const auto& [tag, bytes] : want)
      EXPECT_EQ(std::string(face->Tables()(tag.c_str())), bytes) << tag;
    EXPECT_EQ(face->Tables()("zzzz"), "");
    EXPECT_EQ(face->PostScriptName(), index == 0 ? "LiberationMono" : "LiberationSerif");
  }
  EXPECT_EQ(SizedFace::Open({dir.filePath("none.ttf").toStdString(), 0}, 40), nullptr);
}

// A CFF glyph's outline lies inside the box Qt's outline of it fills, scaled to
// thousandths of the em.
TEST(FontEngine, OutlinesOfCffGlyphsMatchThePaintersShapes) {
  test_support::EnsureGuiApp();
  const platform::FontRequest r = Request("C059", 1000);
  const std::unique_ptr<SizedFace> face = OpenFor(r);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Tables()("glyf"), "") << "no TrueType outlines";
  const QRawFont raw = QRawFont::fromFont(platform::QFontOf(r));
  const pdf::Type3Font::Describe outlines = SizedFace::Outlines(face->id());
  for (char32_t c : {U'Q', U'o', U'g'}) {
    const std::uint32_t gid = face->GlyphOf(c);
    ASSERT_NE(gid, 0u);
    const pdf::Type3Glyph g = outlines(gid);
    const QRectF box = raw.pathForGlyph(gid).boundingRect();
    EXPECT_NEAR(g.x_min, box.left(), 2);
    EXPECT_NEAR(g.x_max, box.right(), 2);
    EXPECT_NEAR(g.y_max, -box.top(), 2);
    EXPECT_NEAR(g.y_min, -box.bottom(), 2);
    EXPECT_NEAR(g.advance, raw.advancesForGlyphIndexes(QList<quint32>{gid})[0].x(), 0.5);
    EXPECT_NE(g.path.find(" c\n"), std::string::npos);
    EXPECT_EQ(g.path.substr(g.path.size() - 2), "f\n");
  }
}

}  // namespace
}  // namespace folvet::fonts
