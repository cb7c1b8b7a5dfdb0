// Resident folder printing without windows: one tick of the watcher (follow every file
// a watched folder offers until its size holds and nobody has it open, then print it,
// or else step to the previous output set) and printing then removing one file. The file system
// (platform::Env) and the application sit behind interfaces; the watcher borrows both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "folvet/outputset/device_set.h"
#include "platform/env.h"

namespace folvet {

// The main window's watch timer.
inline constexpr int kResidentTimerId = 1;
inline constexpr int kResidentIntervalMs = 2000;

// A set is watched when its Folder is filled and its Check is on.
bool TakesPartInWatching(const CDeviceSet& set);

// The folder part of a search pattern up to and including its last "/" ("" when the
// pattern has none: the working folder).
std::string PatternFolder(const std::string& pattern);

// A file in a watched folder as examined (a link is not followed, and is no regular file).
using FoundFile = platform::FileInfo;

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
PrintOutcome PrintAndRemoveFile(const FoundFile& file, platform::Env& env, ResidentHost& host);

// What a tick did; with several files followed, the first in this order that happened
// to any of them.
enum class TickOutcome {
  kPaused,         // a settings dialog is open: nothing was done
  kPrintTried,     // the size held and nobody had it open: see last_print()
  kBusy,           // the size held but another program has it open
  kGrowing,        // the size changed: followed further
  kCandidateGone,  // the followed file vanished
  kFound,          // a new candidate
  kRotated,        // nothing here: the previous output set became current
};

// The work of one timer tick. Every file waiting in the current set's folder is looked
// at in each tick, and every one whose size held since the previous tick and that nobody
// holds open is printed then, one after another, so a burst of files goes out at the
// speed of the printer rather than one file every other tick. A file found for the first
// time is followed from then on; one found busy is dropped and found again at the next
// tick. The first followed file lives in the caller (the main window's m_strCandidate and
// m_candidateSize; a size of 0 means none), the others in the watcher. Used on the main
// thread only.
class ResidentWatcher {
 public:
  ResidentWatcher(ResidentHost& host, platform::Env& env) : host_(host), env_(env) {}

  TickOutcome Tick(std::string& candidate, long& candidate_size);
  // Forgets the files tried before: they are tried once more (resident mode was entered
  // again, the user may have mended the printer).
  void ForgetTriedFiles() { tried_.clear(); }
  // What happened to the last file printed in the last tick.
  std::optional<PrintOutcome> last_print() const { return last_print_; }
  // Every file printed in the last tick, in order.
  const std::vector<PrintOutcome>& prints() const { return prints_; }

 private:
  struct Followed {
    std::string path;
    long size;
  };
  bool PassOver(const FoundFile& file);
  // One look at a followed file: it stays followed (added to `still`) only while it grows.
  TickOutcome Follow(const Followed& file, std::vector<Followed>& still);

  ResidentHost& host_;
  platform::Env& env_;
  std::optional<PrintOutcome> last_print_;
  std::vector<PrintOutcome> prints_;
  std::vector<Followed> others_;  // followed after the caller's candidate, in folder order
  // Files that were tried once and are still there (path, size, mtime): printed but not
  // removable, not readable as a document, or refused by the printer. Trying them at
  // every later tick would print them again or repeat the same message for good and
  // hold back the other sets, so they are passed over until they change.
  std::set<std::tuple<std::string, std::uint64_t, std::int64_t>> tried_;
};

}  // namespace folvet
