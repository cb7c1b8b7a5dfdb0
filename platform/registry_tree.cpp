#include "platform/registry_tree.h"

#include <iterator>

namespace platform {

std::string FoldRegName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool SplitRegPath(const std::string& path, std::vector<std::string>* parts) {
  parts->clear();
  std::string part;
  bool valid = true;
  auto finish = [&] {
    if (!part.empty()) parts->push_back(part);
    part.clear();
  };
  for (char c : path) {
    if (c == '\\') {
      finish();
      continue;
    }
    // A key name is written on a section line of the hive file: no line breaks or other
    // control characters can go there.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) valid = false;
    part.push_back(c);
  }
  finish();
  return valid;
}

bool IsValidValueName(const std::string& name) {
  return name.find('\0') == std::string::npos;
}

bool operator==(const RegValue& a, const RegValue& b) {
  if (a.name != b.name || a.type != b.type) return false;
  return a.type == RegType::kDword ? a.dword == b.dword : a.data == b.data;
}

void RegTree::Clear() {
  root_.keys.clear();
  root_.values.clear();
}

const RegTree::Key* RegTree::Find(const std::string& path) const {
  return const_cast<RegTree*>(this)->Find(path);
}

RegTree::Key* RegTree::Find(const std::string& path) {
  std::vector<std::string> parts;
  if (!SplitRegPath(path, &parts)) return nullptr;
  Key* key = &root_;
  for (const std::string& part : parts) {
    auto it = key->keys.find(FoldRegName(part));
    if (it == key->keys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

RegTree::Key* RegTree::FindOrCreate(const std::vector<std::string>& parts, bool* created) {
  Key* key = &root_;
  for (const std::string& part : parts) {
    std::unique_ptr<Key>& slot = key->keys[FoldRegName(part)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = part;
      if (created) *created = true;
    }
    key = slot.get();
  }
  return key;
}

RegStatus RegTree::CreateKey(const std::string& path, bool* changed) {
  std::vector<std::string> parts;
  if (!SplitRegPath(path, &parts)) return RegStatus::kInvalidName;
  bool created = false;
  FindOrCreate(parts, &created);
  if (changed) *changed = created;
  return RegStatus::kOk;
}

RegStatus RegTree::DeleteKey(const std::string& path, bool* changed) {
  if (changed) *changed = false;
  std::vector<std::string> parts;
  if (!SplitRegPath(path, &parts) || parts.empty()) return RegStatus::kInvalidName;
  Key* parent = &root_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = parent->keys.find(FoldRegName(parts[i]));
    if (it == parent->keys.end()) return RegStatus::kNotFound;
    parent = it->second.get();
  }
  auto it = parent->keys.find(FoldRegName(parts.back()));
  if (it == parent->keys.end()) return RegStatus::kNotFound;
  if (!it->second->keys.empty()) return RegStatus::kHasSubkeys;
  parent->keys.erase(it);
  if (changed) *changed = true;
  return RegStatus::kOk;
}

RegStatus RegTree::QueryValue(const std::string& path, const std::string& name,
                              RegValue* out) const {
  const Key* key = Find(path);
  if (!key) return RegStatus::kNotFound;
  auto it = key->values.find(FoldRegName(name));
  if (it == key->values.end()) return RegStatus::kNotFound;
  if (out) *out = it->second;
  return RegStatus::kOk;
}

void RegTree::PutValue(Key& key, const RegValue& value) {
  auto [it, inserted] = key.values.emplace(FoldRegName(value.name), value);
  if (!inserted) {
    std::string name = std::move(it->second.name);
    it->second = value;
    it->second.name = std::move(name);
  }
}

RegStatus RegTree::SetValue(const std::string& path, const RegValue& value, bool* changed) {
  if (changed) *changed = false;
  if (!IsValidValueName(value.name)) return RegStatus::kInvalidName;
  Key* key = Find(path);
  if (!key) return RegStatus::kNotFound;
  auto it = key->values.find(FoldRegName(value.name));
  if (it != key->values.end()) {
    RegValue same = value;
    same.name = it->second.name;
    if (same == it->second) return RegStatus::kOk;
  }
  PutValue(*key, value);
  if (changed) *changed = true;
  return RegStatus::kOk;
}

RegStatus RegTree::DeleteValue(const std::string& path, const std::string& name, bool* changed) {
  if (changed) *changed = false;
  Key* key = Find(path);
  if (!key) return RegStatus::kNotFound;
  if (key->values.erase(FoldRegName(name)) == 0) return RegStatus::kNotFound;
  if (changed) *changed = true;
  return RegStatus::kOk;
}

RegStatus RegTree::EnumKey(const std::string& path, std::size_t index, std::string* name) const {
  const Key* key = Find(path);
  if (!key || index >= key->keys.size()) return RegStatus::kNotFound;
  if (name) *name = std::next(key->keys.begin(), static_cast<long>(index))->second->name;
  return RegStatus::kOk;
}

RegStatus RegTree::EnumValue(const std::string& path, std::size_t index, RegValue* out) const {
  const Key* key = Find(path);
  if (!key || index >= key->values.size()) return RegStatus::kNotFound;
  if (out) *out = std::next(key->values.begin(), static_cast<long>(index))->second;
  return RegStatus::kOk;
}

RegStatus TreeRegistry::Flush(RegRoot root) {
  std::lock_guard<std::mutex> guard(mutex_);
  return FlushTree(root);
}

bool TreeRegistry::KeyExists(RegRoot root, const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ReadTree(root).Find(path) != nullptr;
}

RegStatus TreeRegistry::CreateKey(RegRoot root, const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Opening an existing key with create access is the common case (every profile read
  // does it); it needs no change to the store.
  if (ReadTree(root).Find(path)) return RegStatus::kOk;
  return ChangeTree(root,
                    [&](RegTree& tree, bool* changed) { return tree.CreateKey(path, changed); });
}

RegStatus TreeRegistry::DeleteKey(RegRoot root, const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ChangeTree(root,
                    [&](RegTree& tree, bool* changed) { return tree.DeleteKey(path, changed); });
}

RegStatus TreeRegistry::QueryValue(RegRoot root, const std::string& path, const std::string& name,
                                   RegValue* out) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ReadTree(root).QueryValue(path, name, out);
}

RegStatus TreeRegistry::SetValue(RegRoot root, const std::string& path, const RegValue& value) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ChangeTree(
      root, [&](RegTree& tree, bool* changed) { return tree.SetValue(path, value, changed); });
}

RegStatus TreeRegistry::DeleteValue(RegRoot root, const std::string& path,
                                    const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ChangeTree(
      root, [&](RegTree& tree, bool* changed) { return tree.DeleteValue(path, name, changed); });
}

RegStatus TreeRegistry::EnumKey(RegRoot root, const std::string& path, std::size_t index,
                                std::string* name) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ReadTree(root).EnumKey(path, index, name);
}

RegStatus TreeRegistry::EnumValue(RegRoot root, const std::string& path, std::size_t index,
                                  RegValue* out) {
  std::lock_guard<std::mutex> guard(mutex_);
  return ReadTree(root).EnumValue(path, index, out);
}

}  // namespace platform
