#include "setup/copy_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/ini.h"
#include "setup/messages.h"
#include "setup/paths.h"

namespace setup {
namespace {

using platform::Status;

std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct CopyEntry {
  bool not_logged = false;
  bool keep_newer = false;
  bool no_question = false;
  bool ignore_failure = false;
  std::string source;
  std::string destination;
};

CopyEntry ParseEntry(const StepContext& ctx, const std::string& install, const std::string& entry) {
  CopyEntry e;
  std::size_t i = 0;
  // Each prefix at most once and only in this order.
  auto take = [&](char prefix) {
    if (i >= entry.size() || entry[i] != prefix) return false;
    ++i;
    return true;
  };
  e.not_logged = take('!');
  e.keep_newer = take('&');
  e.no_question = take('?');
  e.ignore_failure = take('*');
  std::string rest = entry.substr(i);
  e.source = JoinPath(ctx.package_folder, ToSlashes(rest));
  e.destination = ExpandPathPrefix(ctx.paths(), rest, install, false);
  return e;
}

enum Result { kDone = 0, kAsk = 1, kFailed = 2 };

// The install log is written in batches: the entries of the files copied since the last
// batch and the list's Count go into the working Setup.ini together in one atomic
// replace, after the files themselves were made durable. A batch ends after
// kLogBatchFiles files or kLogInterval, whichever comes first, so a kill loses at most
// the entries of one batch (files copied but not yet listed).
constexpr int kLogBatchFiles = 200;
constexpr auto kLogInterval = std::chrono::milliseconds(100);

// Flushes the data of every file system holding one of `folders` to disk.
void SyncFolders(const std::set<std::string>& folders) {
  std::vector<dev_t> synced;
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 &&
        std::find(synced.begin(), synced.end(), st.st_dev) == synced.end()) {
      ::syncfs(fd);
      synced.push_back(st.st_dev);
    }
    ::close(fd);
  }
}

class CopyRun {
 public:
  CopyRun(StepContext& ctx, const CopyOptions& options)
      : ctx_(ctx),
        pending_(options.pending.list.empty() ? PendingMoveFiles::FromEnvironment()
                                              : options.pending),
        reboot_(ctx.ini.GetInt("CopyFile", "Reboot", 0) != 0) {}

  // Copies one entry over its destination and logs it; the result of the entry.
  Result Copy(const CopyEntry& e) {
    bool copied = ctx_.env.CopyFileUnsynced(e.source, e.destination).ok();
    if (!copied && !reboot_) return e.ignore_failure ? kDone : kFailed;
    if (!copied) {
      if (platform::FileExists(e.destination)) platform::SetAttributesNormal(e.destination);
      copied = ctx_.env.CopyFileUnsynced(e.source, e.destination).ok();
      if (!copied) {
        // A destination that cannot be replaced now is replaced at the next start;
        // when not even that can be arranged the failure is reported.
        if (!CopyForReboot(pending_, ctx_.program_path, e.source, e.destination)) {
          return e.ignore_failure ? kDone : kFailed;
        }
        ctx_.flags.reboot_to_replace = true;
      }
    }
    if (!e.not_logged) {
      Log(e.destination);
    } else {
      unlogged_folders_.insert(Parent(e.destination));
    }
    return kDone;
  }

  void Log(const std::string& destination) {
    if (!ctx_.ini.Write("CopiedFile", std::to_string(next_copied_++), destination)) {
      log_failed_ = true;
    }
    batch_folders_.insert(Parent(destination));
    if (++batch_files_ >= kLogBatchFiles ||
        std::chrono::steady_clock::now() - batch_start_ >= kLogInterval) {
      EndBatch();
    }
  }

  // Makes the files copied so far durable and writes their entries with the list's
  // Count, so that a reader after a kill sees a whole list.
  void EndBatch() {
    if (batch_files_ > 0) {
      SyncFolders(batch_folders_);
      if (!ctx_.ini.WriteInt("CopiedFile", "Count", next_copied_)) {
        log_failed_ = true;
      }
    }
    if (!ctx_.ini.Flush()) log_failed_ = true;
    batch_folders_.clear();
    batch_files_ = 0;
    batch_start_ = std::chrono::steady_clock::now();
  }

