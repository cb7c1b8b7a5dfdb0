// The programs' registry: a tree of keys with typed values per root, as the
// programs expect of a Windows registry. Names compare without regard to case and
// keep the case they were created with; enumeration is in case-insensitive order.
//
// Registry is the interface; MemoryRegistry keeps everything in memory (tests), and
// FileRegistry keeps one REGEDIT4 text file per root in a folder (the real store).
// RegKey is a small handle that names a key and forwards to a Registry it does not own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RegRoot {
  kClassesRoot,
  kCurrentUser,
  kLocalMachine,
  kUsers,
  kCurrentConfig,
  kPerformanceData,
  kDynData,
};

// "HKEY_CURRENT_USER" and so on; ParseRegRoot accepts those names (any case).
const char* RegRootName(RegRoot root);
std::optional<RegRoot> ParseRegRoot(const std::string& name);

enum class RegType { kString, kDword, kBinary };

struct RegValue {
  std::string name;  // empty: the key's default value
  RegType type = RegType::kString;
  std::string data;  // kString: UTF-8 text; kBinary: the bytes; kDword: unused
  std::uint32_t dword = 0;

  static RegValue String(std::string name, std::string text);
  static RegValue Dword(std::string name, std::uint32_t value);
  static RegValue Binary(std::string name, std::string bytes);
};

enum class RegStatus {
  kOk,
  kNotFound,     // key or value (or enumeration index) does not exist
  kHasSubkeys,   // DeleteKey refused
  kInvalidName,  // empty key path where one is needed, etc.
  kIoError,      // the store could not be written or locked
};

// Paths are subkey paths below a root, separated by "\" (e.g. "Software\\By Oskavi\\Folvet").
// The empty path names the root key itself. Leading or doubled separators are ignored.
class Registry {
 public:
  virtual ~Registry() = default;

  virtual bool KeyExists(RegRoot root, const std::string& path) = 0;
  // Creates the key and all missing keys above it.
  virtual RegStatus CreateKey(RegRoot root, const std::string& path) = 0;
  // Deletes the key; refused with kHasSubkeys while it has subkeys.
  virtual RegStatus DeleteKey(RegRoot root, const std::string& path) = 0;

  virtual RegStatus QueryValue(RegRoot root, const std::string& path, const std::string& name,
                               RegValue* out) = 0;
  // The key must exist (kNotFound otherwise).
  virtual RegStatus SetValue(RegRoot root, const std::string& path, const RegValue& value) = 0;
  virtual RegStatus DeleteValue(RegRoot root, const std::string& path, const std::string& name) = 0;

  // The index-th subkey name / value in case-insensitive sorted order; kNotFound past the end.
  virtual RegStatus EnumKey(RegRoot root, const std::string& path, std::size_t index,
                            std::string* name) = 0;
  virtual RegStatus EnumValue(RegRoot root, const std::string& path, std::size_t index,
                              RegValue* out) = 0;

  // Makes earlier changes durable. FileRegistry writes through on every change, so this
  // only reports whether the store is healthy.
  virtual RegStatus Flush(RegRoot root) = 0;
};

// In-memory registry for tests and for callers that need a scratch tree.
std::unique_ptr<Registry> NewMemoryRegistry();

// File-backed registry in `folder` (created when missing). Each root lives in
// "<folder>/<RootName>.reg". Changes are made under an exclusive flock, re-reading
// the file when another process changed it, and are durable when the call returns.
std::unique_ptr<Registry> NewFileRegistry(const std::string& folder);

// The folder of the user's registry: $REGISTRY_HOME, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/registry.
std::string DefaultRegistryFolder();

// The process's registry (a FileRegistry on DefaultRegistryFolder(), created on first use).
// SetProcessRegistry replaces it (tests, or programs that pick another store); the caller
// keeps ownership of the registry it passes and must keep it alive.
Registry& ProcessRegistry();
void SetProcessRegistry(Registry* registry);

// A named key: root plus path, with convenience accessors. Holds no OS resource, so
// copying and "closing" are free. The Registry must outlive the RegKey.
class RegKey {
 public:
  RegKey(Registry& registry, RegRoot root, std::string path);

  // Opens an existing key (nullopt when missing) or creates it.
  static std::optional<RegKey> Open(Registry& registry, RegRoot root, const std::string& path);
  static std::optional<RegKey> Create(Registry& registry, RegRoot root, const std::string& path);

  std::optional<RegKey> OpenSubKey(const std::string& name) const;
  std::optional<RegKey> CreateSubKey(const std::string& name) const;
  RegStatus DeleteSubKey(const std::string& name) const;  // refused while it has subkeys

  std::optional<std::string> GetString(const std::string& name) const;   // kString only
  std::optional<std::uint32_t> GetDword(const std::string& name) const;  // kDword only
  std::optional<std::string> GetBinary(const std::string& name) const;   // kBinary only
  std::optional<RegValue> GetValue(const std::string& name) const;
  RegStatus SetString(const std::string& name, const std::string& text) const;
  RegStatus SetDword(const std::string& name, std::uint32_t value) const;
  RegStatus SetBinary(const std::string& name, const std::string& bytes) const;
  RegStatus DeleteValue(const std::string& name) const;

  std::vector<std::string> SubKeyNames() const;
  std::vector<RegValue> Values() const;
  RegStatus Flush() const;

  Registry& registry() const { return *registry_; }
  RegRoot root() const { return root_; }
  const std::string& path() const { return path_; }

 private:
  Registry* registry_;
  RegRoot root_;
  std::string path_;
};

// Joins two registry paths with "\".
std::string JoinRegPath(const std::string& a, const std::string& b);

}  // namespace platform
