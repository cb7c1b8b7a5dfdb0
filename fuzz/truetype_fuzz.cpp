// The TrueType subsetter on damaged fonts: it reads no table past its end, and a subset
// it makes is a font file whose table directory lies inside it and, when the font's
// measurements read, whose measurements read again.
//
// Input: 1 byte n, n big-endian 16-bit glyph ids, then tables, each a 4-byte tag, a
// big-endian 16-bit length and that many bytes.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "folvet/print/pdf/truetype.h"
#include "fuzz_support.h"

namespace {

std::uint32_t Get(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

using Tables = std::map<std::string, std::string>;

folvet::pdf::FontTables Source(const Tables& tables) {
  return [&tables](const char* tag) {
    auto it = tables.find(tag);
    return it == tables.end() ? std::string() : it->second;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  std::set<std::uint32_t> glyphs;
  for (int n = in.Byte(); n > 0; --n) glyphs.insert(in.Byte() << 8 | in.Byte());
  const std::string rest = in.Rest();
  Tables tables;
  for (std::size_t at = 0; at + 6 <= rest.size();) {
    const std::string tag = rest.substr(at, 4);
    const std::size_t length = Get(rest, at + 4, 2);
    at += 6;
    tables[tag] = rest.substr(at, length);
    at += length;
  }
  const auto metrics = folvet::pdf::ReadTrueTypeMetrics(Source(tables));
  if (metrics) {
    for (std::uint32_t gid : glyphs) (void)metrics->AdvanceOf(gid);
  }
  const auto subset = folvet::pdf::SubsetTrueType(Source(tables), glyphs);
  if (!subset) return 0;
  const std::string& font = *subset;
  FUZZ_CHECK(font.size() >= 12);
  const std::uint32_t count = Get(font, 4, 2);
  FUZZ_CHECK(12 + count * 16 <= font.size());
  Tables again;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t rec = 12 + i * 16;
    const std::uint64_t offset = Get(font, rec + 8, 4), length = Get(font, rec + 12, 4);
    FUZZ_CHECK(offset + length <= font.size());
    again[font.substr(rec, 4)] = font.substr(offset, length);
  }
  // A font whose measurements read gives a subset whose measurements read (unless every
  // glyph kept is empty, which leaves an empty glyf table, read as none).
  if (metrics && !again["glyf"].empty()) {
    FUZZ_CHECK(folvet::pdf::ReadTrueTypeMetrics(Source(again)).has_value());
  }
  return 0;
}
