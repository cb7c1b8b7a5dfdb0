#include "folvet/print/standard_streams.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"

namespace folvet {
namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

// Writes all of `data` to `fd`, through interrupted and partial writes.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies from `in` to `out` until `in` ends; empty on success, else why it failed.
std::string Copy(int in, int out) {
  std::vector<char> block(1 << 20);
  for (;;) {
    const ssize_t n = read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoText();
    if (n == 0) return std::string();
    if (!WriteAll(out, block.data(), static_cast<std::size_t>(n))) return ErrnoText();
  }
}

}  // namespace

std::string SaveStandardInput(const std::string& path) {
  const int text = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (text < 0) return ErrnoText();
  std::string error = Copy(STDIN_FILENO, text);
  if (close(text) != 0 && error.empty()) error = ErrnoText();
  return error;
}

std::string CopyToStandardOutput(const std::string& path) {
  const int pdf = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (pdf < 0) return ErrnoText();
  // What the program wrote on standard output before goes out first.
  std::fflush(stdout);
  const std::string error = Copy(pdf, STDOUT_FILENO);
  close(pdf);
  return error;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::string& ScratchFolder::path() {
  if (tried_) return path_;
  tried_ = true;
  std::string pattern = platform::TempFolder() + "/" + prefix_ + "XXXXXX";
  if (mkdtemp(pattern.data())) {
    path_ = pattern;
  } else {
    error_ = ErrnoText();
  }
  return path_;
}

}  // namespace folvet