  // Makes every file copied so far durable, before the last batch of the log is written.
  void SyncAll() {
    batch_folders_.insert(unlogged_folders_.begin(), unlogged_folders_.end());
    SyncFolders(batch_folders_);
    batch_folders_.clear();
    unlogged_folders_.clear();
  }
  int logged() const { return next_copied_; }
  bool log_failed() const { return log_failed_; }

 private:
  StepContext& ctx_;
  PendingMoveFiles pending_;
  bool reboot_;
  int next_copied_ = 0;
  bool log_failed_ = false;
  int batch_files_ = 0;
  std::set<std::string> batch_folders_;
  std::set<std::string> unlogged_folders_;
  std::chrono::steady_clock::time_point batch_start_ = std::chrono::steady_clock::now();
};

// Creates `path` and its missing parents; returns those it created, parents first.
std::vector<std::string> MakePathRecorded(const std::string& path) {
  std::vector<std::string> missing;
  for (std::string p = path; p.size() > 1 && !platform::FileExists(p); p = Parent(p)) {
    missing.push_back(p);
  }
  std::vector<std::string> made;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0755) != 0) break;
    made.push_back(*it);
  }
  return made;
}

bool IsUnder(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0 &&
         (folder.back() == '/' || path[folder.size()] == '/');
}

bool CanWriteInto(const std::string& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string ListText(Msg head, const std::vector<std::string>& items, Msg tail) {
  std::string text = Text(head);
  for (const std::string& item : items) text += item + "\r\n";
  return text + Text(tail);
}

}  // namespace

int MakeDirectoryLogged(const SetupIni& ini, const std::string& raw_path, int index) {
  std::string path = raw_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return index;
  if (::mkdir(path.c_str(), 0755) != 0 && !platform::DirectoryExists(path)) {
    std::size_t slash = path.rfind('/');
    // The root is never created nor logged.
    if (slash == std::string::npos || slash == 0) return index;
    index = MakeDirectoryLogged(ini, path.substr(0, slash), index);
    if (::mkdir(path.c_str(), 0755) != 0) return index;
  }
  ini.Write("MakedDirectory", std::to_string(index), path);
  return index + 1;
}

int CompareFileDates(const std::string& destination, const std::string& source) {
  struct stat d, s;
  // Most destinations of an installation do not exist yet: one call says so.
  if (::stat(destination.c_str(), &d) != 0) return 2;
  int dfd = ::open(destination.c_str(), O_RDONLY | O_CLOEXEC);
  int sfd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = dfd >= 0 && sfd >= 0 && ::fstat(dfd, &d) == 0 && ::fstat(sfd, &s) == 0;
  if (dfd >= 0) ::close(dfd);
  if (sfd >= 0) ::close(sfd);
  if (!ok) return 2;
  auto key = [](const struct stat& st) {
    return std::make_pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  };
  if (key(s) < key(d)) return -1;
  if (key(s) == key(d)) return 0;
  return 1;
}

