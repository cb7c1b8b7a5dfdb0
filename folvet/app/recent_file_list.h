// The recent-file list: at most four paths, newest first, kept in the program's registry
// key under "Recent File List" as "File1".."File4", the way the class library keeps it.
// The profile is borrowed and must outlive the list.
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"

namespace folvet {

class RecentFileList {
 public:
  static constexpr int kSize = 4;
  static constexpr char kSection[] = "Recent File List";

  explicit RecentFileList(const platform::AppProfile& profile) : profile_(profile) {}

  void ReadList();
  void WriteList() const;
  // Moves `path` to the front (adding it when new), dropping the oldest beyond four.
  void Add(const std::string& path);
  void Remove(int index);
  const std::vector<std::string>& paths() const { return paths_; }
  // Menu text of entry `index`: "&1 path".
  std::string MenuText(int index) const;

 private:
  const platform::AppProfile& profile_;
  std::vector<std::string> paths_;
};

}  // namespace folvet
