// Font files for tests, byte by byte: a font (sfnt) from its tables, a collection (.ttc)
// of several faces, and the tables of a font file read back from its directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_support {

using SfntTables = std::map<std::string, std::string>;  // by four-letter tag

inline void SfntPut16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
inline void SfntPut32(std::string& s, std::uint32_t v) {
  SfntPut16(s, v >> 16);
  SfntPut16(s, v & 0xFFFF);
}
inline std::uint32_t SfntGet32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
  return v;
}

// A collection of `faces` when there are several (or `collection` asks for one), else a
// single font. Every table is stored once per face, four-byte aligned, after all
// directories; offsets count from the start of the file. Checksums are left nought.
inline std::string SfntFile(const std::vector<SfntTables>& faces, bool collection = false) {
  collection = collection || faces.size() > 1;
  std::size_t at = collection ? 12 + 4 * faces.size() : 0;
  std::vector<std::size_t> directories;
  for (const SfntTables& face : faces) {
    directories.push_back(at);
    at += 12 + 16 * face.size();
  }
  std::string out;
  if (collection) {
    out += "ttcf";
    SfntPut32(out, 0x00010000);
    SfntPut32(out, static_cast<std::uint32_t>(faces.size()));
    for (std::size_t d : directories) SfntPut32(out, static_cast<std::uint32_t>(d));
  }
  std::string data;
  for (const SfntTables& face : faces) {
    SfntPut32(out, 0x00010000);
    SfntPut16(out, static_cast<std::uint32_t>(face.size()));
    for (int i = 0; i < 3; ++i) SfntPut16(out, 0);
    for (const auto& [tag, bytes] : face) {
      out += tag;
      SfntPut32(out, 0);
      SfntPut32(out, static_cast<std::uint32_t>(at + data.size()));
      SfntPut32(out, static_cast<std::uint32_t>(bytes.size()));
      data += bytes;
      while (data.size() % 4) data.push_back('\0');
    }
  }
  return out + data;
}

// The tables of a single font file (not a collection), by its directory.
inline SfntTables ReadSfnt(const std::string& file) {
  SfntTables out;
  const std::uint32_t count = SfntGet32(file, 4) >> 16;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t rec = 12 + 16 * i;
    out[file.substr(rec, 4)] = file.substr(SfntGet32(file, rec + 8), SfntGet32(file, rec + 12));
  }
  return out;
}

}  // namespace test_support
