// A PDF read back object by object, to tell whether two files hold the same objects
// under the same numbers whatever order they were written in.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <iterator>
#include <map>
#include <string>

namespace folvet::print_testing {

// The objects of a PDF by number, each as its bytes in the file (a stream as written:
// the same content deflates to the same bytes), found through the cross-reference
// table; and the trailer. `error` says what could not be read.
struct PdfObjects {
  std::map<int, std::string> objects;
  std::string trailer;
  std::string error;
};

inline PdfObjects ReadObjects(const QString& path) {
  PdfObjects out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    out.error = "cannot read " + path.toStdString();
    return out;
  }
  const QByteArray bytes = file.readAll();
  const std::string data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const std::size_t start = data.rfind("startxref\n");
  if (start == std::string::npos) {
    out.error = "no startxref";
    return out;
  }
  const std::size_t xref = std::stoull(data.substr(start + 10));
  if (data.compare(xref, 5, "xref\n") != 0) {
    out.error = "no xref table at " + std::to_string(xref);
    return out;
  }
  std::size_t at = data.find('\n', xref + 5);
  const int count = std::stoi(data.substr(data.find(' ', xref + 5) + 1));
  ++at;
  // Objects follow each other: each ends where the next one in the file begins.
  std::map<std::size_t, int> by_offset;
  for (int id = 0; id < count; ++id, at += 20) {
    if (data.compare(at + 17, 1, "n") == 0) by_offset[std::stoull(data.substr(at, 10))] = id;
  }
  for (auto it = by_offset.begin(); it != by_offset.end(); ++it) {
    const auto next = std::next(it);
    const std::size_t end = next == by_offset.end() ? xref : next->first;
    out.objects[it->second] = data.substr(it->first, end - it->first);
  }
  out.trailer = data.substr(data.find("trailer", at));
  return out;
}

// Every object of `threads` against `one`, by number; the first few differences.
inline void ExpectSameObjects(const QString& one, const QString& threads) {
  const PdfObjects a = ReadObjects(one), b = ReadObjects(threads);
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  EXPECT_EQ(a.objects.size(), b.objects.size());
  EXPECT_EQ(a.trailer, b.trailer);
  int shown = 0;
  for (const auto& [id, body] : a.objects) {
    const auto it = b.objects.find(id);
    const std::string other = it == b.objects.end() ? "(missing)" : it->second;
    if (body != other && ++shown <= 3) {
      ADD_FAILURE() << "object " << id << " differs:\n"
                    << body.substr(0, 300) << "\n---\n"
                    << other.substr(0, 300);
    }
  }
}

}  // namespace folvet::print_testing
