/*
 * Keeps the recent paths in memory and copies them to and from the profile. Add and Remove change
 * only the memory; WriteList must follow for the change to last, and ReadList discards whatever
 * was not written.
 */
#include "folvet/app/recent_file_list.h"

#include <algorithm>

namespace folvet {

namespace {
std::string EntryName(int i) {
  return "File" + std::to_string(i + 1);
}
}  // namespace

void RecentFileList::ReadList() {
  paths_.clear();
  for (int i = 0; i < kSize; ++i) {
    std::string path = profile_.GetString(kSection, EntryName(i), "");
    // Gaps and repeats are dropped, so later paths move up.
    if (!path.empty() && std::find(paths_.begin(), paths_.end(), path) == paths_.end())
      paths_.push_back(path);
  }
}

void RecentFileList::WriteList() const {
  for (int i = 0; i < kSize; ++i) {
    // Entries past the end are deleted, or a removed path would come back at the next ReadList.
    if (i < static_cast<int>(paths_.size()))
      profile_.WriteString(kSection, EntryName(i), paths_[i]);
    else
      profile_.DeleteEntry(kSection, EntryName(i));
  }
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // Taken out first, so a known path moves instead of appearing twice.
  paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
  paths_.insert(paths_.begin(), path);
  if (paths_.size() > static_cast<std::size_t>(kSize)) paths_.resize(kSize);
}

void RecentFileList::Remove(int index) {
  if (index >= 0 && index < static_cast<int>(paths_.size())) paths_.erase(paths_.begin() + index);
}

std::string RecentFileList::MenuText(int index) const {
  if (index < 0 || index >= static_cast<int>(paths_.size())) return std::string();
  // "&&" keeps an ampersand in a path from becoming a mnemonic.
  std::string shown;
  for (char c : paths_[index]) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return "&" + std::to_string(index + 1) + " " + shown;
}

}  // namespace folvet
