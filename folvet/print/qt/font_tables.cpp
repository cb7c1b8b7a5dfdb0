#include "folvet/print/qt/font_tables.h"

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace folvet {
namespace {

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A font file mapped read-only and the table directory of one of its faces.
struct MappedFace {
  QFile file;
  std::optional<pdf::SfntFace> face;
};

// The face `index` of `path`, when it is the face `raw` draws with: the tables that name
// and measure a face (head holds the whole file's checksum) agree byte for byte.
std::shared_ptr<MappedFace> MapFace(const QString& path, int index, const QRawFont& raw) {
  auto mapped = std::make_shared<MappedFace>();
  mapped->file.setFileName(path);
  if (!mapped->file.open(QIODevice::ReadOnly) || mapped->file.size() <= 0) return nullptr;
  const uchar* bytes = mapped->file.map(0, mapped->file.size());
  if (!bytes) return nullptr;
  mapped->face = pdf::SfntFace::Parse(
      {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(mapped->file.size())}, index);
  if (!mapped->face) return nullptr;
  for (const char* tag : {"head", "hhea", "maxp", "name"}) {
    if (View(raw.fontTable(tag)) != mapped->face->Table(tag)) return nullptr;
  }
  return mapped;
}

struct FontFile {
  QString path;
  int index = 0;
  bool same_style = false;
};

// The files fontconfig knows for the family of `raw`, those of its style first.
std::vector<FontFile> FilesOf(const QRawFont& raw) {
  std::vector<FontFile> files;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, nullptr);
  const QByteArray family = raw.familyName().toUtf8();
  const QByteArray style = raw.styleName().toUtf8();
  if (pattern && objects &&
      FcPatternAddString(pattern, FC_FAMILY,
                         reinterpret_cast<const FcChar8*>(family.constData()))) {
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
          continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FcChar8* face_style = nullptr;
        const bool same_style =
            FcPatternGetString(set->fonts[i], FC_STYLE, 0, &face_style) == FcResultMatch &&
            face_style && style == reinterpret_cast<const char*>(face_style);
        // The low 16 bits number the face in a collection; the rest a variable font's
        // named instance, whose tables are its face's.
        files.push_back(
            {QString::fromUtf8(reinterpret_cast<const char*>(file)), index & 0xFFFF, same_style});
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  std::stable_partition(files.begin(), files.end(), [](const FontFile& f) { return f.same_style; });
  return files;
}

// Tables copied out of Qt, all those a TrueType program and its subset read, when made:
// a face belongs to the thread that loaded it and goes when that thread ends (a layout
// lane's ends before the document writes its fonts), so nothing is fetched later.
class CopiedTables {
 public:
  explicit CopiedTables(const QRawFont& raw) {
    for (const char* tag : kWriterTableTags) {
      tables_.emplace(tag, raw.fontTable(tag));
    }
  }
  std::string_view Table(const char* tag) const {
    const auto it = tables_.find(tag);
    return it == tables_.end() ? std::string_view() : View(it->second);
  }

 private:
  std::map<std::string, QByteArray> tables_;  // QByteArray's bytes stay where they are
};

}  // namespace

FontTableSource TablesOf(const QRawFont& raw) {
  for (const FontFile& f : FilesOf(raw)) {
    if (std::shared_ptr<MappedFace> mapped = MapFace(f.path, f.index, raw)) {
      return {[mapped](const char* tag) { return mapped->face->Table(tag); }, f.path.toStdString(),
              f.index};
    }
  }
  auto copied = std::make_shared<CopiedTables>(raw);
  return {[copied](const char* tag) { return copied->Table(tag); }, std::string(), 0};
}

}  // namespace folvet
