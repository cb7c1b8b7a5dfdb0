// Large texts are cut into lines on several threads, each from a line feed on; joined in
// order, the lines must be exactly those of one reader, whatever the line ends, code page
// or line lengths, and a read error in a later part must end the text where it happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "folvet/doc/folvet_doc.h"
#include "platform/codepage.h"

namespace folvet {
namespace {

using testing_support::A4Port;
using testing_support::Lines;
using testing_support::PieceSource;
using testing_support::TempDir;
using Strings = std::vector<std::string>;

// Bytes [next, end) of a string read by position, like a file, failing any read at or past
// `fail_at` (shared by the parts split off it).
class PositionalSource : public ByteSource {
 public:
  PositionalSource(std::shared_ptr<const std::string> data, std::uint64_t next, std::uint64_t end,
                   std::uint64_t fail_at)
      : data_(std::move(data)), next_(next), end_(end), fail_at_(fail_at) {}

  platform::Status Read(char* buf, std::size_t n, std::size_t& got) override {
    platform::Status st = ReadAt(next_, buf, std::min<std::size_t>(n, 1000), got);
    next_ += got;
    return st;
  }
  bool Span(std::uint64_t& next, std::uint64_t& end) const override {
    next = next_;
    end = end_;
    return true;
  }
  platform::Status ReadAt(std::uint64_t offset, char* buf, std::size_t n,
                          std::size_t& got) override {
    got = 0;
    if (offset >= fail_at_) return platform::Status::Error("I/O error");
    if (offset >= end_) return platform::Status::Ok();
    got = static_cast<std::size_t>(std::min<std::uint64_t>({n, end_ - offset, fail_at_ - offset}));
    std::memcpy(buf, data_->data() + offset, got);
    return platform::Status::Ok();
  }
  std::unique_ptr<ByteSource> SplitAt(std::uint64_t from) override {
    auto rest = std::make_unique<PositionalSource>(data_, from, end_, fail_at_);
    end_ = from;
    return rest;
  }

 private:
  std::shared_ptr<const std::string> data_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::uint64_t fail_at_;
};

struct Read {
  Strings lines;
  int sheets = 0;
  bool ok = true;
};

Read InParts(const std::string& bytes, std::size_t threads, std::uint64_t fail_at = UINT64_MAX) {
  CFolvetDoc doc;
  doc.SetParallelRead(1, threads);
  PositionalSource source(std::make_shared<const std::string>(bytes), 0, bytes.size(), fail_at);
  const bool ok = doc.ReadDocument(source, FileStatus{}, A4Port()).ok();
  return {Lines(doc), doc.m_nSheets, ok};
}

Read OneReader(const std::string& bytes, std::size_t fail_at = std::string::npos) {
  CFolvetDoc doc;
  PieceSource source(bytes, {});
  source.fail_at = fail_at;
  const bool ok = doc.ReadDocument(source, FileStatus{}, A4Port()).ok();
  return {Lines(doc), doc.m_nSheets, ok};
}

// Random lines from `pieces`, each ended by one of `ends`.
std::string Text(std::mt19937& rng, const Strings& pieces, const Strings& ends, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    const std::size_t len = rng() % 7 == 0 ? 0 : rng() % 400;
    std::string line;
    while (line.size() < len) line += pieces[rng() % pieces.size()];
    text += line + ends[rng() % ends.size()];
  }
  return text;
}

TEST(ParallelRead, PartsGiveTheLinesOfOneReader) {
  std::mt19937 rng(5);
  const Strings sjis = {"a", " ", "\t", "\x82\xA0", "\x8A\xBF", "\xB1"};
  const Strings utf8 = {"a", " ", "\t", "あ", "漢", "ｱ", "e\xCC\x81", "😀"};
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"Shift-JIS, LF", Text(rng, sjis, {"\n"}, 300000)},
      {"Shift-JIS, CR LF and lone CR", Text(rng, sjis, {"\r\n", "\r", "\n"}, 300000)},
      {"UTF-8 with a byte order mark, CR LF",
       std::string(platform::kUtf8Bom) + Text(rng, utf8, {"\r\n", "\n"}, 300000)},
      {"only CR: no line feed to split at", Text(rng, sjis, {"\r"}, 200000)},
      {"empty lines", std::string(100000, '\n')},
      {"no line end at the end", Text(rng, utf8, {"\n"}, 200000) + "tail"},
  };
  // One line far longer than the look for a line feed, around every split point.
  std::string long_lines = Text(rng, sjis, {"\n"}, 1000);
  for (int i = 0; i < 4; ++i) long_lines += std::string(1500000, 'x') + "\n";
  cases.push_back({"lines longer than the look for a line feed", long_lines});

  for (const Case& c : cases) {
    const Read one = OneReader(c.bytes);
    for (const std::size_t threads : {2u, 5u}) {
      const Read parts = InParts(c.bytes, threads);
      EXPECT_TRUE(parts.ok) << c.what;
      EXPECT_EQ(parts.sheets, one.sheets) << c.what;
      EXPECT_TRUE(parts.lines == one.lines)
          << c.what << ", " << threads << " threads: " << parts.lines.size() << " vs "
          << one.lines.size() << " lines";
    }
  }
}

TEST(ParallelRead, ReadErrorInALaterPartEndsTheTextThere) {
  std::mt19937 rng(9);
  const std::string text = Text(rng, {"abc ", "\t", "\x82\xA0"}, {"\n"}, 400000);
  for (const std::size_t fail_at : {std::size_t{5000}, std::size_t{250000}, std::size_t{399000}}) {
    const Read one = OneReader(text, fail_at);
    const Read parts = InParts(text, 4, fail_at);
    EXPECT_FALSE(one.ok);
    EXPECT_FALSE(parts.ok) << fail_at;
    EXPECT_TRUE(parts.lines == one.lines)
        << "failing at " << fail_at << ": " << parts.lines.size() << " vs " << one.lines.size();
  }
}

// Through a real file: the file reader splits by position, and a file cut short after it
// was opened ends the text early without trouble.
TEST(ParallelRead, FilesReadInPartsAndFilesThatShrink) {
  TempDir dir;
  std::mt19937 rng(3);
  const std::string text = Text(rng, {"word ", "\t", "\x82\xA0"}, {"\r\n"}, 2000000);
  const std::string path = dir.Write("big.txt", text);
  CFolvetDoc doc;
  doc.SetParallelRead(1);
  ASSERT_TRUE(doc.OnOpenDocument(path, A4Port()).ok());
  EXPECT_TRUE(Lines(doc) == OneReader(text).lines);

  // The size recorded at opening is larger than what is left to read.
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  OpenFile owner(fd);
  ASSERT_EQ(truncate(path.c_str(), 700000), 0);
  FdSource source(fd, text.size());
  CFolvetDoc cut;
  cut.SetParallelRead(1, 4);
  EXPECT_TRUE(cut.ReadDocument(source, FileStatus{}, A4Port()).ok());
  EXPECT_TRUE(Lines(cut) == OneReader(text.substr(0, 700000)).lines);
}

}  // namespace
}  // namespace folvet
