// Opening, re-reading and failing: documents read from real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "folvet/doc/folvet_doc.h"
#include "folvet/res/resources.h"

namespace folvet {
namespace {

using testing_support::A4Port;
using testing_support::Lines;
using testing_support::TempDir;
using Strings = std::vector<std::string>;

// Documents are opened, reloaded and refused here using real files, while the DocumentSource tests
// feed ReadDocument from memory to stage a failing or shortened read. The expected counts follow
// from the layouts: A4Port leaves 92 - 7 - 5 = 80 cells and 70 - 3 - 3 = 64 lines per sheet, and
// A4Port2 splits the width into two columns of (80 - 3) / 2 = 38 cells. Refusals are checked by
// code and by displayed text, and a refused reload must also leave the document without lines.
class DocumentFile : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so files written by one test are not in
  // the folder of another.
  TempDir dir_;
};

TEST_F(DocumentFile, RecordsPathTimeAndSizeOfTheFile) {
  const std::string path = dir_.Write("note.txt", "one\ntwo\n");
  // The first entry is the access time and the second the modification time, which is the one
  // compared with mtime below.
  struct timespec times[2] = {{920637007, 0}, {920637007, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  CFolvetDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path, A4Port()).ok());
  EXPECT_EQ(Lines(doc), (Strings{"one", "two"}));
  EXPECT_EQ(doc.m_nSheets, 1);
  EXPECT_EQ(doc.m_fileStatus.path, path);
  EXPECT_EQ(doc.m_fileStatus.mtime, 920637007);
  EXPECT_EQ(doc.m_fileStatus.size, 8u);
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_EQ(doc.GetTitle(), "note.txt");
}

// The working directory belongs to the whole process, so it is put back before the status is
// checked. A failed open then cannot leave later tests running in the temporary folder.
TEST_F(DocumentFile, RelativePathsBecomeFullPaths) {
  dir_.Write("rel.txt", "x");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  CFolvetDoc doc;
  const platform::Status st = doc.OnOpenDocument("rel.txt", A4Port());
  ASSERT_EQ(chdir(old), 0);
  ASSERT_TRUE(st.ok()) << st.message();
  EXPECT_EQ(doc.GetPathName(), dir_.path() + "/rel.txt");
}

// No bytes means zero sheets, not one blank sheet, and opening still succeeds.
TEST_F(DocumentFile, EmptyFileIsTextWithoutLinesOrSheets) {
  CFolvetDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(dir_.Write("empty", ""), A4Port()).ok());
  EXPECT_TRUE(doc.m_lines.empty());
  EXPECT_EQ(doc.m_nSheets, 0);
}

TEST_F(DocumentFile, FilesThatCannotBeReadAreRefusedWithAReason) {
  const std::string fifo = dir_.path() + "/pipe";
  // Nothing ever opens the other end of this pipe, so a plain blocking open for reading would hang
  // the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = dir_.Write("locked.txt", "secret");
  // Mode 0 makes the file unreadable for its owner too. The path below it fails for another
  // reason, because a regular file cannot be a parent folder, and that is reported as not found.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);

  const struct {
    const char* what;
    std::string path;
    const char* reason;
    platform::StatusCode code;
  } cases[] = {
      {"missing", dir_.path() + "/nothing.txt", "ファイルが見つかりません。",
       platform::StatusCode::kNotFound},
      {"below a file", locked + "/x", "ファイルが見つかりません。",
       platform::StatusCode::kNotFound},
      {"folder", dir_.path(), "通常のファイルではありません。", platform::StatusCode::kInvalid},
      {"FIFO (must not wait for a writer)", fifo, "通常のファイルではありません。",
       platform::StatusCode::kInvalid},
      {"device", "/dev/zero", "通常のファイルではありません。", platform::StatusCode::kInvalid},
      {"unreadable", locked, "アクセスが拒否されました。", platform::StatusCode::kAccessDenied},
  };
  for (const auto& c : cases) {
    if (geteuid() == 0 && c.path == locked) continue;  // root reads anything
    CFolvetDoc doc;
    const platform::Status st = doc.OnOpenDocument(c.path, A4Port());
    EXPECT_FALSE(st.ok()) << c.what;
    EXPECT_EQ(res::StatusText(st), c.path + " を開けません。" + c.reason) << c.what;
    EXPECT_EQ(st.code(), c.code) << c.what;
  }
}

TEST_F(DocumentFile, FileBeingWrittenByAnotherProgramIsRefused) {
  const std::string path = dir_.Write("busy.txt", "data\n");
  const int writer = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  CFolvetDoc doc;
  const platform::Status st = doc.OnOpenDocument(path, A4Port());
  // Closed before the checks, so that the second open at the end meets no writer. That open uses
  // the same document object, which shows that a refusal does not spoil it for later use.
  close(writer);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(res::StatusText(st), path + " を開けません。他のプログラムが書き込み中です。");
  EXPECT_EQ(st.code(), platform::StatusCode::kBusy);
  EXPECT_TRUE(doc.OnOpenDocument(path, A4Port()).ok());
}

