// A print run's text from standard input and its PDF to standard output, through files:
// the text is saved whole before it is read (so it can be read twice and named), and the
// PDF goes out only once it is complete. The files live in a scratch folder of the run's
// own. Main thread.
#pragma once

#include <string>

namespace folvet {

// Copies what standard input brings, to its end, into a new file `path`; empty on
// success, else why it failed.
std::string SaveStandardInput(const std::string& path);
// Copies the file `path` to standard output and flushes it; empty on success, else why
// it failed.
std::string CopyToStandardOutput(const std::string& path);

// A new folder "<temporary folder>/<prefix>XXXXXX" (mode 0700), removed with everything
// in it when the object goes. Made on first use of path(); empty when it could not be
// made, with the reason in error().
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path();
  const std::string& error() const { return error_; }

 private:
  std::string prefix_;
  std::string path_;
  std::string error_;
  bool tried_ = false;
};

}  // namespace folvet
