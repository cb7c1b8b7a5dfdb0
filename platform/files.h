// File-system services the programs use: wildcard search with the classic
// meaning of "*" and "?", the "nobody else has it open" tests, temporary files,
// the desktop trash, last-write times and write permission.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

// "*" and "?" wildcards, compared without regard to ASCII case; "*.*" matches every
// name, also names without a dot; "*" alone matches everything.
bool MatchWildcard(std::string_view pattern, std::string_view name);

struct FindEntry {
  std::string name;  // file name only
  bool is_directory = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
};

// Lists the entries of the folder of `pattern` ("dir/*.txt", "dir/name", "*.*") whose
// names match its last component, in the order the directory yields them, with "." and
// ".." reported as folders when they match. A pattern that names a folder itself
// ("dir" or "dir/") yields that one folder entry, as a search on it would. A pattern
// whose folder does not exist yields nothing.
std::vector<FindEntry> FindFiles(const std::string& pattern);

// True when the file can be opened with sharing shut out: no other process (or other
// descriptor of ours) has it open. A write lease, with a /proc scan where leases are
// refused. False for a missing or unreadable file.
bool CanOpenExclusive(const std::string& path);

// True when no other descriptor has the file open for writing (a read lease, with a
// /proc scan as fallback). False for a missing or unreadable file.
bool CanShutOutWriters(const std::string& path);

// The scan behind both tests where the kernel refuses leases: true when any process
// whose descriptors we may see (our own user's, or all for root) has the file open,
// for writing only when `writers_only`. Our own descriptors count too.
bool IsOpenElsewhere(const std::string& path, bool writers_only);

// The temporary folder: $TMPDIR when set and not empty, else /tmp.
std::string TempFolder();

// Creates a new empty file "<folder>/<prefix>XXXXXX" (folder: TempFolder() when empty)
// and returns its path.
std::optional<std::string> MakeTempFile(const std::string& prefix,
                                        const std::string& folder = std::string());

// Moves a file or folder to the user's freedesktop trash (GIO).
Status MoveToTrash(const std::string& path);

// Last-write time in seconds since the epoch; nullopt when the file cannot be examined.
std::optional<std::int64_t> LastWriteTime(const std::string& path);
Status SetLastWriteTime(const std::string& path, std::int64_t seconds);

// File size in bytes; nullopt when the file cannot be examined.
std::optional<std::uint64_t> FileSize(const std::string& path);

bool FileExists(const std::string& path);  // any kind of entry
// `path` made absolute against the working folder and cleaned: repeated separators
// merged, "." and ".." taken out by their text (links are not followed), a trailing
// separator kept ("/.." stays as it is). Empty for an empty path.
std::string AbsoluteFilePath(const std::string& path);
// The folder of AbsoluteFilePath(path): everything before its last separator ("/" for
// a name at the root).
std::string AbsoluteFolderOf(const std::string& path);
bool DirectoryExists(const std::string& path);

// Clears read-only state: adds owner write permission.
Status SetAttributesNormal(const std::string& path);

// Whole-file read and atomic replace (temporary file beside it, fsync, rename). The
// replacement keeps the file's permission bits and writes through a symbolic link to
// its target; a file we may not write is refused, not replaced.
std::optional<std::string> ReadWholeFile(const std::string& path);
Status WriteFileAtomic(const std::string& path, std::string_view data);

// Whether a copy is flushed to disk before it returns (kEach) or the caller makes a
// whole batch of copies durable at once (syncfs) before it relies on them (kLater).
enum class FileSync { kEach, kLater };

// Copies `source` (a regular file) into a new file "<folder>/<prefix>XXXXXX" with the
// source's permission bits and last-write time, flushed to disk; its path goes to
// `temp_path`. Nothing is left behind on failure.
Status CopyToNewTempFile(const std::string& source, const std::string& folder,
                         const std::string& prefix, std::string* temp_path,
                         FileSync sync = FileSync::kEach);
// Copy keeping the source's permission bits and last-write time, through a temporary
// file beside the destination renamed over it, so a destination is never empty or
// half-written. A destination that is not writable by its owner (read-only) is
// refused, as a read-only file would be.
Status CopyFileReplacing(const std::string& source, const std::string& destination,
                         FileSync sync = FileSync::kEach);

}  // namespace platform
