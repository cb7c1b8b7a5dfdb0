// Document loading: the display lines of a text file, read in pieces of any size and
// on several threads, are those a plain character-by-character reading gives: lines end
// at LF, CR LF or a lone CR; tabs move to the next stop by cells; a character that does
// not fit starts the next display line and none is ever split. A file that is not text
// becomes a hex dump whose display lines all fit the column.
//
// Input: 1 byte CPL, 1 byte tab, 1 byte piece size, 1 byte flags, then the file.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "folvet/text/byte_source.h"
#include "folvet/doc/folvet_doc.h"
#include "fuzz_support.h"
#include "line_model.h"
#include "platform/codepage.h"

namespace {

using Strings = std::vector<std::string>;

// Hands out the bytes in pieces of one size.
class PieceSource : public folvet::ByteSource {
 public:
  PieceSource(const std::string& data, std::size_t piece) : data_(data), piece_(piece) {}
  platform::Status Read(char* buf, std::size_t n, std::size_t& got) override {
    got = std::min({n, piece_, data_.size() - pos_});
    std::memcpy(buf, data_.data() + pos_, got);
    pos_ += got;
    return platform::Status::Ok();
  }

 private:
  const std::string& data_;
  std::size_t piece_;
  std::size_t pos_ = 0;
};

Strings Model(const platform::CodePage& cp, std::string text, std::size_t tab, std::size_t cpl) {
  if (&cp == &platform::Utf8CodePage() && text.compare(0, 3, platform::kUtf8Bom) == 0) {
    text.erase(0, 3);
  }
  Strings out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    for (std::string& piece : folvet::testing_support::CutLineByCharacters(
             cp, text.substr(start, end - start), tab, cpl)) {
      out.push_back(std::move(piece));
    }
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return out;
}

Strings Lines(const folvet::CFolvetDoc& doc) {
  Strings out;
  for (std::size_t i = 0; i < doc.m_lines.size(); ++i) out.emplace_back(doc.m_lines[i]);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int cpl = 2 + in.Byte() % 40;
  const int tab = 1 + in.Byte() % 12;
  const std::size_t piece = 1 + in.Byte() % 64;
  const std::uint8_t flags = in.Byte();
  const std::string text = in.Rest();

  folvet::CDeviceSet set;
  set.Col = std::max(10, cpl), set.SpaceRight = set.Col - cpl, set.SpaceLeft = 0;
  set.Row = 20, set.SpaceAbove = 0, set.SpaceBelow = 0, set.Dan = 1, set.SpaceDan = 1;
  set.Tab = tab;

  folvet::CFolvetDoc doc;
  if (flags & 1) {
    // A real file read by position, cut into parts for threads.
    const int fd = memfd_create("doc", MFD_CLOEXEC);
    if (fd < 0) fuzz::Fail("memfd_create");
    folvet::OpenFile file(fd);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      fuzz::Fail("write");
    }
    doc.SetParallelRead(1 + (flags >> 1), 2 + (flags >> 6));
    folvet::FdSource source(fd, text.size());
    FUZZ_CHECK(doc.ReadDocument(source, folvet::FileStatus{}, set).ok());
  } else {
    PieceSource source(text, piece);
    FUZZ_CHECK(doc.ReadDocument(source, folvet::FileStatus{}, set).ok());
  }

  // The code page: UTF-8 by its mark, or by the first bytes that are not ASCII.
  const std::string_view head(text.data(), std::min<std::size_t>(text.size(), 4096));
  const std::size_t high =
      std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }) - text.begin();
  const platform::CodePage& cp =
      text.compare(0, 3, platform::kUtf8Bom) == 0
          ? platform::Utf8CodePage()
          : platform::DetectDocumentCodePage(std::string_view(text).substr(high));
  const bool utf8 = &cp == &platform::Utf8CodePage();
  const bool is_text =
      utf8 ? platform::IsUtf8Text(head.substr(0, 256)) : folvet::CFolvetDoc().IsTextFile(head);
  if (!is_text) {
    FUZZ_CHECK(&doc.code_page() == &platform::Cp932CodePage());
    for (std::size_t i = 0; i < doc.m_lines.size(); ++i) {
      FUZZ_CHECK(doc.m_lines[i].size() <= static_cast<std::size_t>(cpl));
    }
    return 0;
  }
  FUZZ_CHECK(&doc.code_page() == &cp);
  if (Lines(doc) != Model(cp, text, static_cast<std::size_t>(tab), static_cast<std::size_t>(cpl))) {
    fuzz::Fail("display lines differ from the character-by-character model");
  }
  return 0;
}
