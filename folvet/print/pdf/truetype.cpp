/*
 * Reads big-endian TrueType data in place and builds a smaller font file from it. Parsing a file
 * checks its table directory once and leaves sorted views, which a caller can serve as the table
 * function the other two entry points take. One of those gathers measurements and rejects fonts
 * without glyf outlines; the other follows composite glyphs to their parts, then rebuilds glyf,
 * loca, the directory and the checksums. Reads past the end of a table give zero, so size checks
 * stand where a zero would mislead. No state is shared between calls.
 */
#include "folvet/print/pdf/truetype.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace folvet::pdf {
namespace {

// Big-endian, and zero when the two bytes are not both there, so a truncated table reads as zeros
// instead of running past its view.
std::uint32_t U16(std::string_view s, std::size_t at) {
  if (at + 2 > s.size()) return 0;
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 8) |
         static_cast<unsigned char>(s[at + 1]);
}
// The narrowing to 16 bits brings the sign back: bytes FF FE read as 65534 and come out as -2.
int S16(std::string_view s, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(s, at)));
}
std::uint32_t U32(std::string_view s, std::size_t at) {
  return (U16(s, at) << 16) | U16(s, at + 2);
}
// Overwrites bytes in place and checks nothing: the string must already reach at + 2.
void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>((v >> 8) & 0xFF);
  s[at + 1] = static_cast<char>(v & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v >> 16);
  Put16(s, at + 2, v & 0xFFFF);
}
void Append16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
void Append32(std::string& s, std::uint32_t v) {
  Append16(s, v >> 16);
  Append16(s, v & 0xFFFF);
}

// Sums big-endian 32-bit words modulo 2^32, with a short last word filled up by zeros. The five
// bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001, the same as after padding, so a table can
// be summed before it is padded.
std::uint32_t Checksum(std::string_view data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word <<= 8;
      if (i + k < data.size()) word |= static_cast<unsigned char>(data[i + k]);
    }
    sum += word;
  }
  return sum;
}

// Where each glyph's outline lies in glyf, from loca; empty when loca does not fit.
std::vector<std::uint32_t> ReadLoca(std::string_view loca, bool long_format, int num_glyphs,
                                    std::size_t glyf_size) {
  // One entry more than there are glyphs: glyph i runs from entry i to entry i + 1, and the last
  // entry closes the last glyph.
  const std::size_t count = static_cast<std::size_t>(num_glyphs) + 1;
  if (loca.size() < count * (long_format ? 4 : 2)) return {};
  std::vector<std::uint32_t> at(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The short format stores half the offset, so a stored 6 means byte 12.
    at[i] = long_format ? U32(loca, i * 4) : U16(loca, i * 2) * 2;
    // Offsets that never fall and stay within glyf let the caller take at[gid + 1] - at[gid] as a
    // length without further checks.
    if (at[i] > glyf_size || (i > 0 && at[i] < at[i - 1])) return {};
  }
  return at;
}

// The glyphs a composite glyph is built of.
void AddComponents(std::string_view glyph, std::vector<std::uint32_t>& out) {
  // The first 10 bytes are the contour count and the bounding box; a negative count marks a
  // composite. An empty glyph has no header and ends here too.
  if (glyph.size() < 10 || S16(glyph, 0) >= 0) return;
  constexpr std::uint32_t kArgsAreWords = 0x0001, kScale = 0x0008, kMore = 0x0020,
                          kXyScale = 0x0040, kTwoByTwo = 0x0080;
  std::size_t at = 10;
  while (at + 4 <= glyph.size()) {
    const std::uint32_t flags = U16(glyph, at);
    out.push_back(U16(glyph, at + 2));
    // Flags and glyph id take 4 bytes, the two arguments 4 as words or 2 as bytes, and then comes
    // an optional transform. With flags 0x0021 the record at 10 is 8 bytes long and the next
    // starts at 18.
    at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kScale) {
      at += 2;
    } else if (flags & kXyScale) {
      at += 4;
    } else if (flags & kTwoByTwo) {
      at += 8;
    }
    if (!(flags & kMore)) break;
  }
}

// A table tag as the directory holds it; a tag shorter than four letters ends in spaces.
std::uint32_t TagOf(const char* tag) {
  std::uint32_t out = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    // Once the terminator is seen, tag[i] is no longer read, so a short literal such as "cvt" is
    // not overrun and matches "cvt ".
    ended = ended || tag[i] == '\0';
    out = (out << 8) | (ended ? 0x20u : static_cast<unsigned char>(tag[i]));
  }
  return out;
}

}  // namespace

