// Helpers shared by the registry and profile tests: a temporary folder removed at the end,
// and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"

namespace regtest {

// A test's own folder "/tmp/regtest-…", gone with its contents at the end.
class TempFolder : public test_support::TempFolder {
 public:
  TempFolder() : test_support::TempFolder("regtest") {}
};

using test_support::ReadText;

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Names in the folder (sorted), for checking what was kept aside.
inline std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace regtest
