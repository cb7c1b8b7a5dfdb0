/*
 * Folds names to one comparable form, keeps a root's keys and values in maps sorted by that form,
 * and puts a mutex around the whole. A call on TreeRegistry takes the mutex, then either reads
 * from the tree that ReadTree returns or hands ChangeTree a lambda that edits a tree. RegTree does
 * the edit and reports through `changed` whether anything differs, which lets a file-backed store
 * skip the write. The mutex is not recursive, so ReadTree, ChangeTree, FlushTree and the lambdas
 * must not call the public methods of the same registry.
 */
#include "platform/registry_tree.h"

#include <iterator>

namespace platform {

namespace {

// Lower-case letters outside ASCII that fold to upper case by a fixed offset: Latin-1,
// Greek, Cyrillic and the full-width Latin letters common in Japanese names.
struct FoldRange {
  char32_t first;
  char32_t last;
  char32_t offset;
};
// Both ends of a range are included. The gaps matter: U+00F7 is the division sign, and U+03C2, the
// final sigma, has no capital 0x20 below it. Folding keeps the encoded length, as each range and
// its capitals need the same number of bytes.
constexpr FoldRange kFoldRanges[] = {
    {0x00E0, 0x00F6, 0x20}, {0x00F8, 0x00FE, 0x20}, {0x03B1, 0x03C1, 0x20}, {0x03C3, 0x03CB, 0x20},
    {0x0430, 0x044F, 0x20}, {0x0450, 0x045F, 0x50}, {0xFF41, 0xFF5A, 0x20},
};

// Decodes the UTF-8 sequence at text[i] (2 or 3 bytes; that covers every range above).
// Returns its length, or 0 when it is not one.
std::size_t Decode(const std::string& text, std::size_t i, char32_t* c) {
  // Plain char may be signed, so bytes from 0x80 up would compare as negative without this cast.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  // Leads 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
  // character.
  if (lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size() && (byte(i + 1) & 0xC0) == 0x80) {
    *c = static_cast<char32_t>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F));
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF && i + 2 < text.size() && (byte(i + 1) & 0xC0) == 0x80 &&
      (byte(i + 2) & 0xC0) == 0x80) {
    *c = static_cast<char32_t>(((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) |
                               (byte(i + 2) & 0x3F));
    // A value below 0x800 belongs in two bytes or fewer, so E0 80 80 is refused as overlong.
    return *c >= 0x800 ? 3 : 0;
  }
  return 0;
}

// Expects c from 0x80 to 0xFFFF, which holds for whatever Decode accepts and for the folded
// capitals. U+00C9 becomes C3 89.
void Encode(char32_t c, std::string* out) {
  if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  }
  out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

// Example: "é" is C3 A9, decoded as U+00E9, lowered by 0x20 to U+00C9 and written as C3 89. A
// four-byte character is not decoded; its bytes are copied one at a time and so compare exactly.
std::string FoldRegName(const std::string& name) {
  std::string folded;
  folded.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    char byte = name[i];
    if (static_cast<unsigned char>(byte) < 0x80) {
      folded.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte);
      ++i;
      continue;
    }
    char32_t c = 0;
    std::size_t length = Decode(name, i, &c);
    if (length == 0) {  // not UTF-8: compared as the byte it is
      folded.push_back(byte);
      ++i;
      continue;
    }
    for (const FoldRange& range : kFoldRanges) {
      if (c >= range.first && c <= range.last) {
        c -= range.offset;
        break;
      }
    }
    Encode(c, &folded);
    i += length;
  }
  return folded;
}

// "\Software\\Folvet" gives "Software" and "Folvet"; an empty path gives no parts and is valid.
// Parts are still collected after a bad character, so callers must check the result before using
// them.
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
  // The last part has no separator after it, so it is added here.
  finish();
  return valid;
}

bool IsValidValueName(const std::string& name) {
  return name.find('\0') == std::string::npos;
}

// Names compare exactly here, case included. Only the field that the type uses counts, so leftover
// `data` in a kDword makes no difference.
bool operator==(const RegValue& a, const RegValue& b) {
  if (a.name != b.name || a.type != b.type) return false;
  return a.type == RegType::kDword ? a.dword == b.dword : a.data == b.data;
}

void RegTree::Clear() {
  root_.keys.clear();
  root_.values.clear();
}

const RegTree::Key* RegTree::Find(const std::string& path) const {
  // The other overload only looks keys up and changes nothing, so both can share one walk.
  return const_cast<RegTree*>(this)->Find(path);
}

RegTree::Key* RegTree::Find(const std::string& path) {
  std::vector<std::string> parts;
  if (!SplitRegPath(path, &parts)) return nullptr;
  Key* key = &root_;
  for (const std::string& part : parts) {
    // find is used rather than operator[], which would insert an empty slot for a missing key.
    auto it = key->keys.find(FoldRegName(part));
    if (it == key->keys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

// Does not check the parts, so they must come from a successful SplitRegPath. `created` is only
// ever set to true; the caller must start it at false.
RegTree::Key* RegTree::FindOrCreate(const std::vector<std::string>& parts, bool* created) {
  Key* key = &root_;
  for (const std::string& part : parts) {
    // operator[] adds a null pointer for a new name, and that null marks the key as missing. An
    // existing key keeps the case it was created with.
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
  // An empty path would mean the root itself, which has no parent to be erased from.
  if (!SplitRegPath(path, &parts) || parts.empty()) return RegStatus::kInvalidName;
  Key* parent = &root_;
  // Stops one part early, because the erase needs the map of the parent that holds the key.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = parent->keys.find(FoldRegName(parts[i]));
    if (it == parent->keys.end()) return RegStatus::kNotFound;
    parent = it->second.get();
  }
  auto it = parent->keys.find(FoldRegName(parts.back()));
  if (it == parent->keys.end()) return RegStatus::kNotFound;
  // Only subkeys block the deletion; the key's values go with it.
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
  // emplace leaves an existing entry untouched, so its stored name can still be saved before the
  // overwrite. Writing "WIDTH" over "Width" replaces the data and keeps "Width".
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
    // Takes over the stored name so that a difference in case alone does not count as a change.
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
  // Steps through the map from its start, so a late index costs more. Indexes shift when a key is
  // added or removed between calls.
  if (name) *name = std::next(key->keys.begin(), static_cast<long>(index))->second->name;
  return RegStatus::kOk;
}

RegStatus RegTree::EnumValue(const std::string& path, std::size_t index, RegValue* out) const {
  const Key* key = Find(path);
  if (!key || index >= key->values.size()) return RegStatus::kNotFound;
  // The default value has an empty name, which sorts first, so it is at index 0 when present.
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
  // An invalid path also gets here, as Find returns nullptr for it, and the tree's CreateKey then
  // answers kInvalidName. The lambda holds `path` by reference, so ChangeTree must run it before
  // returning.
  return ChangeTree(root,
                    [&](RegTree& tree, bool* changed) { return tree.CreateKey(path, changed); });
}

RegStatus TreeRegistry::DeleteKey(RegRoot root, const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The subkey check runs inside the change, on the tree ChangeTree supplies, so it is made on the
  // same state that is edited.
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
  // The value is copied out while the mutex is held. Each call locks separately, so a loop over
  // indexes does not see one fixed snapshot.
  return ReadTree(root).EnumValue(path, index, out);
}

}  // namespace platform
