#include "setup/reg_entries.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/strings.h"

namespace setup {

namespace {

using platform::EqualNoCase;
using platform::RegRoot;
using platform::RegStatus;

// Splits at the last backslash: ("a\b", "c") for "a\b\c", ("", "c") for "c".
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  std::size_t pos = path.rfind('\\');
  if (pos == std::string::npos) return {std::string(), path};
  return {path.substr(0, pos), path.substr(pos + 1)};
}

bool HasEmptyPart(const std::string& path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.back() == '\\') return true;
  return path.find("\\\\") != std::string::npos;
}

}  // namespace

RegRoot MapRegRootName(const std::string& name) {
  static const struct {
    const char* name;
    RegRoot root;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", RegRoot::kClassesRoot},
      {"HKEY_CURRENT_CONFIG", RegRoot::kCurrentConfig},
      {"HKEY_CURRENT_USER", RegRoot::kCurrentUser},
      {"HKEY_USERS", RegRoot::kUsers},
      {"HKEY_PERFORMANCE_DATA", RegRoot::kPerformanceData},
      {"HKEY_DYN_DATA", RegRoot::kDynData},
  };
  for (const auto& entry : kRoots) {
    if (EqualNoCase(name, entry.name)) return entry.root;
  }
  return RegRoot::kLocalMachine;
}

bool SetRegPath(platform::Registry& registry, const std::string& path, const std::string& text) {
  auto [key, value_name] = SplitLast(path);
  // The classes root's own default value is never ours to change.
  if (key.empty()) return false;
  if (registry.CreateKey(RegRoot::kClassesRoot, key) != RegStatus::kOk) return false;
  return registry.SetValue(RegRoot::kClassesRoot, key,
                           platform::RegValue::String(value_name, text)) == RegStatus::kOk;
}

bool DeleteRegPath(platform::Registry& registry, const std::string& path) {
  auto [key, value_name] = SplitLast(path);
  if (key.empty()) return false;
  if (!registry.KeyExists(RegRoot::kClassesRoot, key)) return false;
  if (registry.DeleteValue(RegRoot::kClassesRoot, key, value_name) != RegStatus::kOk) {
    return false;
  }
  // Remove the keys of the path from the deepest up.
  std::string remaining = key;
  while (!remaining.empty()) {
    if (registry.DeleteKey(RegRoot::kClassesRoot, remaining) != RegStatus::kOk) return false;
    remaining = SplitLast(remaining).first;
  }
  return true;
}

void DeleteRegTree(platform::Registry& registry, RegRoot root, const std::string& parent,
                   const std::string& name) {
  if (name.empty()) return;  // would name the parent itself
  const std::string path = platform::JoinRegPath(parent, name);
  if (registry.KeyExists(root, path)) {
    std::string child;
    // Always the first subkey: each deletion shifts the rest down.
    while (registry.EnumKey(root, path, 0, &child) == RegStatus::kOk) {
      DeleteRegTree(registry, root, path, child);
      if (registry.KeyExists(root, platform::JoinRegPath(path, child))) {
        break;  // the store refused; do not loop forever
      }
    }
  }
  registry.DeleteKey(root, path);
  registry.Flush(root);
}

void DeleteRegKeyIfEmpty(platform::Registry& registry, RegRoot root, const std::string& parent,
                         const std::string& name) {
  if (name.empty()) return;
  const std::string path = platform::JoinRegPath(parent, name);
  if (registry.KeyExists(root, path)) {
    std::string child;
    platform::RegValue value;
    if (registry.EnumKey(root, path, 0, &child) == RegStatus::kOk ||
        registry.EnumValue(root, path, 0, &value) == RegStatus::kOk) {
      return;
    }
  }
  registry.DeleteKey(root, path);
  registry.Flush(root);
}

void MakeRegEntry(platform::Registry& registry, const std::string& entry,
                  const DataExpander& expand) {
  std::size_t slash = entry.find('\\');
  if (slash == std::string::npos) return;
  const RegRoot root = MapRegRootName(entry.substr(0, slash));
  std::string rest = entry.substr(slash + 1);
  std::string key;
  while (!rest.empty()) {
    if (rest.front() == '\\') {
      // Doubled backslash: the value name, a backslash, then the data.
      std::size_t end = rest.find('\\', 1);
      if (end == std::string::npos) break;
      const std::string name = rest.substr(1, end - 1);
      const std::string written = rest.substr(end + 1);
      std::string data = expand ? expand(written) : written;
      if (data.empty()) data = written;
      // The root keys themselves take no values of ours.
      if (key.empty()) break;
      registry.SetValue(root, key, platform::RegValue::String(name, data));
      break;
    }
    std::size_t end = rest.find('\\');
    const std::string part = rest.substr(0, end);
    const std::string next = platform::JoinRegPath(key, part);
    if (registry.CreateKey(root, next) != RegStatus::kOk) return;
    key = next;
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  }
  registry.Flush(root);
}

void EraseRegEntry(platform::Registry& registry, const std::string& entry) {
  std::size_t slash = entry.find('\\');
  if (slash == std::string::npos) return;
  const RegRoot root = MapRegRootName(entry.substr(0, slash));
  const std::string path = entry.substr(slash + 1);
  // An entry with an empty part would name a root or a key other than the one written
  // (the store ignores doubled separators); such entries are left alone.
  if (HasEmptyPart(path)) return;

  auto [parent, last] = SplitLast(path);
  if (registry.KeyExists(root, path)) {
    if (parent.empty() || registry.KeyExists(root, parent)) {
      DeleteRegTree(registry, root, parent, last);
    }
  } else if (parent.empty() || registry.KeyExists(root, parent)) {
    registry.DeleteValue(root, parent, last);
    registry.Flush(root);
  }

  // Remove the ancestors that the deletion left empty, deepest first.
  std::string remaining = parent;
  while (!remaining.empty()) {
    auto [grandparent, child] = SplitLast(remaining);
    if (grandparent.empty() || registry.KeyExists(root, grandparent)) {
      DeleteRegKeyIfEmpty(registry, root, grandparent, child);
    }
    remaining = grandparent;
  }
}

void ApplyRegEntries(platform::Registry& registry, const SetupIni& ini, bool make,
                     const DataExpander& expand) {
  for (const std::string& entry :
       ini.NumberedList("Reg", 0, make ? "Make" : "Erase", kLongEntryLimit)) {
    if (make) {
      MakeRegEntry(registry, entry, expand);
    } else {
      EraseRegEntry(registry, entry);
    }
  }
}

void ApplyRegEntries(StepContext& context, bool make) {
  const std::string base = context.InstallFolder();
  ApplyRegEntries(context.registry, context.ini, make, [&](const std::string& data) {
    // "!" data is stored exactly as written: a backslash there is data, not a separator.
    if (!data.empty() && data[0] == '!') return data.substr(1);
    return ExpandPathPrefix(context.paths(), data, base, true);
  });
}

}  // namespace setup
