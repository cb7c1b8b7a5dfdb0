// The watcher without windows: what a folder search offers, the ticks that follow a
// file until it is printed, rotation through the output sets, and printing then
// removing one file with each way it can go wrong. Real files in temporary folders; the
// application is a fake.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <map>

#include "fake_env.h"
#include "folvet/app/resident.h"
#include "tests/platform/other_user.h"

namespace folvet {
namespace {

class FakeDocument : public QuietDocument {
 public:
  FakeDocument(std::vector<std::string>& log, std::string path, bool prints)
      : log_(log), path_(std::move(path)), prints_(prints) {}
  ~FakeDocument() override { log_.push_back("close " + path_); }
  bool PrintQuiet() override {
    log_.push_back("print " + path_);
    return prints_;
  }

 private:
  std::vector<std::string>& log_;
  std::string path_;
  bool prints_;
};

// Sets by name with their folders; SelectPreviousSet walks `order` backwards.
class FakeHost : public ResidentHost {
 public:
  const CDeviceSet& CurrentSet() override { return sets[current]; }
  void SelectPreviousSet() override {
    ++rotations;
    auto it = std::find(order.begin(), order.end(), current);
    current = it == order.begin() ? order.back() : *(it - 1);
  }
  bool WatchingPaused() override { return paused; }
  std::unique_ptr<QuietDocument> OpenDocument(int fd, const FoundFile& file) override {
    const std::string& path = file.path;
    log.push_back("open " + path + " with " + current);
    // What the document reads is the descriptor's file, whatever the name holds now.
    char first = 0;
    if (::pread(fd, &first, 1, 0) == 1) read_first.push_back(first);
    if (!opens) return nullptr;
    return std::make_unique<FakeDocument>(log, path, prints);
  }
  void AddSet(const std::string& name, const std::string& folder, bool check = true) {
    CDeviceSet set;
    set.Name = name;
    set.Folder = folder;
    set.Check = check;
    sets[name] = set;
    order.push_back(name);
    if (current.empty()) current = name;
  }

  std::map<std::string, CDeviceSet> sets;
  std::vector<std::string> order;
  std::string current;
  int rotations = 0;
  bool paused = false;
  bool opens = true;
  bool prints = true;
  std::vector<std::string> log;
  std::string read_first;  // the first byte of each file opened
};

// The real file system, with removal and reading that can be made to fail.
using TestFiles = testing_support::FakeEnv;

struct WatchFixture {
  WatchFixture() {
    spool = dir.path().toStdString() + "/spool";
    QDir().mkpath(QString::fromStdString(spool));
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = spool + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  TickOutcome Tick() { return watcher.Tick(candidate, candidate_size); }

  QTemporaryDir dir;
  std::string spool;
  FakeHost host;
  TestFiles files;
  ResidentWatcher watcher{host, files};
  std::string candidate;
  long candidate_size = 0;
};

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// The real file system, but a folder lists its entries sorted by name (a file system's
// own order is not ours to choose). Each entry is looked up through the real search.
class SortedFiles : public TestFiles {
 public:
  std::optional<FoundFile> FindFirstFile(const std::string& pattern,
                                         const PassOver& pass_over) override {
    const std::string folder = PatternFolder(pattern);
    const QStringList names =
        QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Name);
    for (const QString& name : names) {
      if (auto found = PosixEnv::FindFirstFile(folder + name.toStdString(), pass_over))
        return found;
    }
    return std::nullopt;
  }
};

TEST(FindFirstFileTest, PatternsAndWhatTheyOffer) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  QDir().mkpath(QString::fromStdString(root + "/only_dirs/sub"));
  QDir().mkpath(QString::fromStdString(root + "/files/sub"));
  std::ofstream(root + "/files/Report.TXT") << "0123456789";
  mkfifo((root + "/files/pipe.txt").c_str(), 0600);
  QDir().mkpath(QString::fromStdString(root + "/日本 語 dir"));
  std::ofstream(root + "/日本 語 dir/帳票 一.txt") << "abc";

