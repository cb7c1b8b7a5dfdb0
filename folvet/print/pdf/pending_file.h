// The file a print job writes while it runs: a temporary file in the folder of its
// destination, moved to the destination only when the document is complete, so that an
// interrupted job never leaves part of a document under its final name. The temporary
// file goes when the object goes without a commit, and when SIGTERM, SIGINT or SIGHUP
// ends the process while it exists (logout, Ctrl+C, a closed terminal).
// One object per job, made and ended on one thread; the signal handler only reads.
#pragma once

#include <functional>
#include <string>

#include "platform/status.h"

namespace folvet::pdf {

class PendingFile {
 public:
  // Makes ".folvet-XXXXXX.part" in `folder`; status() says whether that worked.
  explicit PendingFile(const std::string& folder);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const platform::Status& status() const { return status_; }
  // The temporary file's path (empty when it could not be made).
  const std::string& path() const { return path_; }

  // Moves the finished file to `destination`, replacing a file of that name (the user
  // chose that name and agreed to replace it).
  platform::Status CommitReplacing(const std::string& destination);
  // Moves the finished file to the name `free_name` gives, never over an existing file:
  // when another program takes that name first, `free_name` is asked again. The result
  // holds the name written.
  platform::Status CommitAsNew(const std::function<std::string()>& free_name, std::string* written);
  // Removes the temporary file now.
  void Discard();

 private:
  void Release();

  std::string path_;
  int slot_ = -1;  // in the table the signal handler removes files from
  platform::Status status_;
};

}  // namespace folvet::pdf
