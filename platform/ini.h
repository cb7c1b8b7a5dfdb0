// Private-profile (INI) files, with the access rules setup's script relies on:
// section and key names compare without regard to case, blanks around names and
// values are trimmed, a value between matching quotes is read without them, an
// empty value reads as absent, integers are the value's leading decimal digits, and
// strings are cut to the caller's buffer limit. A write changes only the line (or
// adds the lines) it must, keeping every other byte, comment and line end, and is
// durable when it returns (inside an IniBatch: when the batch is flushed). Reads of a missing or
// unreadable file give the default. A section named twice reads as one; of duplicate keys the first
// counts (reads see it, writes replace it, deletes remove every copy). Lines starting with ";" are
// comments. A line ends at LF, CR LF or a lone CR. A file is parsed once per process and kept while
// its size, times and inode stay the same (a file changed within the last seconds is compared by
// its text as well), so reads of an unchanged file are lookups. Any thread may call these
// functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace platform {

// Default buffer limit: 259 characters (a 260-byte buffer).
constexpr std::size_t kIniDefaultLimit = 259;

// The value, cut to at most `limit` bytes on a UTF-8 character boundary; `default_value`
// when the key is missing or empty (the default is cut too).
std::string IniReadString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& default_value,
                          std::size_t limit = kIniDefaultLimit);

// The value's leading decimal digits; `default_value` when missing or empty; 0 when the
// value has no leading digit.
int IniReadInt(const std::string& path, const std::string& section, const std::string& key,
               int default_value);

// True when the key is present with a non-empty value.
bool IniHasKey(const std::string& path, const std::string& section, const std::string& key);

// All key=value pairs of a section in file order (values trimmed and unquoted; the
// first of duplicate keys only).
std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path,
                                                                const std::string& section);
// The values of keys "<prefix><first>", "<prefix><first+1>", ... up to the first one
// missing or empty, each cut to `limit` bytes.
std::vector<std::string> IniReadNumbered(const std::string& path, const std::string& section,
                                         const std::string& prefix, int first,
                                         std::size_t limit = kIniDefaultLimit);
// The names of all sections in file order.
std::vector<std::string> IniSectionNames(const std::string& path);

// Replaces the key's value or adds the key (and the section when missing). An empty
// value leaves "key=". Creates the file when missing. Refuses (error, file untouched)
// names and values that could not be read back as written: line breaks anywhere, "]"
// in a section name, "=", leading ";" or "[" in a key name, outer blanks in either. A file that
// exists but cannot be read or written is an error too; it is never truncated.
Status IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value);
Status IniWriteInt(const std::string& path, const std::string& section, const std::string& key,
                   int value);
Status IniDeleteKey(const std::string& path, const std::string& section, const std::string& key);
Status IniDeleteSection(const std::string& path, const std::string& section);

// Writes the changes an open batch holds for the file (one atomic replace); nothing to
// do outside a batch, where writes are durable when they return.
Status IniFlush(const std::string& path);

// While a batch for a path is open, reads and writes of that path use the in-memory
// model only and the file is not looked at; IniFlush and the end of the last open batch
// write it in one atomic replace, so a reader (or a crash) sees either the file before
// or after a whole batch. Writes inside a batch report only refused names; a file that
// cannot be written shows at the flush. Nested batches for one path share the model.
// Made and ended on one thread; other threads may still read and write the path.
class IniBatch {
 public:
  explicit IniBatch(std::string path);
  ~IniBatch();  // flushes when it is the last open batch of the path
  IniBatch(const IniBatch&) = delete;
  IniBatch& operator=(const IniBatch&) = delete;

  Status Flush();

 private:
  std::string path_;
};

}  // namespace platform