  struct Case {
    std::string pattern;
    std::string expected;  // name found, "" for nothing
  } cases[] = {
      {"/files/*.*", "Report.TXT"},
      {"/files/*.txt", "Report.TXT"},  // without regard to case; the pipe is passed over
      {"/files/report.txt", "Report.TXT"},
      {"/files/*.csv", ""},
      {"/only_dirs/*.*", ""},  // ".", ".." and "sub" are folders
      {"/files", ""},          // names the folder itself
      {"/files/", ""},
      {"/missing/*.*", ""},
      {"/日本 語 dir/*.*", "帳票 一.txt"},
  };
  platform::PosixEnv files;
  for (const Case& c : cases) {
    const auto found = files.FindFirstFile(root + c.pattern, nullptr);
    if (c.expected.empty()) {
      EXPECT_FALSE(found) << c.pattern << " gave " << found->path;
    } else {
      ASSERT_TRUE(found) << c.pattern;
      EXPECT_EQ(found->path, PatternFolder(root + c.pattern) + c.expected);
    }
  }
  const auto found = files.FindFirstFile(root + "/files/*.*", nullptr);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size, 10u);
}

TEST(ResidentWatcherTest, FileIsFoundAtOneTickAndPrintedAtTheNext) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  const std::string path = f.File("ten bytes.txt", "0123456789");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  EXPECT_EQ(f.candidate, path);
  EXPECT_EQ(f.candidate_size, 10);
  EXPECT_TRUE(f.host.log.empty());
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  EXPECT_EQ(f.watcher.last_print(), PrintOutcome::kPrinted);
  EXPECT_EQ(f.candidate_size, 0);
  EXPECT_EQ(f.host.log, (std::vector<std::string>{"open " + path + " with A", "print " + path,
                                                  "close " + path}));
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(f.host.rotations, 0);
  // Nothing left: the next tick moves on.
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);
}

TEST(ResidentWatcherTest, GrowingFileWaitsForTwoTicksWithTheSameSize) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  const std::string path = f.File("log.txt", "12345");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  std::ofstream(path, std::ios::app) << "67890";
  EXPECT_EQ(f.Tick(), TickOutcome::kGrowing);
  EXPECT_EQ(f.candidate_size, 10);
  std::ofstream(path, std::ios::app) << "!";
  EXPECT_EQ(f.Tick(), TickOutcome::kGrowing);
  EXPECT_TRUE(f.host.log.empty());
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  EXPECT_FALSE(Exists(path));
}

TEST(ResidentWatcherTest, FileHeldOpenIsPrintedOnlyAfterItIsClosed) {
  for (auto mode : {std::ios::in, std::ios::out | std::ios::app}) {
    WatchFixture f;
    f.host.AddSet("A", f.spool + "/*.*");
    const std::string path = f.File("held.txt", "0123456789");
    {
      std::fstream holder(path, mode | std::ios::binary);
      ASSERT_TRUE(holder.is_open());
      EXPECT_EQ(f.Tick(), TickOutcome::kFound);
      EXPECT_EQ(f.Tick(), TickOutcome::kBusy);
      EXPECT_EQ(f.Tick(), TickOutcome::kFound);  // found again, tried again at the next
      EXPECT_EQ(f.Tick(), TickOutcome::kBusy);
      EXPECT_TRUE(f.host.log.empty());
      EXPECT_EQ(f.host.rotations, 0);
    }
    EXPECT_EQ(f.Tick(), TickOutcome::kFound);
    EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
    EXPECT_FALSE(Exists(path));
  }
}

TEST(ResidentWatcherTest, CandidateDeletedOrReplacedBetweenTicks) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  const std::string path = f.File("a.txt", "0123456789");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  ::unlink(path.c_str());
  EXPECT_EQ(f.Tick(), TickOutcome::kCandidateGone);
  EXPECT_EQ(f.candidate_size, 0);
  EXPECT_EQ(f.host.rotations, 0);
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);

  // Replaced by a folder of the same name: gone as a file.
  f.File("b.txt", "0123456789");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  ::unlink(f.candidate.c_str());
  QDir().mkpath(QString::fromStdString(f.candidate));
  EXPECT_EQ(f.Tick(), TickOutcome::kCandidateGone);
  EXPECT_TRUE(f.host.log.empty());
}

TEST(ResidentWatcherTest, NothingToFollowSelectsThePreviousSet) {
  WatchFixture f;
  const std::string empty = f.File("empty.txt", "");
  struct Case {
    std::string folder;
    bool check;
  } cases[] = {
      {"", true},                     // no folder
      {f.spool + "/*.*", false},      // Check off
      {f.spool + "/*.*", true},       // only an empty file
      {f.spool + "/none/*.*", true},  // folder does not exist
      {f.spool, true},                // a folder without a pattern
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddSet("Default", c.folder, c.check);
    host.AddSet("A4Port", "");
    ResidentWatcher watcher(host, f.files);
    std::string candidate;
    long size = 0;
    EXPECT_EQ(watcher.Tick(candidate, size), TickOutcome::kRotated) << c.folder;
    EXPECT_EQ(host.current, "A4Port");
    EXPECT_EQ(size, 0);
  }
  EXPECT_TRUE(Exists(empty));
}

