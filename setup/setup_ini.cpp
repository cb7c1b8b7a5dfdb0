#include "setup/setup_ini.h"

namespace setup {

std::optional<std::string> SetupIni::Get(const std::string& section, const std::string& key,
                                         std::size_t limit) const {
  std::string value = platform::IniReadString(path_, section, key, std::string(), limit);
  if (value.empty()) return std::nullopt;
  return value;
}

std::string SetupIni::GetString(const std::string& section, const std::string& key,
                                const std::string& default_value, std::size_t limit) const {
  return platform::IniReadString(path_, section, key, default_value, limit);
}

int SetupIni::GetInt(const std::string& section, const std::string& key, int default_value) const {
  return platform::IniReadInt(path_, section, key, default_value);
}

bool SetupIni::Has(const std::string& section, const std::string& key) const {
  return platform::IniHasKey(path_, section, key);
}

void SetupIni::Write(const std::string& section, const std::string& key,
                     const std::string& value) const {
  platform::IniWriteString(path_, section, key, value);
}

void SetupIni::WriteInt(const std::string& section, const std::string& key, int value) const {
  platform::IniWriteInt(path_, section, key, value);
}

void SetupIni::Flush() const {
  platform::IniFlush(path_);
}

std::vector<std::string> SetupIni::NumberedList(const std::string& section, int first,
                                                const std::string& prefix,
                                                std::size_t limit) const {
  std::vector<std::string> out;
  for (int n = first;; ++n) {
    std::optional<std::string> value = Get(section, prefix + std::to_string(n), limit);
    if (!value) break;
    out.push_back(std::move(*value));
  }
  return out;
}

std::vector<SetupIni::CountedEntry> SetupIni::CountedList(const std::string& section) const {
  std::vector<CountedEntry> out;
  int count = GetInt(section, "Count", 0);
  for (int i = 0; i < count; ++i) {
    std::optional<std::string> value = Get(section, std::to_string(i));
    if (value) out.push_back({i, std::move(*value)});
  }
  return out;
}

int SetupIni::NumberedSectionCount(const std::string& prefix, const std::string& key,
                                   std::size_t limit) const {
  int n = 0;
  while (Get(prefix + std::to_string(n), key, limit)) ++n;
  return n;
}

int SetupIni::Option(const std::string& key, int default_value) const {
  return GetInt("Check", key, default_value);
}

void SetupIni::MarkOptionCreated(const std::string& key) const {
  if (Option(key, kOptionForced) < kOptionChosen) Write("Check", key, "2");
}

void SetupIni::MarkOptionRemoved(const std::string& key) const {
  if (Option(key, kOptionNotOffered) != 0) Write("Check", key, "1");
}

std::string WorkingSetupIniPath(const std::string& program_path) {
  std::size_t slash = program_path.rfind('/');
  if (slash == std::string::npos) return "Setup.ini";
  return program_path.substr(0, slash + 1) + "Setup.ini";
}

}  // namespace setup
