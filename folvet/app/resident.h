// Resident folder printing without windows: finding the first file a watched folder
// offers, one tick of the watcher (follow a candidate until its size holds and nobody
// has it open, then print it, or else step to the previous output set) and printing
// then removing one file. The file system and the application sit behind interfaces;
// the watcher borrows both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "folvet/outputset/device_set.h"

namespace folvet {

// The main window's watch timer.
inline constexpr int kResidentTimerId = 1;
inline constexpr int kResidentIntervalMs = 2000;

// A set is watched when its Folder is filled and its Check is on.
bool TakesPartInWatching(const CDeviceSet& set);

// The folder part of a search pattern up to and including its last "/" ("" when the
// pattern has none: the working folder).
std::string PatternFolder(const std::string& pattern);

struct FoundFile {
  std::string path;  // the pattern's folder followed by the entry's name
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool regular = true;             // false for links, folders, pipes, sockets and devices
  std::uint64_t dev = 0, ino = 0;  // which file it is
};

// The file system as the watcher sees it. The default implementation is the real one;
// tests override single calls.
class ResidentFiles {
 public:
  using PassOver = std::function<bool(const FoundFile&)>;
  virtual ~ResidentFiles() = default;

  // The first regular file matching `pattern` ("dir/*.*", wildcards without regard to
  // case) that `pass_over` does not reject, in the folder's own order. The folder is read
  // only up to that entry, so a folder of many files costs no more than its first match.
  // A pattern naming a folder, or a folder that does not exist, yields nothing. Symbolic
  // links are never followed: a link in a drop folder would print any file the user may
  // read, so links are passed over like folders.
  virtual std::optional<FoundFile> FindFirstFile(const std::string& pattern,
                                                 const PassOver& pass_over);
  // Size and kind of the entry itself (a link is not followed, and is no regular file);
  // nullopt when it cannot be examined.
  virtual std::optional<FoundFile> Stat(const std::string& path);
  // Opens the entry for reading without following a link and without waiting on a pipe;
  // `opened` describes what was opened. Returns the descriptor (the caller closes it) or
  // -1.
  virtual int OpenNoFollow(const std::string& path, FoundFile& opened);
  // We may open it for reading.
  virtual bool CanRead(const std::string& path);
  // Nobody else has it open (a write lease).
  virtual bool CanOpenExclusive(const std::string& path);
  virtual bool Remove(const std::string& path);
};

// An open document as resident printing needs it. Destroying it closes the document.
class QuietDocument {
 public:
  virtual ~QuietDocument() = default;
  // Prints every sheet without dialogs on the output set's printer; true only when the
  // job was handed over to the printer (it started and was not aborted).
  virtual bool PrintQuiet() = 0;
};

// The application as the watcher sees it.
class ResidentHost {
 public:
  virtual ~ResidentHost() = default;
  virtual const CDeviceSet& CurrentSet() = 0;
  virtual void SelectPreviousSet() = 0;
  // True while the watcher must keep still (a settings dialog edits the current set).
  virtual bool WatchingPaused() = 0;
  // Reads the file open on `fd` (described by `file`; the descriptor stays the caller's)
  // as the document of `file.path` with the current set; nullptr when it cannot be one
  // (the application has told the user).
  virtual std::unique_ptr<QuietDocument> OpenDocument(int fd, const FoundFile& file) = 0;
};

enum class PrintOutcome {
  kUnreadable,         // could not be opened for reading: left alone
  kReplaced,           // a link or another file took its place since it was looked at: left alone
  kNotLoaded,          // could not be read as a document: the file stays
  kPrinted,            // printed and removed
  kPrintedNotRemoved,  // printed, but it could not be removed
  kNotPrinted,         // the job did not start or was aborted: the file stays
};

// Prints one file and removes it. `file` is the entry as the watcher saw it; what is
// opened must be that very file, reached without a link. The file is removed only after
// its job was handed over, so nothing is lost when it cannot be read or printed.
PrintOutcome PrintAndRemoveFile(const FoundFile& file, ResidentFiles& files, ResidentHost& host);

enum class TickOutcome {
  kPaused,         // a settings dialog is open: nothing was done
  kCandidateGone,  // the followed file vanished
  kPrintTried,     // the size held and nobody had it open: see last_print()
  kBusy,           // the size held but another program has it open
  kGrowing,        // the size changed: followed further
  kFound,          // a new candidate
  kRotated,        // nothing here: the previous output set became current
};

// The work of one timer tick. The candidate lives in the caller (the main window's
// m_strCandidate and m_candidateSize; a size of 0 means none).
class ResidentWatcher {
 public:
  ResidentWatcher(ResidentHost& host, ResidentFiles& files) : host_(host), files_(files) {}

  TickOutcome Tick(std::string& candidate, long& candidate_size);
  // Forgets the files tried before: they are tried once more (resident mode was entered
  // again, the user may have mended the printer).
  void ForgetTriedFiles() { tried_.clear(); }
  std::optional<PrintOutcome> last_print() const { return last_print_; }

 private:
  bool PassOver(const FoundFile& file);

  ResidentHost& host_;
  ResidentFiles& files_;
  std::optional<PrintOutcome> last_print_;
  // Files that were tried once and are still there (path, size, mtime): printed but not
  // removable, not readable as a document, or refused by the printer. Trying them at
  // every later tick would print them again or repeat the same message for good and
  // hold back the other sets, so they are passed over until they change.
  std::set<std::tuple<std::string, std::uint64_t, std::int64_t>> tried_;
};

}  // namespace folvet