TEST_F(DocumentFile, ReloadUsesTheNewLayout) {
  const std::string path = dir_.Write("wide.txt", std::string(100, 'w') + "\n");
  CFolvetDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path, A4Port()).ok());
  EXPECT_EQ(doc.m_lines.size(), 2u);  // 80 + 20

  // The 100 characters are cut again from the file at the new width, 38 + 38 + 24, rather than
  // from the old lines of 80 and 20. Three lines still fit on one sheet.
  EXPECT_EQ(doc.Reload(testing_support::A4Port2()), CFolvetDoc::ReloadResult::kReread);
  EXPECT_EQ(Lines(doc),
            (Strings{std::string(38, 'w'), std::string(38, 'w'), std::string(24, 'w')}));
  EXPECT_EQ(doc.m_nSheets, 1);
}

// A file whose display lines would not fit in the memory there is, is refused before it
// is read, with a message that says so; a hex dump needs about five times what a text does.
TEST_F(DocumentFile, FilesTooLargeForTheMemoryAreRefused) {
  // Both files are 1000 bytes, so the outcome differs by kind alone: at a limit of 2000 the text
  // opens, but the zero bytes, shown as a hex dump, do not. At roughly 5.3 times the size the dump
  // needs more than 5000 bytes too.
  const std::string text = dir_.Write("text.txt", std::string(999, 'a') + "\n");
  const std::string binary = dir_.Write("binary.bin", std::string(1000, '\0'));
  struct Case {
    const std::string& path;
    std::uint64_t limit;
    bool opens;
  } cases[] = {
      {text, 1000, false},   {text, 2000, true},      {binary, 2000, false},
      {binary, 5000, false}, {binary, 1 << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
    CFolvetDoc doc;
    // The limit has to be set before opening, since the refusal comes before the file is read.
    doc.SetMemoryLimit(c.limit);
    const platform::Status st = doc.OnOpenDocument(c.path, A4Port());
    EXPECT_EQ(st.ok(), c.opens);
    if (!c.opens) {
      // Whole MB: what is needed rounded up, what there is rounded down.
      EXPECT_EQ(res::StatusText(st), c.path +
                                         " を開けません。ファイルが大きすぎます。表示に約 1 MB の"
                                         "メモリが要りますが、使えるのは約 0 MB です。");
      EXPECT_EQ(st.code(), platform::StatusCode::kTooLarge);
      EXPECT_TRUE(doc.m_lines.empty());
    }
  }
  // Re-reading with a lower limit refuses too, leaving no lines.
  CFolvetDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(text, A4Port()).ok());
  doc.SetMemoryLimit(100);
  platform::Status why;
  // The file itself can still be opened here, so the result is kReadFailed and not kNotOpened, and
  // the reason is handed back through the second argument.
  EXPECT_EQ(doc.Reload(A4Port(), &why), CFolvetDoc::ReloadResult::kReadFailed);
  EXPECT_TRUE(doc.m_lines.empty());
  EXPECT_FALSE(why.ok());
}

// The estimate stays close to what loading really takes (bench_doc_load measures 1.25-1.3 x
// for texts and 5.3 x for a hex dump at 80 cells per line).
TEST(LinesMemory, EstimateFollowsTheMeasuredPeaks) {
  const std::uint64_t mb100 = std::uint64_t{100} << 20;
  // The estimate is divided by the file size, so the expected value is a factor: about 125 MB for
  // a 100 MB text at 80 cells and 64 lines.
  EXPECT_NEAR(static_cast<double>(EstimateLinesMemory(mb100, true, 80, 64)) / mb100, 1.25, 0.05);
  EXPECT_NEAR(static_cast<double>(EstimateLinesMemory(mb100, false, 80, 64)) / mb100, 5.3, 0.1);
  // Rows cut in three (38 cells) take three line starts each.
  EXPECT_GT(EstimateLinesMemory(mb100, false, 38, 64), EstimateLinesMemory(mb100, false, 80, 64));
  EXPECT_GT(platform::DefaultEnv().AvailableMemory(), std::uint64_t{1} << 20);
}

TEST_F(DocumentFile, ReloadOfAGoneOrBusyFileLeavesAnEmptyDocument) {
  const std::string path = dir_.Write("gone.txt", "a\nb\n");
  CFolvetDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path, A4Port()).ok());
  // A copy, because the reloads below work on the document's own status and the end of the test
  // compares against the values from before them.
  const FileStatus before = doc.m_fileStatus;

  // A descriptor that merely reads is enough to make Reload refuse, and the lines loaded earlier
  // are dropped.
  const int other = open(path.c_str(), O_RDONLY);  // another program holds it open
  ASSERT_GE(other, 0);
  EXPECT_EQ(doc.Reload(A4Port()), CFolvetDoc::ReloadResult::kNotOpened);
  close(other);
  EXPECT_TRUE(doc.m_lines.empty());
  EXPECT_EQ(doc.m_nSheets, 0);

  // The path survives the failed reload, so the same call works once the other descriptor is
  // closed.
  EXPECT_EQ(doc.Reload(A4Port()), CFolvetDoc::ReloadResult::kReread);
  EXPECT_EQ(doc.m_lines.size(), 2u);

  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(doc.Reload(A4Port()), CFolvetDoc::ReloadResult::kNotOpened);
  EXPECT_TRUE(doc.m_lines.empty());
  EXPECT_EQ(doc.m_nSheets, 0);
  EXPECT_EQ(doc.m_fileStatus.mtime, before.mtime);  // the last read's status stays
  EXPECT_EQ(doc.m_fileStatus.size, before.size);
}

