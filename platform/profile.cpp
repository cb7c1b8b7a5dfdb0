#include "platform/profile.h"

namespace platform {

AppProfile::AppProfile(Registry& registry, std::string key_path, RegRoot root)
    : registry_(&registry), key_path_(std::move(key_path)), root_(root) {}

std::string AppProfile::SectionPath(const std::string& section) const {
  return JoinRegPath(key_path_, section);
}

namespace {

// Reads one value of the wanted type. The section is opened with create access, as the
// class library does: reading a section that is not there leaves its empty key, which
// callers rely on (a set that was looked at once is listed from then on). A failure here
// only means the caller's default is used.
bool ReadTyped(Registry& registry, RegRoot root, const std::string& path, const std::string& entry,
               RegType type, RegValue* value) {
  registry.CreateKey(root, path);
  return registry.QueryValue(root, path, entry, value) == RegStatus::kOk && value->type == type;
}

}  // namespace

std::string AppProfile::GetString(const std::string& section, const std::string& entry,
                                  const std::string& default_value) const {
  RegValue value;
  if (!ReadTyped(*registry_, root_, SectionPath(section), entry, RegType::kString, &value)) {
    return default_value;
  }
  return value.data;
}

int AppProfile::GetInt(const std::string& section, const std::string& entry,
                       int default_value) const {
  RegValue value;
  if (!ReadTyped(*registry_, root_, SectionPath(section), entry, RegType::kDword, &value)) {
    return default_value;
  }
  return static_cast<int>(value.dword);
}

bool AppProfile::WriteString(const std::string& section, const std::string& entry,
                             const std::string& value) const {
  const std::string path = SectionPath(section);
  if (registry_->CreateKey(root_, path) != RegStatus::kOk) return false;
  return registry_->SetValue(root_, path, RegValue::String(entry, value)) == RegStatus::kOk;
}

bool AppProfile::WriteInt(const std::string& section, const std::string& entry, int value) const {
  const std::string path = SectionPath(section);
  if (registry_->CreateKey(root_, path) != RegStatus::kOk) return false;
  return registry_->SetValue(root_, path,
                             RegValue::Dword(entry, static_cast<std::uint32_t>(value))) ==
         RegStatus::kOk;
}

bool AppProfile::DeleteEntry(const std::string& section, const std::string& entry) const {
  return registry_->DeleteValue(root_, SectionPath(section), entry) == RegStatus::kOk;
}

}  // namespace platform
