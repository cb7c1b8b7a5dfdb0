// Fixtures shared by the document tests: output sets, a temporary folder, a byte source
// that hands out data in chosen pieces or fails part-way, and line collection.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files.h"
#include "folvet/doc/folvet_doc.h"
#include "folvet/text/byte_source.h"

namespace folvet {
namespace testing_support {

inline CDeviceSet A4Port() {
  CDeviceSet s;
  s.Name = "A4Port";
  s.Col = 92, s.Row = 70, s.Dan = 1, s.Tab = 4;
  s.SpaceAbove = 3, s.SpaceBelow = 3, s.SpaceLeft = 7, s.SpaceRight = 5, s.SpaceDan = 2;
  return s;
}
inline CDeviceSet A4Port2() {
  CDeviceSet s = A4Port();
  s.Dan = 2, s.SpaceDan = 3;
  return s;
}
inline CDeviceSet A4PortSmall() {
  CDeviceSet s = A4Port();
  s.Col = 116, s.Row = 96, s.Dan = 2, s.SpaceAbove = 7, s.SpaceLeft = 12, s.SpaceDan = 3;
  return s;
}
// A layout with exactly `cpl` cells per line and `lpc` lines per column.
inline CDeviceSet WithWidth(int cpl, int lpc = 50, int tab = 4) {
  CDeviceSet s;
  s.Col = cpl < 10 ? 10 : cpl;
  s.SpaceRight = s.Col - cpl;
  s.Row = lpc < 10 ? 10 : lpc;
  s.SpaceBelow = s.Row - lpc;
  s.Dan = 1, s.SpaceDan = 1, s.Tab = tab;
  return s;
}

// A test's own folder, and files written into it.
class TempDir : public test_support::TempFolder {
 public:
  TempDir() : TempFolder("folvet-doc") {}
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path() + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

// Hands out `data` in pieces of the given sizes (repeated), and can fail after `fail_at`
// bytes or pretend the file ends early.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string data, std::vector<std::size_t> pieces)
      : data_(std::move(data)), pieces_(std::move(pieces)) {}
  std::size_t fail_at = std::string::npos;

  platform::Status Read(char* buf, std::size_t n, std::size_t& got) override {
    got = 0;
    if (pos_ >= fail_at) return platform::Status::Error("I/O error");
    std::size_t take = pieces_.empty() ? n : pieces_[calls_++ % pieces_.size()];
    take = std::min({take, n, data_.size() - pos_});
    if (fail_at != std::string::npos) take = std::min(take, fail_at - pos_);
    std::memcpy(buf, data_.data() + pos_, take);
    pos_ += take;
    got = take;
    return platform::Status::Ok();
  }

 private:
  std::string data_;
  std::vector<std::size_t> pieces_;
  std::size_t pos_ = 0;
  std::size_t calls_ = 0;
};

inline std::vector<std::string> Lines(const CFolvetDoc& doc) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < doc.m_lines.size(); ++i) out.emplace_back(doc.m_lines[i]);
  return out;
}

inline std::vector<std::string> Load(const std::string& bytes, const CDeviceSet& set,
                                     std::vector<std::size_t> pieces = {}) {
  CFolvetDoc doc;
  PieceSource source(bytes, std::move(pieces));
  EXPECT_TRUE(doc.ReadDocument(source, FileStatus{}, set).ok());
  return Lines(doc);
}

}  // namespace testing_support
}  // namespace folvet
