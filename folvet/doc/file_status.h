// What a document records about its file when it reads it: the full path, the
// last-write time (for the date and time codes of headers and footers) and the size
// in bytes (for %L and %l).
#pragma once

#include <cstdint>
#include <string>

namespace folvet {

struct FileStatus {
  std::string path;        // full path name, UTF-8; empty for a document without one
  std::int64_t mtime = 0;  // last-write time, seconds since the epoch
  std::uint64_t size = 0;  // size in bytes when the file was opened
};

}  // namespace folvet