TEST(ResidentWatcherTest, EmptyFileFirstInTheFolderHoldsNothingBack) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  f.host.AddSet("B", "");
  SortedFiles sorted;
  ResidentWatcher watcher(f.host, sorted);
  const std::string empty = f.File("a empty.txt", "");
  const std::string later = f.File("b later.txt", "0123456789");
  std::string candidate;
  long size = 0;
  EXPECT_EQ(watcher.Tick(candidate, size), TickOutcome::kFound);
  EXPECT_EQ(candidate, later);
  EXPECT_EQ(watcher.Tick(candidate, size), TickOutcome::kPrintTried);
  EXPECT_FALSE(Exists(later));
  // The empty file is never printed nor removed; with nothing else there the watcher
  // moves on to the previous set.
  EXPECT_EQ(watcher.Tick(candidate, size), TickOutcome::kRotated);
  EXPECT_EQ(f.host.current, "B");
  EXPECT_TRUE(Exists(empty));
}

TEST(ResidentWatcherTest, SetThatKeepsYieldingFilesHoldsTheWatcher) {
  WatchFixture f;
  const std::string a = f.dir.path().toStdString() + "/a";
  const std::string b = f.dir.path().toStdString() + "/b";
  QDir().mkpath(QString::fromStdString(a));
  QDir().mkpath(QString::fromStdString(b));
  f.host.AddSet("B", b + "/*.*");
  f.host.AddSet("A", a + "/*.*");
  f.host.current = "A";
  std::ofstream(b + "/b1.txt") << "from b";
  std::ofstream(a + "/a1.txt") << "from a 1";
  std::ofstream(a + "/a2.txt") << "from a 2";
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  // A file that arrives while others print is found at the next tick: no rotation yet.
  std::ofstream(a + "/a3.txt") << "from a 3";
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  EXPECT_EQ(f.host.rotations, 0);
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);
  EXPECT_EQ(f.host.current, "B");
  f.Tick();
  f.Tick();
  std::vector<std::string> opened;
  for (const std::string& line : f.host.log)
    if (line.rfind("open ", 0) == 0) opened.push_back(line.substr(line.rfind('/') + 1));
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[3], "b1.txt with B");
  for (int i = 0; i < 3; ++i) EXPECT_NE(opened[i].find(" with A"), std::string::npos);
}

// A burst of files is found in one tick and every stable one printed in the next, one
// after another; a file held open or still growing in that tick waits without holding
// the others back, and is printed once it is stable and closed.
TEST(ResidentWatcherTest, EveryStableFileIsPrintedInTheSameTick) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  std::vector<std::string> burst;
  for (int i = 0; i < 50; ++i) burst.push_back(f.File("burst" + std::to_string(i) + ".txt", "x"));
  const std::string held = f.File("held.txt", "0123456789");
  const std::string growing = f.File("growing.txt", "12345");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  EXPECT_TRUE(f.host.log.empty());
  {
    std::fstream holder(held, std::ios::in | std::ios::binary);
    ASSERT_TRUE(holder.is_open());
    std::ofstream(growing, std::ios::app) << "67890";
    EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
    EXPECT_EQ(f.watcher.prints(), std::vector<PrintOutcome>(50, PrintOutcome::kPrinted));
    for (const std::string& path : burst) EXPECT_FALSE(Exists(path)) << path;
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(growing));
  }
  f.Tick();  // the held file is found again, the grown one held its size and is printed
  EXPECT_FALSE(Exists(growing));
  EXPECT_TRUE(Exists(held));
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  EXPECT_FALSE(Exists(held));
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);
  EXPECT_EQ(f.host.rotations, 1);
}

TEST(ResidentWatcherTest, PausedWatcherNeitherRotatesNorPrints) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  f.host.AddSet("B", "");
  const std::string path = f.File("a.txt", "0123456789");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  f.host.paused = true;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Tick(), TickOutcome::kPaused);
  EXPECT_EQ(f.candidate_size, 10);
  EXPECT_TRUE(f.host.log.empty());
  f.host.paused = false;
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);
  EXPECT_EQ(f.host.current, "B");
  f.host.paused = true;
  EXPECT_EQ(f.Tick(), TickOutcome::kPaused);
  EXPECT_EQ(f.host.current, "B");
}