TEST(DocumentSource, ReadErrorKeepsTheLinesReadSoFar) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
  CFolvetDoc doc;
  testing_support::PieceSource source(text, {100});
  // Five pieces of 100 bytes arrive and the sixth read fails. Those 500 bytes hold ten lines of 7
  // bytes and 53 of 8, 63 whole lines, plus 6 bytes of the next, so the result stays within one
  // sheet of 64.
  source.fail_at = 500;
  const platform::Status st = doc.ReadDocument(source, FileStatus{}, A4Port());
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(res::StatusText(st), "読み込み中にエラーが発生しました: I/O error");
  ASSERT_FALSE(doc.m_lines.empty());
  EXPECT_EQ(doc.m_lines[0], "line 0");
  EXPECT_LT(doc.m_lines.size(), 100u);
  EXPECT_EQ(doc.m_nSheets, 1);
}

TEST(DocumentSource, FileShorterThanRecordedEndsCleanly) {
  // The status says 1000 bytes but the file was cut to 7 while it was read.
  CFolvetDoc doc;
  // The pieces are "abc", a newline with "de", and "f", so the line end falls at the start of a
  // piece. The last line has no newline and must still be kept.
  testing_support::PieceSource source("abc\ndef", {3});
  FileStatus status;
  status.size = 1000;
  ASSERT_TRUE(doc.ReadDocument(source, status, A4Port()).ok());
  EXPECT_EQ(Lines(doc), (Strings{"abc", "def"}));
}

TEST_F(DocumentFile, GrowingFileIsReadOnlyUpToItsSizeAtOpening) {
  const std::string path = dir_.Write("grow.log", "0123456789");
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Declared before source, so it is destroyed after it and the descriptor's owner outlives its
  // reader.
  OpenFile owner(fd);
  FdSource source(fd, 10);
  {
    // The append goes through a second descriptor after source was given its limit of 10, so the
    // file holds 20 bytes by the time reading starts.
    const int writer = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "more bytes", 10), 10);
    close(writer);
  }
  std::string got;
  char buf[64];
  // Reaching the limit has to look like a normal end of file: an Ok status with zero bytes.
  for (;;) {
    std::size_t n = 0;
    ASSERT_TRUE(source.Read(buf, sizeof buf, n).ok());
    if (n == 0) break;
    got.append(buf, n);
  }
  EXPECT_EQ(got, "0123456789");
}

TEST_F(DocumentFile, SingleLineOf50MegabytesIsCutWithoutHoldingItWhole) {
  const std::size_t size = 50u << 20;
  std::string big(size, 'q');
  big[size - 1] = 'Z';
  const std::string path = dir_.Write("oneline.txt", big);
  big.clear();
  // clear() alone keeps the capacity, so this asks for the 50 MB buffer to be released before the
  // document loads the same data.
  big.shrink_to_fit();

  CFolvetDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path, A4Port()).ok());
  ASSERT_EQ(doc.m_lines.size(), (size + 79) / 80);
  EXPECT_EQ(doc.m_lines[0], std::string(80, 'q'));
  // The size is 52428800, an exact multiple of 80, so the remainder is 0 and the last line is a
  // full one of 79 q and the Z. That makes 655360 lines and 10240 sheets.
  const std::size_t rest = size % 80 == 0 ? 80 : size % 80;
  EXPECT_EQ(doc.m_lines.back(), std::string(rest - 1, 'q') + "Z");
  EXPECT_EQ(doc.m_nSheets, static_cast<int>((doc.m_lines.size() + 63) / 64));
}

TEST_F(DocumentFile, AnyBytesLoadWithoutTrouble) {
  // Random files, text-like and not: each loads, and every display line fits the width.
  unsigned seed = 12345;
  // The fixed seed makes a failing round repeatable. Round 0 has length 0, so the empty file is
  // covered as well.
  for (int round = 0; round < 30; ++round) {
    std::string bytes;
    const std::size_t n = (round * 977) % 5000;
    for (std::size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Even rounds take raw bytes. Odd rounds draw from eight characters, among them tabs, both
      // line end bytes and the two halves of a Shift_JIS character, which may turn up apart or cut
      // off at the end.
      bytes +=
          static_cast<char>(round % 2 == 0 ? (seed >> 16) : "ab\t\n\r\x82\xa0 "[(seed >> 16) % 8]);
    }
    CFolvetDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir_.Write("r" + std::to_string(round), bytes),
                                   testing_support::A4Port2())
                    .ok());
    // The size counts bytes, so no line may exceed 38 bytes, the column width of A4Port2.
    for (std::size_t i = 0; i < doc.m_lines.size(); ++i) ASSERT_LE(doc.m_lines[i].size(), 38u);
  }
}

}  // namespace
}  // namespace folvet
