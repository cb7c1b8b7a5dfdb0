// The working Setup.ini: installation script, memory of the user's choices and
// install log in one file. SetupIni names the file and reads and writes it with
// the private-profile rules; it holds no state besides the path, so copies are cheap
// and every read sees the file as it is now (or, while an IniBatch for the path is
// open, as the batch has it: the file is written when the batch is flushed).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini.h"

namespace setup {

// Read limits in bytes: paths and most texts, [Reg]/[Go2] entries, [ExtN] Ext/Verb/Verb2.
constexpr std::size_t kPathLimit = 259;
constexpr std::size_t kLongEntryLimit = 1039;
constexpr std::size_t kExtLimit = 255;

// Option states of the [Check] keys.
enum OptionState : int {
  kOptionNotOffered = 0,
  kOptionOffered = 1,
  kOptionChosen = 2,
  kOptionForced = 3,
};

class SetupIni {
 public:
  explicit SetupIni(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Absent or empty keys read as nullopt / the default; values are cut to `limit` bytes.
  std::optional<std::string> Get(const std::string& section, const std::string& key,
                                 std::size_t limit = kPathLimit) const;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& default_value = std::string(),
                        std::size_t limit = kPathLimit) const;
  int GetInt(const std::string& section, const std::string& key, int default_value = 0) const;
  bool Has(const std::string& section, const std::string& key) const;

  // Most steps go on whatever the disk says (the next read shows what really is in the
  // file); the install log checks the result, since an unlogged file cannot be undone.
  bool Write(const std::string& section, const std::string& key, const std::string& value) const;
  bool WriteInt(const std::string& section, const std::string& key, int value) const;
  // Writes what an open batch holds; false when the file could not be written.
  bool Flush() const;

  // Keys "<prefix><first>", "<prefix><first+1>", ... up to the first absent one.
  std::vector<std::string> NumberedList(const std::string& section, int first,
                                        const std::string& prefix = std::string(),
                                        std::size_t limit = kPathLimit) const;
  // Counted log lists ([CopiedFile], [MakedDirectory]): entries 0 .. Count-1 with their
  // index, absent ones skipped, in ascending order.
  struct CountedEntry {
    int index;
    std::string value;
  };
  std::vector<CountedEntry> CountedList(const std::string& section) const;
  // Number of sections "<prefix>0", "<prefix>1", ... in a row that have `key`
  // ([Menu0] Name, [Ext0] Ext, ...): a gap ends the list.
  int NumberedSectionCount(const std::string& prefix, const std::string& key,
                           std::size_t limit = kPathLimit) const;

  // [Check] option state (default 0 unless given).
  int Option(const std::string& key, int default_value = kOptionNotOffered) const;
  // The bookkeeping of an option's step: after creating its items the state becomes
  // "chosen" unless it is already chosen or forced; after removing them an option that
  // was offered at all becomes "offered".
  void MarkOptionCreated(const std::string& key) const;
  void MarkOptionRemoved(const std::string& key) const;

  // [Setup] Name: the caption of message boxes that have none of their own.
  std::string Caption() const { return GetString("Setup", "Name"); }
  // A non-zero [CopiedFile] Count marks the file as recording an installation.
  bool RecordsInstallation() const { return GetInt("CopiedFile", "Count", 0) != 0; }

 private:
  std::string path_;
};

// The working Setup.ini of a program file: its folder followed by "Setup.ini".
std::string WorkingSetupIniPath(const std::string& program_path);

}  // namespace setup