TEST(PrintAndRemoveFileTest, FileIsRemovedOnlyWhenThePrinterTookIt) {
  struct Case {
    const char* what;
    bool readable, opens, prints, removable;
    PrintOutcome outcome;
    bool file_stays;
    std::vector<std::string> log;  // with "@" for the path
  } cases[] = {
      {"printed",
       true,
       true,
       true,
       true,
       PrintOutcome::kPrinted,
       false,
       {"open @ with A", "print @", "close @"}},
      {"job refused",
       true,
       true,
       false,
       true,
       PrintOutcome::kNotPrinted,
       true,
       {"open @ with A", "print @", "close @"}},
      {"not loaded", true, false, true, true, PrintOutcome::kNotLoaded, true, {"open @ with A"}},
      {"unreadable", false, true, true, true, PrintOutcome::kUnreadable, true, {}},
      {"not removable",
       true,
       true,
       true,
       false,
       PrintOutcome::kPrintedNotRemoved,
       true,
       {"open @ with A", "print @", "close @"}},
  };
  for (const Case& c : cases) {
    WatchFixture f;
    f.host.AddSet("A", f.spool + "/*.*");
    const std::string path = f.File("x.txt", "0123456789");
    f.files.unreadable = !c.readable;
    f.files.remove_fails = !c.removable;
    f.host.opens = c.opens;
    f.host.prints = c.prints;
    const auto found = f.files.Stat(path, platform::Links::kNoFollow);
    EXPECT_EQ(PrintAndRemoveFile(*found, f.files, f.host), c.outcome) << c.what;
    EXPECT_EQ(Exists(path), c.file_stays) << c.what;
    std::vector<std::string> expected;
    for (std::string line : c.log) expected.push_back(line.replace(line.find('@'), 1, path));
    EXPECT_EQ(f.host.log, expected) << c.what;
  }
}

TEST(ResidentWatcherTest, FileThatWasNotLoadedOrNotPrintedStaysAndIsTriedOnce) {
  for (const bool opens : {false, true}) {
    const char* what = opens ? "job refused" : "not loaded";
    WatchFixture f;
    f.host.AddSet("A", f.spool + "/*.*");
    f.host.AddSet("B", "");
    const std::string path = f.File("a.txt", "0123456789");
    f.host.opens = opens;
    f.host.prints = false;
    f.Tick();
    f.Tick();
    EXPECT_EQ(f.watcher.last_print(), opens ? PrintOutcome::kNotPrinted : PrintOutcome::kNotLoaded)
        << what;
    EXPECT_TRUE(Exists(path)) << what;
    // Not tried again at every tick (the user hears of it once; the other sets go on).
    const std::size_t tried = f.host.log.size();
    for (int i = 0; i < 6; ++i) f.Tick();
    EXPECT_EQ(f.host.log.size(), tried) << what;
    EXPECT_GE(f.host.rotations, 3) << what;
    // Tried again once it changed, or once the watcher is told to forget.
    f.host.opens = f.host.prints = true;
    f.watcher.ForgetTriedFiles();
    f.host.current = "A";
    EXPECT_EQ(f.Tick(), TickOutcome::kFound) << what;
    f.Tick();
    EXPECT_EQ(f.watcher.last_print(), PrintOutcome::kPrinted) << what;
    EXPECT_FALSE(Exists(path)) << what;
  }
}

TEST(ResidentWatcherTest, LinksInTheFolderAreNeitherFollowedNorRemoved) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  f.host.AddSet("B", "");
  const std::string root = f.dir.path().toStdString();
  const std::string outside = root + "/outside.txt";
  std::ofstream(outside) << "secret 0123456789";
  QDir().mkpath(QString::fromStdString(root + "/outside dir"));
  const std::string links[] = {f.spool + "/to file.txt", f.spool + "/to dir.txt",
                               f.spool + "/dangling.txt"};
  ASSERT_EQ(::symlink(outside.c_str(), links[0].c_str()), 0);
  ASSERT_EQ(::symlink((root + "/outside dir").c_str(), links[1].c_str()), 0);
  ASSERT_EQ(::symlink((root + "/none").c_str(), links[2].c_str()), 0);
  const std::string real = f.File("real.txt", "real text");
  for (int i = 0; i < 8; ++i) f.Tick();
  EXPECT_EQ(f.host.read_first, "r");  // the real file only
  EXPECT_FALSE(Exists(real));
  for (const std::string& link : links) {
    struct stat st {};
    EXPECT_EQ(::lstat(link.c_str(), &st), 0) << link;
  }
  EXPECT_TRUE(Exists(outside));
  EXPECT_GE(f.host.rotations, 2);
}

