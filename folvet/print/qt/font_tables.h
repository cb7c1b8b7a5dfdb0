// Where the PDF writer reads the tables of a font Qt draws with. When fontconfig names
// the file (and, in a collection, the face) Qt loaded the font from, the file is mapped
// read-only and the tables are read where they lie: a subset then touches only the
// outlines it keeps. Otherwise each table is copied out of Qt once, when first asked for.
// Either way no table is fetched twice.
// Main thread to make; the tables function may be called from any thread and keeps the
// mapping or the copies alive as long as it lives.
#pragma once

#include <QRawFont>
#include <string>

#include "folvet/print/pdf/truetype.h"

namespace folvet {

struct FontTableSource {
  pdf::FontTables tables;
  std::string file;  // the mapped font file; empty when the tables come from Qt
  int face = 0;      // the face of a collection
};

FontTableSource TablesOf(const QRawFont& raw);

// The tables a TrueType program and its subset read: all a font without a file keeps.
inline constexpr const char* kWriterTableTags[] = {"head", "hhea", "maxp", "hmtx", "post",
                                                   "glyf", "loca", "cvt ", "fpgm", "prep"};

}  // namespace folvet
