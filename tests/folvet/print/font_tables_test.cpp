// The tables the PDF writer embeds are those Qt draws with, byte for byte: read in place
// from the font file fontconfig names (and from the right face of a collection), or
// copied out of Qt for a font that has no file.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QTemporaryDir>

#include "folvet/print/qt/font_tables.h"
#include "gui_app.h"
#include "sfnt_file.h"

namespace folvet {
namespace {

using test_support::SfntTables;

std::string ReadWhole(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll().toStdString();
}

std::string QtTable(const QRawFont& raw, const std::string& tag) {
  return raw.fontTable(tag.c_str()).toStdString();
}

// Every table of `tables` is there as Qt has it, and a table the font lacks is empty.
void ExpectQtsTables(const FontTableSource& source, const QRawFont& raw, const SfntTables& tables) {
  ASSERT_FALSE(tables.empty());
  for (const auto& [tag, bytes] : tables) {
    EXPECT_EQ(std::string(source.tables(tag.c_str())), QtTable(raw, tag)) << tag;
  }
  EXPECT_EQ(source.tables("zzzz"), "");
}

QRawFont RawOf(const QString& family, bool bold = false) {
  QFont font(family);
  font.setPixelSize(40);
  font.setBold(bold);
  return QRawFont::fromFont(font);
}

TEST(FontTables, InstalledFontsAreReadFromTheirFiles) {
  test_support::EnsureGuiApp();
  for (const auto& [family, bold] : {std::pair<QString, bool>{"IPAGothic", false},
                                     {"Liberation Sans", false},
                                     {"Liberation Sans", true}}) {
    SCOPED_TRACE(family.toStdString() + (bold ? " bold" : ""));
    const QRawFont raw = RawOf(family, bold);
    ASSERT_EQ(raw.familyName(), family);
    const FontTableSource source = TablesOf(raw);
    ASSERT_FALSE(source.file.empty()) << "the file was found";
    EXPECT_EQ(source.face, 0);
    ExpectQtsTables(source, raw,
                    test_support::ReadSfnt(ReadWhole(QString::fromStdString(source.file))));
  }
}

// "Liberation" renamed in a name table, to a family nothing else has.
std::string Renamed(std::string name, const std::string& to) {
  const std::string from = "Liberation";
  std::string wide_from, wide_to;
  for (std::size_t i = 0; i < from.size(); ++i) {
    wide_from += {'\0', from[i]};
    wide_to += {'\0', to[i]};
  }
  for (const auto& [f, t] : {std::pair{from, to}, std::pair{wide_from, wide_to}}) {
    for (std::size_t at = name.find(f); at != std::string::npos; at = name.find(f, at))
      name.replace(at, f.size(), t);
  }
  return name;
}

TEST(FontTables, TheFaceOfACollectionIsReadFromItsOwnDirectory) {
  test_support::EnsureGuiApp();
  const QString mono = QString::fromStdString(TablesOf(RawOf("Liberation Mono")).file);
  const QString serif = QString::fromStdString(TablesOf(RawOf("Liberation Serif")).file);
  ASSERT_FALSE(mono.isEmpty());
  ASSERT_FALSE(serif.isEmpty());
  SfntTables first = test_support::ReadSfnt(ReadWhole(mono));
  SfntTables second = test_support::ReadSfnt(ReadWhole(serif));
  first["name"] = Renamed(first["name"], "Collectio1");
  second["name"] = Renamed(second["name"], "Collectio2");
  QTemporaryDir dir;
  const QString path = dir.filePath("two-faces.ttc");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  const std::string ttc = test_support::SfntFile({first, second});
  out.write(ttc.data(), static_cast<qint64>(ttc.size()));
  out.close();
  const int id = QFontDatabase::addApplicationFont(path);
  ASSERT_NE(id, -1);

  const QRawFont raw = RawOf("Collectio2 Serif");
  ASSERT_EQ(raw.familyName(), "Collectio2 Serif");
  const FontTableSource source = TablesOf(raw);
  EXPECT_EQ(source.file, path.toStdString());
  EXPECT_EQ(source.face, 1);
  ExpectQtsTables(source, raw, second);
  QFontDatabase::removeApplicationFont(id);
}

TEST(FontTables, AFontWithoutAFileIsCopiedOutOfQt) {
  test_support::EnsureGuiApp();
  const FontTableSource installed = TablesOf(RawOf("Liberation Sans"));
  ASSERT_FALSE(installed.file.empty());
  // The same font with another modification date: no file holds this one.
  SfntTables tables = test_support::ReadSfnt(ReadWhole(QString::fromStdString(installed.file)));
  tables["head"][35] = static_cast<char>(tables["head"][35] ^ 1);
  const std::string data = test_support::SfntFile({tables});
  const QRawFont raw(QByteArray(data.data(), static_cast<qsizetype>(data.size())), 40);
  ASSERT_TRUE(raw.isValid());
  const FontTableSource source = TablesOf(raw);
  EXPECT_EQ(source.file, "");
  // Copied when the font is made (a face belongs to the thread that loaded it): the
  // tables the writer reads, no others.
  SfntTables read;
  for (const char* tag : kWriterTableTags) {
    if (tables.count(tag)) read[tag] = tables[tag];
  }
  ExpectQtsTables(source, raw, read);
  EXPECT_EQ(source.tables("GPOS"), "");
  EXPECT_EQ(source.tables("glyf").data(), source.tables("glyf").data()) << "copied once";
}

}  // namespace
}  // namespace folvet
