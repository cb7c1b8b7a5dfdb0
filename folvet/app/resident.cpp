#include "folvet/app/resident.h"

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

TickOutcome ResidentWatcher::Tick(std::string& candidate, long& candidate_size) {
  last_print_.reset();
  if (host_.WatchingPaused()) return TickOutcome::kPaused;

  if (candidate_size != 0) {
    const std::optional<FoundFile> now = env_.Stat(candidate, platform::Links::kNoFollow);
    if (!now || !now->regular) {
      candidate_size = 0;
      return TickOutcome::kCandidateGone;
    }
    if (static_cast<long>(now->size) != candidate_size) {
      candidate_size = static_cast<long>(now->size);
      return TickOutcome::kGrowing;
    }
    candidate_size = 0;
    if (!env_.CanOpenExclusive(candidate)) return TickOutcome::kBusy;
    last_print_ = PrintAndRemoveFile(*now, env_, host_);
    switch (*last_print_) {
      case PrintOutcome::kPrintedNotRemoved:
      case PrintOutcome::kNotLoaded:
      case PrintOutcome::kNotPrinted:
        if (const std::optional<FoundFile> left = env_.Stat(candidate, platform::Links::kNoFollow))
          tried_.insert({left->path, left->size, left->mtime_ns});
        break;
      default:
        break;
    }
    return TickOutcome::kPrintTried;
  }

  const CDeviceSet& set = host_.CurrentSet();
  if (TakesPartInWatching(set)) {
    const std::optional<FoundFile> first =
        env_.FindFirstFile(set.Folder, [this](const FoundFile& f) { return PassOver(f); });
    if (first) {
      candidate = first->path;
      candidate_size = static_cast<long>(first->size);
    }
  }
  if (candidate_size != 0) return TickOutcome::kFound;
  host_.SelectPreviousSet();
  return TickOutcome::kRotated;
}

}  // namespace folvet
