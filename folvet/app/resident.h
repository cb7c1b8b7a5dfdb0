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
  bool regular = true;  // false for folders, pipes, sockets and devices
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
  // A pattern naming a folder, or a folder that does not exist, yields nothing.
  virtual std::optional<FoundFile> FindFirstFile(const std::string& pattern,
                                                 const PassOver& pass_over);
  // Size and kind of a file (links followed); nullopt when it cannot be examined.
  virtual std::optional<FoundFile> Stat(const std::string& path);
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
  // Opens the file as a document with the current set; nullptr when it cannot be one
  // (the application has told the user).
  virtual std::unique_ptr<QuietDocument> OpenDocument(const std::string& path) = 0;
};

enum class PrintOutcome {
  kUnreadable,         // could not be opened for reading: left alone
  kNotADocument,       // could not be opened as a document: removed
  kPrinted,            // printed and removed
  kPrintedNotRemoved,  // printed, but it could not be removed
  kNotPrinted,         // the job did not start or was aborted: the file stays
};

// Prints one file and removes it. The file is removed only after its job was handed
// over, so a printer that refuses the job loses nothing; a file that is no document at
// all is removed, or it would come back at every tick.
PrintOutcome PrintAndRemoveFile(const std::string& path, ResidentFiles& files, ResidentHost& host);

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
  std::optional<PrintOutcome> last_print() const { return last_print_; }

 private:
  bool PassOver(const FoundFile& file);

  ResidentHost& host_;
  ResidentFiles& files_;
  std::optional<PrintOutcome> last_print_;
  // Files printed once that could not be removed (path, size, mtime): printing them at
  // every later tick would never end, so they are passed over until they change.
  std::set<std::tuple<std::string, std::uint64_t, std::int64_t>> printed_not_removed_;
};

}  // namespace folvet
