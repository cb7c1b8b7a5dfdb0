// Application profile: settings of one program kept in the registry under
// <root>\Software\<company>\<application>\<section>, the way the programs' class
// library stores them. Reads give the caller's default when anything goes wrong;
// writes report failure and never throw. Like the class library, reads open the section
// with create access, so reading a missing section leaves its empty key behind.
#pragma once

#include <string>

#include "platform/registry.h"

namespace platform {

class AppProfile {
 public:
  // key_path: e.g. "Software\\By Oskavi\\Folvet" under HKEY_CURRENT_USER.
  AppProfile(Registry& registry, std::string key_path, RegRoot root = RegRoot::kCurrentUser);

  // Text values: a stored REG_SZ; anything else (missing, other type) gives the default.
  std::string GetString(const std::string& section, const std::string& entry,
                        const std::string& default_value) const;
  // Number values: a stored REG_DWORD; anything else gives the default.
  int GetInt(const std::string& section, const std::string& entry, int default_value) const;
  // Creates the section key when needed.
  bool WriteString(const std::string& section, const std::string& entry,
                   const std::string& value) const;
  bool WriteInt(const std::string& section, const std::string& entry, int value) const;
  bool DeleteEntry(const std::string& section, const std::string& entry) const;

  const std::string& key_path() const { return key_path_; }
  RegRoot root() const { return root_; }
  Registry& registry() const { return *registry_; }
  // Full path of a section ("<key_path>\<section>"; the key itself for an empty section).
  std::string SectionPath(const std::string& section) const;

 private:
  Registry* registry_;
  std::string key_path_;
  RegRoot root_;
};

}  // namespace platform