bool CopyForReboot(const PendingMoveFiles& pending, const std::string& program,
                   const std::string& source, const std::string& destination) {
  std::string temp;
  if (!platform::CopyToNewTempFile(source, Parent(destination), "RBT", &temp).ok()) return false;
  if (!ScheduleRebootMove(pending, program, temp, destination).ok()) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

const char kFixedFolderSection[] = "FixedFolder";

std::string NearestExisting(std::string path) {
  while (path.size() > 1 && !platform::DirectoryExists(path)) path = Parent(path);
  return path;
}

std::vector<std::string> CreatedFixedFolders(const SetupIni& ini) {
  std::vector<std::string> folders = ini.NumberedList(kFixedFolderSection, 0);
  std::reverse(folders.begin(), folders.end());
  return folders;
}

std::string ExpandHomeFolder(const std::string& typed, const std::string& home) {
  for (const char* prefix : {"~", "$HOME", "${HOME}"}) {
    const std::string p = prefix;
    if (typed.compare(0, p.size(), p) == 0 &&
        (typed.size() == p.size() || typed[p.size()] == '/')) {
      return home + typed.substr(p.size());
    }
  }
  return typed;
}

std::optional<std::string> InstallBlocker(const StepContext& ctx, const std::string& folder) {
  const std::string& ini = ctx.ini.path();
  const bool ini_writable =
      CanWriteInto(Parent(ini)) && (!platform::FileExists(ini) || ::access(ini.c_str(), W_OK) == 0);
  if (!ini_writable) return Text(Msg::kSetupIniNotWritable) + ini;
  if (!CanWriteInto(NearestExisting(folder))) return Text(Msg::kFolderNotWritable) + folder;
  return std::nullopt;
}

CopyOutcome CopyFiles(StepContext& ctx, const CopyOptions& options) {
  const SetupIni& ini = ctx.ini;
  CopyOutcome outcome;
  // The working Setup.ini is read once and written in batches (see CopyRun).
  platform::IniBatch batch(ini.path());
  ini.Write("Check", "Copy", ctx.dialog.IsChecked(ControlId::kCopy) ? "2" : "0");
  ini.Write("Check", "Del", ctx.dialog.IsChecked(ControlId::kDeleteAfter) ? "2" : "0");

  const std::string install = ToSlashes(ctx.dialog.InstallFolderText());
  if (!ini.Write("Root", "Named", install)) outcome.log_failed = true;

  const std::vector<std::string> entries = ini.NumberedList("CopyFile", 0);
  // A fresh account has none of the fixed folders yet. Those the install folder or a
  // file needs are made here, before the install folder, so they are not logged as
  // its parents (the uninstall would list them as leftovers) but are noted apart.
  {
    const SystemFolders& f = ctx.folders;
    const std::string fixed[] = {ProgramFilesDir(ctx.registry), f.system_dir, f.desktop_dir,
                                 f.windows_dir};
    std::vector<std::string> destinations = {install};
    for (const std::string& entry : entries) {
      destinations.push_back(ParseEntry(ctx, install, entry).destination);
    }
    int n = static_cast<int>(ini.NumberedList(kFixedFolderSection, 0).size());
    for (const std::string& folder : fixed) {
      const bool needed = std::any_of(destinations.begin(), destinations.end(),
                                      [&](const std::string& d) { return IsUnder(d, folder); });
      if (!needed) continue;
      for (const std::string& made : MakePathRecorded(folder)) {
        if (!ini.Write(kFixedFolderSection, std::to_string(n++), made)) outcome.log_failed = true;
      }
    }
  }

  int index = MakeDirectoryLogged(ini, install, 0);
  for (const std::string& folder : ini.NumberedList("MakeDirectory", 1)) {
    index = MakeDirectoryLogged(ini, JoinPath(install, ToSlashes(folder)), index);
  }
  if (!ini.WriteInt("MakedDirectory", "Count", index)) outcome.log_failed = true;

  CopyRun run(ctx, options);
  // The folders are on record before the first file goes into them.
  run.EndBatch();
  std::vector<Result> results(entries.size(), kDone);
  for (std::size_t j = 0; j < entries.size(); ++j) {
    CopyEntry e = ParseEntry(ctx, install, entries[j]);
    int c = CompareFileDates(e.destination, e.source);
    if ((c == 0 || c == -1) && (e.keep_newer || !e.no_question)) {
      results[j] = e.keep_newer ? kDone : kAsk;
      continue;
    }
    results[j] = run.Copy(e);
  }

  std::vector<std::string> ask;
  for (std::size_t j = 0; j < entries.size(); ++j) {
    if (results[j] == kAsk) ask.push_back(ParseEntry(ctx, install, entries[j]).destination);
  }
  if (!ask.empty()) {
    run.EndBatch();  // the log is on disk while the question waits for the user
    Answer default_answer = ini.GetInt("CopyFile", "DefaultNo", 0) ? Answer::kNo : Answer::kYes;
    Answer answer =
        ctx.messages.Ask(ListText(Msg::kOverwriteHead, ask, Msg::kOverwriteTail), ini.Caption(),
                         Buttons::kYesNo, Icon::kQuestion, default_answer);
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (results[j] != kAsk) continue;
      results[j] = answer == Answer::kYes ? run.Copy(ParseEntry(ctx, install, entries[j])) : kDone;
    }
    ctx.dialog.RepaintHost();
  }

  std::vector<std::string> failed;
  for (std::size_t j = 0; j < entries.size(); ++j) {
    if (results[j] == kFailed) failed.push_back(ParseEntry(ctx, install, entries[j]).destination);
  }
  if (!failed.empty()) {
    run.EndBatch();
    outcome.files_failed = true;
    ctx.messages.Show(ListText(Msg::kCopyFailedHead, failed, Msg::kCopyFailedTail), ini.Caption(),
                      Icon::kWarning);
    ctx.dialog.RepaintHost();
  }

  if (ini.Option("Copy") == kOptionChosen) {
    if (std::optional<std::string> self = ini.Get("CopyFile", "Self")) {
      std::string source = ToSlashes(*self);
      if (source[0] != '/') source = JoinPath(ctx.package_folder, source);
      std::string destination = JoinPath(install, FileName(source));
      // Without its uninstaller the installation could not be undone.
      if (!ctx.env.CopyFile(source, destination).ok()) outcome.files_failed = true;
      run.Log(destination);
    }
  }
  run.SyncAll();
  if (!ini.WriteInt("CopiedFile", "Count", std::max(1, run.logged())) || !batch.Flush() ||
      run.log_failed() || ini.GetInt("MakedDirectory", "Count", -1) != index) {
    outcome.log_failed = true;
  }
  ctx.dialog.RepaintDialog();
  return outcome;
}

