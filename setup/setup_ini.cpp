/*
 * Turns requests for a section and key into calls on the platform's ini functions for one path,
 * and adds the rules for lists and option states. Nothing is cached, which is why even the writing
 * methods are const. The list methods treat gaps differently: CountedList skips a missing index,
 * while NumberedSectionCount stops at it.
 */
#include "setup/setup_ini.h"

#include <algorithm>

#include "platform/codepage.h"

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

bool SetupIni::Write(const std::string& section, const std::string& key,
                     const std::string& value) const {
  return platform::IniWriteString(path_, section, key, value).ok();
}

bool SetupIni::WriteInt(const std::string& section, const std::string& key, int value) const {
  return platform::IniWriteInt(path_, section, key, value).ok();
}

bool SetupIni::Flush() const {
  return platform::IniFlush(path_).ok();
}

std::vector<std::string> SetupIni::NumberedList(const std::string& section, int first,
                                                const std::string& prefix,
                                                std::size_t limit) const {
  return platform::IniReadNumbered(path_, section, prefix, first, limit);
}

std::vector<SetupIni::CountedEntry> SetupIni::CountedList(const std::string& section) const {
  // The section is read once and its numbered keys picked out, rather than asking for
  // every index below Count: a damaged log with a Count of two thousand million would
  // otherwise keep the uninstall busy for days.
  std::vector<CountedEntry> out;
  const int count = GetInt(section, "Count", 0);
  if (count <= 0) return out;
  for (auto& [key, raw] : platform::IniReadSection(path_, section)) {
    // At most ten digits keep stoll in range: 9999999999 fits a long long, though not an int.
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (key.size() > 1 && key[0] == '0') continue;  // "01" is not the key "1"
    const long long index = std::stoll(key);
    // With Count 3 the keys 0, 1 and 2 stay and 3 is dropped. As count is an int, this also keeps
    // the cast below in range.
    if (index >= count) continue;
    std::string value = platform::CutUtf8(raw, platform::kIniDefaultLimit);
    if (value.empty()) continue;
    out.push_back({static_cast<int>(index), std::move(value)});
  }
  // The section may list 10 before 2; comparing the indexes as numbers puts 2 first.
  std::sort(out.begin(), out.end(),
            [](const CountedEntry& a, const CountedEntry& b) { return a.index < b.index; });
  return out;
}

// With the key present in sections 0, 1 and 3 the loop stops at 2, which is also the count. An
// empty value ends the row just as a missing key does.
int SetupIni::NumberedSectionCount(const std::string& prefix, const std::string& key,
                                   std::size_t limit) const {
  int n = 0;
  while (Get(prefix + std::to_string(n), key, limit)) ++n;
  return n;
}

int SetupIni::Option(const std::string& key, int default_value) const {
  return GetInt("Check", key, default_value);
}

// An absent key reads as forced here and so is not written. States 0 and 1 become 2, while 2 and 3
// stay.
void SetupIni::MarkOptionCreated(const std::string& key) const {
  if (Option(key, kOptionForced) < kOptionChosen) Write("Check", key, "2");
}

// An absent key reads as not offered and stays absent. States 1, 2 and 3 become 1, so a forced
// option does not stay forced.
void SetupIni::MarkOptionRemoved(const std::string& key) const {
  if (Option(key, kOptionNotOffered) != 0) Write("Check", key, "1");
}

std::string WorkingSetupIniPath(const std::string& program_path) {
  std::size_t slash = program_path.rfind('/');
  if (slash == std::string::npos) return "Setup.ini";
  // The slash is kept, so "/opt/app/setup" gives "/opt/app/Setup.ini" and "/setup" gives
  // "/Setup.ini".
  return program_path.substr(0, slash + 1) + "Setup.ini";
}

}  // namespace setup