std::optional<SfntFace> SfntFace::Parse(std::string_view file, int index) {
  constexpr std::uint32_t kCollection = 0x74746366;  // "ttcf"
  std::size_t directory = 0;
  // A file too short for this read gives zero, which is neither a collection nor a version
  // accepted below, so it ends in nullopt.
  if (U32(file, 0) == kCollection) {
    const std::uint32_t faces = U32(file, 8);
    if (index < 0 || static_cast<std::uint32_t>(index) >= faces ||
        12 + static_cast<std::size_t>(faces) * 4 > file.size()) {
      return std::nullopt;
    }
    directory = U32(file, 12 + static_cast<std::size_t>(index) * 4);
  } else if (index != 0) {
    return std::nullopt;
  }
  // TrueType outlines (1.0 or "true") or CFF ("OTTO").
  const std::uint32_t version = U32(file, directory);
  if (version != 0x00010000 && version != 0x74727565 && version != 0x4F54544F) return std::nullopt;
  const std::size_t count = U16(file, directory + 4);
  if (directory + 12 + count * 16 > file.size()) return std::nullopt;
  SfntFace face;
  face.tables_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = directory + 12 + i * 16;
    // Offsets count from the start of the file, also in a collection, where faces may share
    // tables.
    const std::size_t offset = U32(file, rec + 8), length = U32(file, rec + 12);
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (offset > file.size() || length > file.size() - offset) return std::nullopt;
    face.tables_.emplace_back(U32(file, rec), file.substr(offset, length));
  }
  // Table() searches by halves and depends on this order, whatever order the file's directory has.
  std::sort(face.tables_.begin(), face.tables_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return face;
}

std::string_view SfntFace::Table(const char* tag) const {
  const std::uint32_t want = TagOf(tag);
  const auto it =
      std::lower_bound(tables_.begin(), tables_.end(), want,
                       [](const auto& entry, std::uint32_t t) { return entry.first < t; });
  return it != tables_.end() && it->first == want ? it->second : std::string_view();
}

int TrueTypeMetrics::AdvanceOf(std::uint32_t gid) const {
  if (num_h_metrics <= 0) return 0;
  // Rows are 4 bytes, advance then side bearing, and glyphs past the last row share its advance:
  // with 3 rows, glyph 10 reads row 2 at byte 8.
  const std::uint32_t row =
      std::min<std::uint32_t>(gid, static_cast<std::uint32_t>(num_h_metrics - 1));
  return static_cast<int>(U16(hmtx, row * 4));
}

std::optional<TrueTypeMetrics> ReadTrueTypeMetrics(const FontTables& tables) {
  const std::string_view head = tables("head");
  const std::string_view hhea = tables("hhea");
  const std::string_view maxp = tables("maxp");
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6) return std::nullopt;
  // loca's last offset is the length of glyf the outlines take: nought when no glyph has
  // one, and then there is nothing to embed. glyf is looked at for its length only.
  const std::string_view loca = tables("loca");
  const std::size_t glyphs = U16(maxp, 4);
  const bool long_loca = S16(head, 50) != 0;
  if (loca.size() < (glyphs + 1) * (long_loca ? 4 : 2)) return std::nullopt;
  const std::size_t end = long_loca ? U32(loca, glyphs * 4) : U16(loca, glyphs * 2) * 2;
  if (end == 0 || tables("glyf").size() < end) return std::nullopt;
  TrueTypeMetrics m;
  m.units_per_em = static_cast<int>(U16(head, 18));
  if (m.units_per_em <= 0) return std::nullopt;
  m.x_min = S16(head, 36);
  m.y_min = S16(head, 38);
  m.x_max = S16(head, 40);
  m.y_max = S16(head, 42);
  m.ascent = S16(hhea, 4);
  m.descent = S16(hhea, 6);
  m.num_h_metrics = static_cast<int>(U16(hhea, 34));
  m.num_glyphs = static_cast<int>(U16(maxp, 4));
  // A copy, so AdvanceOf works without the font's tables; the check that follows keeps each row it
  // can pick inside the copy.
  m.hmtx = std::string(tables("hmtx"));
  if (m.num_h_metrics <= 0 || m.hmtx.size() < static_cast<std::size_t>(m.num_h_metrics) * 4)
    return std::nullopt;
  const std::string_view post = tables("post");
  m.fixed_pitch = post.size() >= 16 && U32(post, 12) != 0;
  return m;
}

