/*
 * Checks the file functions on real files: wildcard matching and folder searches, tests for
 * whether another process holds a file open, temporary files, attributes, whole-file reads and
 * writes, and the trash. Most tests build their own TempFolder and compare results with what plain
 * system calls show. Where a second process matters, Holder forks one that keeps a file open until
 * released, and the trash test runs in a process of its own because GLib caches the folders it
 * looks up.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "env_guard.h"
#include "other_user.h"
#include "reg_test_support.h"

namespace platform {
namespace {

using regtest::ReadText;
using regtest::WriteFile;

TEST(MatchWildcardTest, ClassicMeaning) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Two rows need care when the matcher changes. "*ab" against "aab" only matches if the star can
  // take the first "a" after a failed try there: "a" fits, but the next "a" is not "b", so the
  // matcher has to go back. And "readme.*" accepts "readme" with no dot at all, yet still refuses
  // "readmes".
  const Case cases[] = {
      {"*", "anything.txt", true},
      {"*", ".", true},
      {"*.*", "readme.txt", true},
      {"*.*", "Makefile", true},  // no dot, still matched
      {"*.*", "..", true},
      {"*.*", ".hidden", true},
      {"*.txt", "NOTES.TXT", true},  // case does not matter
      {"*.TXT", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", "txt", false},
      {"readme.*", "readme", true},
      {"readme.*", "README.md", true},
      {"readme.*", "readmes", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"?", "あ", true},  // one character, not one byte
      {"??", "あ", false},
      {"*あ*", "xあy", true},
      {"*ab", "aab", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"", "", true},
      {"", "a", false},
      {"exact", "EXACT", true},
      {"exact", "exactly", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match);
  }
}

// Keeps either the folders or the other entries and sorts them, since a folder lists its entries
// in no fixed order. The sort goes by bytes, so capitals come first: "B.TXT" (B is 0x42) stands
// before "a.txt" (a is 0x61), and expected lists must be written in that order.
std::vector<std::string> Names(const std::vector<FindEntry>& entries, bool folders) {
  std::vector<std::string> names;
  for (const auto& e : entries) {
    if (e.is_directory == folders) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "a.txt", "12345");
    WriteFile(folder_ / "B.TXT", "");
    WriteFile(folder_ / "noext", "x");
    ASSERT_EQ(mkdir((folder_ / "sub").c_str(), 0755), 0);
  }
  regtest::TempFolder folder_;
  using Strings = std::vector<std::string>;
};

TEST_F(FindFilesTest, PatternsInAFolder) {
  struct Case {
    std::string pattern;
    std::vector<std::string> files;
    std::vector<std::string> folders;
  };
  // The name without wildcards ignores case too: "A.TXT" finds "a.txt". A trailing slash asks for
  // a folder, so "sub/" yields "sub" while "a.txt/" yields nothing. A missing folder gives an
  // empty list just as a pattern without matches does.
  const Case cases[] = {
      {folder_ / "*.*", {"B.TXT", "a.txt", "noext"}, {".", "..", "sub"}},
      {folder_ / "*", {"B.TXT", "a.txt", "noext"}, {".", "..", "sub"}},
      {folder_ / "*.txt", {"B.TXT", "a.txt"}, {}},
      {folder_ / "A.TXT", {"a.txt"}, {}},
      {folder_ / "?.txt", {"B.TXT", "a.txt"}, {}},
      {folder_ / "nothing*", {}, {}},
      {folder_ / "missing/*.*", {}, {}},
      {"", {}, {}},
      // A folder named without a pattern yields the folder itself, never its files.
      {folder_ / "sub", {}, {"sub"}},
      {folder_ / "sub/", {}, {"sub"}},
      {folder_ / "sub//", {}, {"sub"}},
      {folder_ / "a.txt/", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto entries = FindFiles(c.pattern);
    EXPECT_EQ(Names(entries, false), c.files);
    EXPECT_EQ(Names(entries, true), c.folders);
  }
}

TEST_F(FindFilesTest, EntriesCarrySizeAndTime) {
  ASSERT_TRUE(SetLastWriteTime(folder_ / "a.txt", 1000000000).ok());
  auto entries = FindFiles(folder_ / "a.*");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[0].mtime, 1000000000);
  EXPECT_FALSE(entries[0].is_directory);
}

TEST_F(FindFilesTest, RelativePatternSearchesTheWorkingFolder) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
  // The working folder belongs to the whole process, so both searches run first, the old folder is
  // restored, and only then are the stored results compared. A failing comparison therefore cannot
  // leave later tests in a folder that is about to be deleted.
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  auto entries = FindFiles("*.txt");
  auto in_sub = FindFiles("sub/*.*");
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(Names(entries, false), (Strings{"B.TXT", "a.txt"}));
  EXPECT_EQ(Names(in_sub, true), (Strings{".", ".."}));
}

using filestest::BecomeUser;
using filestest::kNobody;
constexpr uid_t kKeepUser = static_cast<uid_t>(-1);

// A child process that opens the file and keeps it open until told to go.
class Holder {
 public:
  // Returns only after the child has tried to open the file, because the parent waits for one byte
  // on the ready pipe: 'y' for opened, 'n' for refused. The go pipe never carries data; closing
  // its writing end is the signal to leave.
  Holder(const std::string& path, int flags, uid_t uid = kKeepUser) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the writing end. While any copy is open, its read on
      // the go pipe never sees end of file, and Release would wait forever.
      close(go[1]);
      if (uid != kKeepUser) BecomeUser(uid);
      int fd = open(path.c_str(), flags);
      char c = fd >= 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(2);
      if (read(go[0], &c, 1) < 0) _exit(3);
      // _exit skips the exit handlers and stdio buffers copied from the test process, which would
      // otherwise run or be written twice.
      _exit(0);
    }
    // With the parent's copy closed, a child that dies before writing makes the read below return
    // 0, so opened_ stays false instead of the test hanging.
    close(ready[1]);
    close(go[0]);
    go_ = go[1];
    char c = 0;
    opened_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
  }
  ~Holder() { Release(); }

  bool opened() const { return opened_; }
  void Release() {
    // Makes a second call harmless, as when the destructor follows an explicit Release.
    if (pid_ <= 0) return;
    close(go_);
    int status = 0;
    // Waiting until the child has ended guarantees that its descriptor is closed, so callers may
    // check the file right after Release.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool opened_ = false;
};

TEST(OpenCheckTest, OtherProcessHoldingTheFile) {
  regtest::TempFolder folder;
  const std::string path = folder / "spool.txt";
  WriteFile(path, "data");
  struct Case {
    const char* what;
    int flags;
    bool writers_shut_out;  // CanShutOutWriters while it is held
  };
  const Case cases[] = {
      {"reading", O_RDONLY, true},
      {"writing", O_WRONLY, false},
      {"reading and writing", O_RDWR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CanOpenExclusive(path));
    Holder holder(path, c.flags);
    ASSERT_TRUE(holder.opened());
    EXPECT_FALSE(CanOpenExclusive(path));
    EXPECT_EQ(CanShutOutWriters(path), c.writers_shut_out);
    EXPECT_TRUE(IsOpenElsewhere(path, false));
    // With true, only holders that can write count: the O_RDONLY holder gives false here although
    // the line above reports the file as open.
    EXPECT_EQ(IsOpenElsewhere(path, true), !c.writers_shut_out);
    holder.Release();
    EXPECT_TRUE(CanOpenExclusive(path));
    EXPECT_TRUE(CanShutOutWriters(path));
    EXPECT_FALSE(IsOpenElsewhere(path, false));
  }
}

// Leases are refused on another user's file; the /proc scan must then see the holder.
TEST(OpenCheckTest, ProcScanWhereLeasesAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two other processes of one user";
  regtest::TempFolder folder;
  // The other user needs search permission on the folder to reach the file at all, and the 0666
  // below lets it open the file for writing.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const std::string path = folder / "foreign.txt";
  WriteFile(path, "data");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // Runs both checks as the other user; bit 0: exclusive, bit 1: writers shut out.
  auto check_as_other_user = [&path] {
    return filestest::RunAsUnprivileged(
        [&path] { return (CanOpenExclusive(path) ? 1 : 0) | (CanShutOutWriters(path) ? 2 : 0); });
  };
  // The result is a sum of bits: 3 means both checks pass, 2 that only writers can be shut out (a
  // reader is there), 0 that neither passes (a writer is there).
  EXPECT_EQ(check_as_other_user(), 3);
  {
    Holder reader(path, O_RDONLY, kNobody);
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(check_as_other_user(), 2);
  }
  {
    Holder writer(path, O_WRONLY, kNobody);
    ASSERT_TRUE(writer.opened());
    EXPECT_EQ(check_as_other_user(), 0);
  }
  EXPECT_EQ(check_as_other_user(), 3);
}

TEST(OpenCheckTest, OwnDescriptorsCountAndOddPathsFail) {
  regtest::TempFolder folder;
  const std::string path = folder / "mine.txt";
  WriteFile(path, "data");
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A descriptor of the calling process blocks exclusive use like anyone else's. It is read-only,
  // so shutting out writers still works.
  EXPECT_FALSE(CanOpenExclusive(path));
  EXPECT_TRUE(CanShutOutWriters(path));
  close(fd);
  EXPECT_TRUE(CanOpenExclusive(path));

  // A false answer does not prove that somebody holds the file: missing files and folders give it
  // as well, while IsOpenElsewhere reports no holder for a missing file.
  EXPECT_FALSE(CanOpenExclusive(folder / "missing"));
  EXPECT_FALSE(CanShutOutWriters(folder / "missing"));
  EXPECT_FALSE(CanOpenExclusive(folder.path()));
  EXPECT_FALSE(IsOpenElsewhere(folder / "missing", false));
}

TEST(TempFileTest, PrefixFolderAndTmpdir) {
  regtest::TempFolder folder;
  filestest::EnvGuard env;
  env.Set("TMPDIR", folder.path());
  EXPECT_EQ(TempFolder(), folder.path());
  auto first = MakeTempFile("CLIP");
  auto second = MakeTempFile("CLIP");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  // rfind with position 0 finds the text only at the very start, so this is a "begins with" test.
  EXPECT_EQ(first->rfind(folder / "CLIP", 0), 0u) << *first;
  EXPECT_EQ(FileSize(*first), 0u);

  const std::string other = folder / "other";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  // The folder is passed with its slash, and the result must not contain a second one.
  auto beside = MakeTempFile("RBT", other + "/");
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->rfind(other + "/RBT", 0), 0u) << *beside;

  EXPECT_FALSE(MakeTempFile("a/b", other));
  EXPECT_FALSE(MakeTempFile("RBT", folder / "missing"));

  // An empty TMPDIR counts as unset. EnvGuard saved the value from before the first Set, so these
  // repeated changes do not affect what it restores.
  env.Set("TMPDIR", "");
  EXPECT_EQ(TempFolder(), "/tmp");
  env.Set("TMPDIR", nullptr);
  EXPECT_EQ(TempFolder(), "/tmp");
}

TEST(FileInfoTest, TimesSizesAndAttributes) {
  regtest::TempFolder folder;
  const std::string path = folder / "f.txt";
  WriteFile(path, "hello");
  EXPECT_EQ(FileSize(path), 5u);
  ASSERT_TRUE(SetLastWriteTime(path, 1234567890).ok());
  EXPECT_EQ(LastWriteTime(path), 1234567890);

  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(SetAttributesNormal(path).ok());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the owner's write bit is added: 0444 becomes 0644, not 0666.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  const std::string missing = folder / "missing";
  EXPECT_FALSE(FileSize(missing));
  EXPECT_FALSE(LastWriteTime(missing));
  EXPECT_FALSE(SetLastWriteTime(missing, 0).ok());
  EXPECT_FALSE(SetAttributesNormal(missing).ok());

  const std::string link = folder / "dangling";
  ASSERT_EQ(symlink(missing.c_str(), link.c_str()), 0);
  EXPECT_TRUE(FileExists(link));  // the entry is there even if its target is not
  EXPECT_FALSE(FileExists(missing));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(DirectoryExists(folder.path()));
  EXPECT_FALSE(DirectoryExists(path));
}

TEST(WholeFileTest, ReadAndAtomicWrite) {
  regtest::TempFolder folder;
  const std::string path = folder / "data.bin";
  // The length is given because a string built from the literal alone would end at the zero byte,
  // after "a".
  const std::string binary("a\0b\r\n\xFF", 6);
  ASSERT_TRUE(WriteFileAtomic(path, binary).ok());
  EXPECT_EQ(ReadWholeFile(path), binary);
  ASSERT_TRUE(WriteFileAtomic(path, "").ok());
  EXPECT_EQ(ReadWholeFile(path), "");
  const std::string big(300000, 'z');
  ASSERT_TRUE(WriteFileAtomic(path, big).ok());
  EXPECT_EQ(ReadWholeFile(path), big);

  EXPECT_FALSE(ReadWholeFile(folder / "missing"));
  EXPECT_FALSE(ReadWholeFile(folder.path()));
  EXPECT_FALSE(ReadWholeFile("/dev/zero"));  // would never end
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(fifo));  // would wait for a writer
  // Removed so that the listing at the end can expect data.bin alone.
  ASSERT_EQ(unlink(fifo.c_str()), 0);
  // What kind of failure it was travels as the code.
  EXPECT_EQ(WriteFileAtomic(folder.path(), "x").code(), StatusCode::kInvalid);
  EXPECT_EQ(WriteFileAtomic(folder / "no/such/file", "x").code(), StatusCode::kNotFound);
  EXPECT_EQ(WriteFileAtomic("", "x").code(), StatusCode::kInvalid);
  if (geteuid() != 0) {  // root writes anything
    // Replacing a file by renaming another over it needs write permission on the folder only, so
    // the file's own mode would not stop that. The write is expected to respect the mode all the
    // same.
    ASSERT_EQ(chmod((folder / "data.bin").c_str(), 0444), 0);
    EXPECT_EQ(WriteFileAtomic(folder / "data.bin", "x").code(), StatusCode::kAccessDenied);
    ASSERT_EQ(chmod((folder / "data.bin").c_str(), 0644), 0);
  }
  // No temporary file may remain, neither from the writes that succeeded nor from those that
  // failed.
  EXPECT_EQ(regtest::ListFolder(folder.path()), std::vector<std::string>{"data.bin"});
}

TEST(WholeFileTest, WriteKeepsModeAndSymbolicLinks) {
  regtest::TempFolder folder;
  const std::string target = folder / "target.txt";
  const std::string link = folder / "link.txt";
  WriteFile(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  // The target is relative, so it has to be resolved against the link's folder, not the working
  // folder.
  ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(link, "new").ok());
  struct stat st;
  // lstat looks at the link itself. Had the write put a regular file in its place, S_ISLNK would
  // fail, even though reading through the name would still give "new".
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadText(target), "new");
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// GLib remembers HOME and the data folder the first time it looks them up, so the
// trash test runs in a fresh process where they can still be chosen.
// What went wrong in the trash checks; "" when nothing did. The folder is gone when it returns.
std::string TrashProblem() {
  regtest::TempFolder folder;
  filestest::EnvGuard env;
  env.Set("HOME", folder.path());
  env.Set("XDG_DATA_HOME", folder / "data");
  // Keeps GIO on its built-in local file code, so the result does not depend on a desktop's gvfs
  // service.
  env.Set("GIO_USE_VFS", "local");
  const std::string path = folder / "to be trashed ア.txt";
  WriteFile(path, "bye");
  Status status = MoveToTrash(path);
  if (!status.ok()) return status.message();
  if (FileExists(path)) return "file still there";
  // The freedesktop.org layout: the file itself goes to files, and a record of its origin goes to
  // info under the same name plus ".trashinfo".
  const std::string trashed = folder / "data/Trash/files/to be trashed ア.txt";
  if (ReadText(trashed) != "bye") return "not in Trash/files";
  const std::string info = ReadText(folder / "data/Trash/info/to be trashed ア.txt.trashinfo");
  if (info.find("[Trash Info]") == std::string::npos) return "no trashinfo: " + info;
  // The path is stored URI-escaped.
  if (info.find("Path=" + folder.path()) == std::string::npos ||
      info.find("to%20be%20trashed%20%E3%82%A2.txt") == std::string::npos) {
    return "bad Path: " + info;
  }
  if (MoveToTrash(folder / "missing").ok()) return "missing file trashed";
  return "";
}

void TrashInFreshProcess() {
  // The checks sit in a function of their own because std::exit does not destroy local objects: a
  // TempFolder declared here would stay on the disk.
  const std::string problem = TrashProblem();
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  std::exit(problem.empty() ? 0 : 1);
}

TEST(TrashTest, MovesIntoTheUsersTrashWithInfo) {
  // The "threadsafe" style starts the test program anew for the child. The "fast" style only
  // forks, and the child would inherit whatever folders GLib had already looked up in this
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TrashInFreshProcess(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