TEST(ResidentWatcherTest, FileSwappedJustBeforeItIsOpenedIsNotPrinted) {
  struct Case {
    const char* what;
    bool as_link;  // a link to the outside file, else another regular file
  } cases[] = {{"link put in its place", true}, {"other file put in its place", false}};
  for (const Case& c : cases) {
    WatchFixture f;
    f.host.AddSet("A", f.spool + "/*.*");
    const std::string outside = f.dir.path().toStdString() + "/outside.txt";
    std::ofstream(outside) << "secret 0123456789";
    const std::string path = f.File("a.txt", "0123456789");
    f.files.before_open = [&](const std::string& p) {
      // Made beside it and renamed over it, so it is surely another file.
      const std::string next = p + ".next";
      if (c.as_link) {
        ASSERT_EQ(::symlink(outside.c_str(), next.c_str()), 0);
      } else {
        std::ofstream(next) << "swapped in";
      }
      ASSERT_EQ(::rename(next.c_str(), p.c_str()), 0);
      f.files.before_open = nullptr;
    };
    EXPECT_EQ(f.Tick(), TickOutcome::kFound) << c.what;
    EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried) << c.what;
    EXPECT_EQ(f.watcher.last_print(), PrintOutcome::kReplaced) << c.what;
    EXPECT_TRUE(f.host.log.empty()) << c.what;
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << c.what;  // left where it is
    EXPECT_TRUE(Exists(outside)) << c.what;
  }
}

TEST(ResidentWatcherTest, PrintedFileThatCannotBeRemovedIsNotPrintedAgainUntilItChanges) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  f.host.AddSet("B", "");
  const std::string path = f.File("stuck.txt", "0123456789");
  f.files.remove_fails = true;
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.watcher.last_print(), PrintOutcome::kPrintedNotRemoved);
  f.host.log.clear();
  f.host.current = "A";
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);
  EXPECT_TRUE(f.host.log.empty());
  // New content under the same name is a new file.
  f.host.current = "A";
  f.File("stuck.txt", "0123456789 and more");
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
}

TEST(ResidentWatcherTest, FileWeMayNotReadIsPassedOverAndStays) {
  // Permission bits do not bind root: the watcher runs as another user.
  QTemporaryDir dir;
  const std::string spool = dir.path().toStdString();
  ::chmod(spool.c_str(), 0777);
  const std::string secret = spool + "/secret.txt";
  const std::string open = spool + "/open.txt";
  std::ofstream(secret) << "0123456789";
  std::ofstream(open) << "0123456789";
  ::chmod(secret.c_str(), 0000);
  ::chmod(open.c_str(), 0666);
  if (::geteuid() == 0) (void)!::chown(open.c_str(), filestest::kNobody, filestest::kNobody);
  const int result = filestest::RunAsUnprivileged([&] {
    FakeHost host;
    host.AddSet("A", spool + "/*.*");
    platform::PosixEnv files;
    ResidentWatcher watcher(host, files);
    std::string candidate;
    long size = 0;
    for (int i = 0; i < 6; ++i) watcher.Tick(candidate, size);
    if (::access(open.c_str(), F_OK) == 0) return 1;  // the readable one was printed
    if (host.log.size() != 3) return 2;               // once, and nothing else
    if (host.rotations < 2) return 3;                 // the watcher moved on afterwards
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Exists(secret));
}

TEST(ResidentWatcherTest, TenThousandFilesArePrintedAndNoneIsLost) {
  WatchFixture f;
  f.host.AddSet("A", f.spool + "/*.*");
  constexpr int kFiles = 10000;
  for (int i = 0; i < kFiles; ++i) f.File("f" + std::to_string(i) + ".txt", "x");
  std::size_t printed = 0;
  EXPECT_EQ(f.Tick(), TickOutcome::kFound);
  EXPECT_EQ(f.Tick(), TickOutcome::kPrintTried);
  for (PrintOutcome outcome : f.watcher.prints()) {
    EXPECT_EQ(outcome, PrintOutcome::kPrinted);
    ++printed;
  }
  EXPECT_EQ(printed, std::size_t{kFiles});
  EXPECT_EQ(f.host.rotations, 0);
  EXPECT_TRUE(QDir(QString::fromStdString(f.spool)).isEmpty());
  EXPECT_EQ(f.Tick(), TickOutcome::kRotated);
}

}  // namespace
}  // namespace folvet
