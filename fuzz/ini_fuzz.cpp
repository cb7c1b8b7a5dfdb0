// INI writing: a write either is refused and leaves the file as it was, or changes one
// line (or adds lines where there were none) and nothing else; the key then reads back
// as written, and every other key of the file reads as before.
//
// Input: section NUL key NUL value NUL file bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "platform/ini.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvet-fuzz-ini-XXXXXX";
    const char* made = mkdtemp(&tmpl[0]);
    if (made == nullptr) fuzz::Fail("temporary folder");
    return std::string(made);
  }();
  return folder;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// What a read gives for a value written as `value`: blanks trimmed, matching quotes off.
std::string AsRead(const std::string& value) {
  std::size_t b = 0, e = value.size();
  while (b < e && IsBlank(value[b])) ++b;
  while (e > b && IsBlank(value[e - 1])) --e;
  std::string v = value.substr(b, e - b);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Every (section, key) -> value the file reads as, by the reading interface.
using Contents = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;
Contents ReadEverything(const std::string& path) {
  Contents all;
  for (const std::string& section : platform::IniSectionNames(path)) {
    for (auto& kv : platform::IniReadSection(path, section)) {
      all.push_back({{section, kv.first}, kv.second});
    }
  }
  return all;
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::string section = in.Field();
  const std::string key = in.Field();
  const std::string value = in.Field();
  const std::string before = in.Rest();
  const std::string path = Folder() + "/Setup.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << before;
  }
  const Contents read_before = ReadEverything(path);
  const platform::Status written = platform::IniWriteString(path, section, key, value);
  const std::string after = ReadAll(path);
  if (!written) {
    FUZZ_CHECK(after == before);
    return 0;
  }
  // The bytes that changed: what lies between the common start and the common end.
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string_view removed(before.data() + prefix, before.size() - prefix - suffix);
  const std::string_view added(after.data() + prefix, after.size() - prefix - suffix);
  // Within one line, or lines added where nothing was taken away.
  FUZZ_CHECK(!HasLineBreak(removed));
  FUZZ_CHECK(removed.empty() || !HasLineBreak(added));

  FUZZ_CHECK(platform::IniReadString(path, section, key, "", 1 << 20) == AsRead(value));
  const Contents read_after = ReadEverything(path);
  // Every other key reads as before, and nothing new appears but the key written.
  auto others = [&](const Contents& all) {
    std::map<std::pair<std::string, std::string>, std::string> m;
    for (const auto& entry : all) {
      if (SameName(entry.first.first, section) && SameName(entry.first.second, key)) continue;
      m.emplace(entry.first, entry.second);
    }
    return m;
  };
  FUZZ_CHECK(others(read_before) == others(read_after));
  return 0;
}
