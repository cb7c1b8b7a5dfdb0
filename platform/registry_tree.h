// The in-memory tree of one registry root, shared by the memory and the file-backed
// registries. A RegTree owns all of its keys and values; nothing it hands out outlives a
// change to the tree.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {

// The form names are compared and sorted in: letters upper-cased (the order Windows
// enumerates in, so "_" sorts after letters). Besides ASCII this folds Latin-1, Greek,
// Cyrillic and full-width Latin letters ("ｆｏｌｖｅｔ" matches "ＦＯＬＶＥＴ"); other text,
// Japanese kana and kanji among it, has no case, and bytes that are not UTF-8 stay as they are.
std::string FoldRegName(const std::string& name);

// Splits a "\"-separated path into key names, dropping empty parts. Returns false when a
// part cannot be a key name (it holds a control character such as a line break).
bool SplitRegPath(const std::string& path, std::vector<std::string>* parts);

// A value name we can store: no NUL byte (line breaks and everything else are escaped).
bool IsValidValueName(const std::string& name);

class RegTree {
 public:
  struct Key {
    std::string name;                                  // as created
    std::map<std::string, std::unique_ptr<Key>> keys;  // by folded name: sorted order
    std::map<std::string, RegValue> values;            // by folded name
  };

  RegTree() = default;
  RegTree(const RegTree&) = delete;
  RegTree& operator=(const RegTree&) = delete;

  Key& root() { return root_; }
  const Key& root() const { return root_; }
  void Clear();

  // nullptr when the key is missing or the path is not a valid key path.
  const Key* Find(const std::string& path) const;
  Key* Find(const std::string& path);
  // Finds or creates along already split parts; `created` tells whether anything was new.
  Key* FindOrCreate(const std::vector<std::string>& parts, bool* created);

  // The operations of Registry on this tree. `changed` (may be null) reports whether the
  // tree was modified, so a store can skip writing when nothing changed.
  RegStatus CreateKey(const std::string& path, bool* changed);
  RegStatus DeleteKey(const std::string& path, bool* changed);
  RegStatus QueryValue(const std::string& path, const std::string& name, RegValue* out) const;
  RegStatus SetValue(const std::string& path, const RegValue& value, bool* changed);
  RegStatus DeleteValue(const std::string& path, const std::string& name, bool* changed);
  RegStatus EnumKey(const std::string& path, std::size_t index, std::string* name) const;
  RegStatus EnumValue(const std::string& path, std::size_t index, RegValue* out) const;

  // Stores a value into a key, keeping the case of an existing value's name.
  static void PutValue(Key& key, const RegValue& value);

 private:
  Key root_;
};

bool operator==(const RegValue& a, const RegValue& b);

// A Registry over one RegTree per root. Subclasses say where a root's tree comes from and
// how a change becomes durable; this class serialises calls and maps the operations.
class TreeRegistry : public Registry {
 public:
  using Change = std::function<RegStatus(RegTree&, bool* changed)>;

  bool KeyExists(RegRoot root, const std::string& path) override;
  RegStatus CreateKey(RegRoot root, const std::string& path) override;
  RegStatus DeleteKey(RegRoot root, const std::string& path) override;
  RegStatus QueryValue(RegRoot root, const std::string& path, const std::string& name,
                       RegValue* out) override;
  RegStatus SetValue(RegRoot root, const std::string& path, const RegValue& value) override;
  RegStatus DeleteValue(RegRoot root, const std::string& path, const std::string& name) override;
  RegStatus EnumKey(RegRoot root, const std::string& path, std::size_t index,
                    std::string* name) override;
  RegStatus EnumValue(RegRoot root, const std::string& path, std::size_t index,
                      RegValue* out) override;
  RegStatus Flush(RegRoot root) override;

 protected:
  // Called with the registry's mutex held.
  virtual RegTree& ReadTree(RegRoot root) = 0;
  virtual RegStatus ChangeTree(RegRoot root, const Change& change) = 0;
  virtual RegStatus FlushTree(RegRoot root) = 0;

 private:
  std::mutex mutex_;
};

}  // namespace platform