void MergeLogSection(const SetupIni& installed, const SetupIni& working,
                     const std::string& section) {
  const std::vector<SetupIni::CountedEntry> theirs = installed.CountedList(section);
  if (theirs.empty()) return;
  platform::IniBatch batch(working.path());
  int count = working.GetInt(section, "Count", 0);
  // Exact comparison: on this system two names differing in case are two files.
  std::unordered_set<std::string> present;
  for (const auto& entry : working.CountedList(section)) present.insert(entry.value);
  for (const auto& entry : theirs) {
    if (!present.insert(entry.value).second) continue;
    working.Write(section, std::to_string(count), entry.value);
    working.WriteInt(section, "Count", ++count);
  }
  batch.Flush();
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void CopyUnlessSame(const std::string& source, const std::string& destination) {
  if (SameFile(source, destination)) return;
  if (!platform::CopyFileReplacing(source, destination).ok() && platform::FileExists(destination)) {
    platform::SetAttributesNormal(destination);
    platform::CopyFileReplacing(source, destination);
  }
}

}  // namespace

void FinishInstallFolder(StepContext& ctx) {
  const std::string root = ctx.InstallFolder();
  // Without a recorded install folder there is nowhere to put the uninstaller.
  if (root.empty()) return;
  const std::string installed_program = JoinPath(root, "setup");
  CopyUnlessSame(ctx.program_path, installed_program);

  if (ctx.flags.reboot_to_replace) {
    if (!ctx.env.StartDeferred({installed_program, "reboot"}, kShowNormal)) {
      ctx.env.StartDeferred({ctx.program_path, "reboot"}, kShowNormal);
    }
  }

  SetupIni installed(JoinPath(root, "Setup.ini"));
  if (!SameFile(installed.path(), ctx.ini.path())) {
    MergeLogSection(installed, ctx.ini, "MakedDirectory");
    MergeLogSection(installed, ctx.ini, "CopiedFile");
  }
  ctx.ini.Flush();
  CopyUnlessSame(ctx.ini.path(), installed.path());
}

}  // namespace setup
