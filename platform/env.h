// The operating system as the programs' logic sees it: files (examine, open, find,
// "is anyone using it", temporary files, atomic replace, copy, trash, remove) and
// programs (run and wait, run and read what it prints, start detached, open with the
// desktop, restart the system). Logic takes an `Env&` and never makes these system
// calls itself, so tests hand it a FakeEnv (tests/support/fake_env.h) that records
// what would have been started and can make single calls fail.
//
// PosixEnv is the real one; DefaultEnv() is a process-wide PosixEnv. An Env holds no
// state of its own: PosixEnv may be used from any thread at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

// One directory entry or open file as examined.
struct FileInfo {
  std::string path;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // last-write time, nanoseconds since the epoch
  bool regular = false;       // false for links (unless followed), folders, pipes, devices
  bool directory = false;
  std::uint64_t dev = 0, ino = 0;  // which file it is

  bool SameFileAs(const FileInfo& other) const { return dev == other.dev && ino == other.ino; }
};

// Whether a symbolic link is followed to what it names or taken as itself.
enum class Links { kFollow, kNoFollow };

// How a program that was run and waited for ended.
enum class RunResult { kOk, kFailed, kMissing };

// Show commands a started program gets in WINDOW_SHOW_COMMAND (kShowDefault: none).
inline constexpr int kShowDefault = 10;

class Env {
 public:
  virtual ~Env() = default;

  // ---- Files

  // The entry at `path` (its link itself with kNoFollow); nullopt with errno set when it
  // cannot be examined.
  virtual std::optional<FileInfo> Stat(const std::string& path, Links links) = 0;
  // Opens for reading without ever waiting (a pipe without writer) and, with kNoFollow,
  // refusing a link. Returns the descriptor, which the caller closes, and describes what
  // was opened in `opened`; -1 with errno set on failure.
  virtual int OpenForReading(const std::string& path, Links links, FileInfo* opened) = 0;
  virtual bool CanRead(const std::string& path) = 0;
  // No other descriptor has the file open at all (a write lease, or a /proc scan where
  // leases are refused). False for a missing or unreadable file.
  virtual bool CanOpenExclusive(const std::string& path) = 0;
  // No other descriptor has the file open for writing. False for a missing or
  // unreadable file.
  virtual bool CanShutOutWriters(const std::string& path) = 0;

  // The first regular file matching `pattern` ("dir/*.*", wildcards as MatchWildcard
  // takes them) that `pass_over` does not reject, in the folder's own order. The folder
  // is read only up to that entry, so a folder of many files costs no more than its
  // first match. A pattern naming a folder, or a folder that does not exist, yields
  // nothing. Links are never followed: they are passed over like folders.
  using PassOver = std::function<bool(const FileInfo&)>;
  virtual std::optional<FileInfo> FindFirstFile(const std::string& pattern,
                                                const PassOver& pass_over) = 0;

  virtual Status Remove(const std::string& path) = 0;
  virtual Status MoveToTrash(const std::string& path) = 0;
  // A new empty file "<folder>/<prefix>XXXXXX" (the temporary folder when `folder` is
  // empty).
  virtual std::optional<std::string> MakeTempFile(const std::string& prefix,
                                                  const std::string& folder) = 0;
  // Replaces the file in one step: a temporary file beside it, fsync, rename.
  virtual Status WriteFileAtomic(const std::string& path, std::string_view data) = 0;
  // Copies `source` over `destination` the same way, keeping the source's permission
  // bits and last-write time; a read-only destination is refused.
  virtual Status CopyFile(const std::string& source, const std::string& destination) = 0;
  // The same without waiting for the data to reach the disk: for callers that make a
  // whole batch of copies durable at once (syncfs) before they rely on them.
  virtual Status CopyFileUnsynced(const std::string& source, const std::string& destination) {
    return CopyFile(source, destination);
  }

  // The current folder ("" when it cannot be named).
  virtual std::string CurrentFolder() = 0;
  // The memory the system can give without swapping: MemAvailable of /proc/meminfo,
  // lowered to this process's address-space limit and its control group's limit where
  // they are smaller. UINT64_MAX when none of them can be read.
  virtual std::uint64_t AvailableMemory() = 0;

  // ---- Programs

  // Runs a program found on PATH (never through a shell) and waits for it; its standard
  // output is discarded, its standard error stays ours.
  virtual RunResult Run(const std::vector<std::string>& argv) = 0;
  // Runs a program and returns what it printed on standard output (standard error is
  // discarded); `extra_env` entries ("NAME=value") replace the variables of ours.
  // nullopt when it could not be started.
  virtual std::optional<std::string> RunCapture(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& extra_env) = 0;
  // Starts a program detached (its own session, no shell); `show` travels as
  // WINDOW_SHOW_COMMAND unless it is kShowDefault. An empty folder keeps ours.
  virtual bool StartDetached(const std::vector<std::string>& argv, int show,
                             const std::string& folder) = 0;
  // As StartDetached, at idle priority (nice 19) with "/" as its folder: it runs in
  // earnest only once this process has ended or waits.
  virtual bool StartDeferred(const std::vector<std::string>& argv, int show) = 0;
  // Opens a document or folder with the desktop's default application.
  virtual bool OpenWithDesktop(const std::string& path) = 0;
  // Asks the login manager to restart the system ("systemctl reboot"; with
  // SETUP_REBOOT_LOG naming a file, a line "reboot" appended to it instead).
  virtual bool RequestReboot() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// The real operating system.
class PosixEnv : public Env {
 public:
  std::optional<FileInfo> Stat(const std::string& path, Links links) override;
  int OpenForReading(const std::string& path, Links links, FileInfo* opened) override;
  bool CanRead(const std::string& path) override;
  bool CanOpenExclusive(const std::string& path) override;
  bool CanShutOutWriters(const std::string& path) override;
  std::optional<FileInfo> FindFirstFile(const std::string& pattern,
                                        const PassOver& pass_over) override;
  Status Remove(const std::string& path) override;
  Status MoveToTrash(const std::string& path) override;
  std::optional<std::string> MakeTempFile(const std::string& prefix,
                                          const std::string& folder) override;
  Status WriteFileAtomic(const std::string& path, std::string_view data) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  Status CopyFileUnsynced(const std::string& source, const std::string& destination) override;
  std::string CurrentFolder() override;
  std::uint64_t AvailableMemory() override;
  RunResult Run(const std::vector<std::string>& argv) override;
  std::optional<std::string> RunCapture(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& extra_env) override;
  bool StartDetached(const std::vector<std::string>& argv, int show,
                     const std::string& folder) override;
  bool StartDeferred(const std::vector<std::string>& argv, int show) override;
  bool OpenWithDesktop(const std::string& path) override;
  bool RequestReboot() override;
  void Sleep(int milliseconds) override;
};

// A process-wide PosixEnv.
Env& DefaultEnv();

}  // namespace platform
