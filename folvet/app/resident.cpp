#include "folvet/app/resident.h"

#include <algorithm>

#include "folvet/text/byte_source.h"

namespace folvet {

bool TakesPartInWatching(const CDeviceSet& set) {
  return !set.Folder.empty() && set.Check;
}

std::string PatternFolder(const std::string& pattern) {
  const std::size_t slash = pattern.rfind('/');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

PrintOutcome PrintAndRemoveFile(const FoundFile& file, platform::Env& env, ResidentHost& host) {
  const std::string& path = file.path;
  if (!file.regular || !env.CanRead(path)) return PrintOutcome::kUnreadable;
  FoundFile opened;
  const OpenFile fd(env.OpenForReading(path, platform::Links::kNoFollow, &opened));
  if (fd.fd() < 0) {
    // Opening without following refuses a link that took the file's place.
    const std::optional<FoundFile> now = env.Stat(path, platform::Links::kNoFollow);
    return now && !now->regular ? PrintOutcome::kReplaced : PrintOutcome::kUnreadable;
  }
  if (!opened.regular || !opened.SameFileAs(file)) return PrintOutcome::kReplaced;
  // Closed again before the file is removed.
  if (std::unique_ptr<QuietDocument> doc = host.OpenDocument(fd.fd(), opened)) {
    if (!doc->PrintQuiet()) return PrintOutcome::kNotPrinted;
  } else {
    return PrintOutcome::kNotLoaded;
  }
  // What is removed must be what was printed, not a file put in its place meanwhile.
  const std::optional<FoundFile> now = env.Stat(path, platform::Links::kNoFollow);
  if (!now || !now->SameFileAs(opened)) return PrintOutcome::kPrintedNotRemoved;
  return env.Remove(path).ok() ? PrintOutcome::kPrinted : PrintOutcome::kPrintedNotRemoved;
}

bool ResidentWatcher::PassOver(const FoundFile& file) {
  // An empty file is nothing to print (it may be one being written): it is passed over,
  // so it never holds back the files after it in the folder.
  if (file.size == 0) return true;
  // A file we may not read can never be printed; following it would hold back its
  // folder and every other set for good.
  if (!env_.CanRead(file.path)) return true;
  return tried_.count({file.path, file.size, file.mtime_ns}) != 0;
}

TickOutcome ResidentWatcher::Follow(const Followed& file, std::vector<Followed>& still) {
  const std::optional<FoundFile> now = env_.Stat(file.path, platform::Links::kNoFollow);
  if (!now || !now->regular) return TickOutcome::kCandidateGone;
  if (static_cast<long>(now->size) != file.size) {
    // Emptied files are not followed (there is nothing to print).
    if (now->size != 0) still.push_back({file.path, static_cast<long>(now->size)});
    return TickOutcome::kGrowing;
  }
  if (!env_.CanOpenExclusive(file.path)) return TickOutcome::kBusy;
  const PrintOutcome printed = PrintAndRemoveFile(*now, env_, host_);
  last_print_ = printed;
  prints_.push_back(printed);
  switch (printed) {
    case PrintOutcome::kPrintedNotRemoved:
    case PrintOutcome::kNotLoaded:
    case PrintOutcome::kNotPrinted:
      if (const std::optional<FoundFile> left = env_.Stat(file.path, platform::Links::kNoFollow))
        tried_.insert({left->path, left->size, left->mtime_ns});
      break;
    default:
      break;
  }
  return TickOutcome::kPrintTried;
}

TickOutcome ResidentWatcher::Tick(std::string& candidate, long& candidate_size) {
  last_print_.reset();
  prints_.clear();
  if (host_.WatchingPaused()) return TickOutcome::kPaused;

  std::vector<Followed> followed;
  if (candidate_size != 0) followed.push_back({candidate, candidate_size});
  followed.insert(followed.end(), others_.begin(), others_.end());
  others_.clear();

  // The files followed since the previous tick: each grows, vanishes, is busy or prints.
  TickOutcome outcome = TickOutcome::kFound;
  std::vector<Followed> still;
  std::set<std::string> looked_at;
  for (const Followed& file : followed) {
    looked_at.insert(file.path);
    outcome = std::min(outcome, Follow(file, still));
  }

  // Every other waiting file of the folder is followed from now on. A file looked at in
  // this tick is not taken up again until the next one (a busy file is tried once a tick).
  const CDeviceSet& set = host_.CurrentSet();
  if (TakesPartInWatching(set)) {
    // The search passes over every entry; those worth following are collected on the way.
    env_.FindFirstFile(set.Folder, [&](const FoundFile& f) {
      if (!PassOver(f) && looked_at.count(f.path) == 0)
        still.push_back({f.path, static_cast<long>(f.size)});
      return true;
    });
  }

  candidate_size = 0;
  if (!still.empty()) {
    candidate = still.front().path;
    candidate_size = still.front().size;
    others_.assign(still.begin() + 1, still.end());
  }
  if (!followed.empty() || candidate_size != 0) return outcome;
  host_.SelectPreviousSet();
  return TickOutcome::kRotated;
}

}  // namespace folvet