std::optional<std::string> SubsetTrueType(const FontTables& tables,
                                          const std::set<std::uint32_t>& glyphs) {
  // Ordered by tag, which the directory must be. The directory and the data are written by two
  // loops over this map, and the offsets hold only because both see the same order. Keys are four
  // characters long, as they are appended to the directory unchanged.
  std::map<std::string, std::string> keep;
  for (const char* tag : {"head", "hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"}) {
    const std::string_view t = tables(tag);
    if (!t.empty()) keep[tag] = std::string(t);
  }
  // Only the outlines kept are copied out of glyf.
  const std::string_view glyf = tables("glyf");
  const std::string_view loca = tables("loca");
  if (!keep.count("head") || !keep.count("hhea") || !keep.count("hmtx") || !keep.count("maxp") ||
      glyf.empty() || loca.empty() || keep["head"].size() < 54 || keep["maxp"].size() < 6) {
    return std::nullopt;
  }
  // Stays valid while glyf and loca are added below, since inserting into a std::map moves no
  // element. The edits through it change the copy, not the caller's font.
  std::string& head = keep["head"];
  const int num_glyphs = static_cast<int>(U16(keep["maxp"], 4));
  const bool long_loca = S16(head, 50) != 0;
  const std::vector<std::uint32_t> at = ReadLoca(loca, long_loca, num_glyphs, glyf.size());
  if (at.empty()) return std::nullopt;

  // The glyphs to keep: those asked for, .notdef, and the components of composites
  // (which may themselves be composite).
  std::vector<bool> used(static_cast<std::size_t>(num_glyphs), false);
  std::vector<std::uint32_t> todo(glyphs.begin(), glyphs.end());
  todo.push_back(0);
  while (!todo.empty()) {
    const std::uint32_t gid = todo.back();
    todo.pop_back();
    // Ids the font does not have are dropped, and a glyph already marked is not opened again, so
    // composites that refer to each other in a circle still come to an end.
    if (gid >= used.size() || used[gid]) continue;
    used[gid] = true;
    AddComponents(glyf.substr(at[gid], at[gid + 1] - at[gid]), todo);
  }

  std::string new_glyf;
  std::string new_loca;
  new_loca.reserve((static_cast<std::size_t>(num_glyphs) + 1) * 4);
  for (int gid = 0; gid < num_glyphs; ++gid) {
    // Written before the glyph's bytes, so a glyph left out gets the same offset as its successor
    // and is empty. If glyphs 0 and 2 of three are kept with 10 and 6 bytes, the padded offsets
    // are 0, 12, 12, 20.
    Append32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
    if (used[static_cast<std::size_t>(gid)]) {
      new_glyf.append(glyf.substr(at[gid], at[gid + 1] - at[gid]));
      while (new_glyf.size() % 4) new_glyf.push_back('\0');
    }
  }
  Append32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
  keep["glyf"] = std::move(new_glyf);
  keep["loca"] = std::move(new_loca);
  Put16(head, 50, 1);  // long loca offsets
  Put32(head, 8, 0);   // checkSumAdjustment, set once the whole file is known

  // Table directory, then the tables in tag order, each padded to four bytes.
  const std::uint32_t count = static_cast<std::uint32_t>(keep.size());
  // The header's search fields rest on the largest power of two not above the table count: 9
  // tables give power 8 and log2 3, so 128, 3 and 144 - 128 = 16 are written.
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  std::string font;
  Append32(font, 0x00010000);
  Append16(font, count);
  Append16(font, power * 16);
  Append16(font, log2);
  Append16(font, count * 16 - power * 16);
  std::size_t offset = 12 + count * 16;
  std::size_t head_offset = 0;
  for (const auto& [tag, data] : keep) {
    font.append(tag);
    // For head this sum is taken while checkSumAdjustment is still zero, so the clearing above
    // must come first.
    Append32(font, Checksum(data));
    Append32(font, static_cast<std::uint32_t>(offset));
    Append32(font, static_cast<std::uint32_t>(data.size()));
    if (tag == "head") head_offset = offset;
    // Rounds up exactly as the padding in the next loop does, while the directory keeps the
    // unpadded length.
    offset += (data.size() + 3) / 4 * 4;
  }
  for (const auto& entry : keep) {
    font.append(entry.second);
    while (font.size() % 4) font.push_back('\0');
  }
  // Makes the words of the whole file add up to 0xB1B0AFBA, with unsigned wrap-around. It must
  // come last, since any later change to a byte would spoil the sum.
  Put32(font, head_offset + 8, 0xB1B0AFBAu - Checksum(font));
  return font;
}

}  // namespace folvet::pdf
