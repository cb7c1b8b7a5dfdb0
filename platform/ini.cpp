#include "platform/ini.h"

#include <unistd.h>

#include <climits>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace platform {

namespace {

// One line of the file as offsets into its text, so a write can splice new text in
// and leave every other byte exactly as it was.
struct IniLine {
  enum Kind { kOther, kSection, kKey };
  Kind kind = kOther;
  std::size_t begin = 0;        // first byte of the line
  std::size_t content_end = 0;  // end of the line without its line end
  std::size_t end = 0;          // behind the line end ("\n", "\r\n" or "\r"), if any
  std::size_t value_begin = 0;  // kKey: first byte after "=" and the blanks behind it
  std::string name;             // section or key name, trimmed
  std::string value;            // kKey: trimmed, quotes stripped
};

struct IniText {
  std::string text;
  std::vector<IniLine> lines;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The characters [begin, end) of `s` without blanks at either end.
std::string Trim(const std::string& s, std::size_t begin, std::size_t end) {
  return platform::Trim(std::string_view(s).substr(begin, end - begin));
}

std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

constexpr char kBom[] = "\xEF\xBB\xBF";

IniText Parse(std::string text) {
  IniText ini;
  ini.text = std::move(text);
  const std::string& s = ini.text;
  std::size_t pos = s.compare(0, 3, kBom) == 0 ? 3 : 0;  // the BOM is kept but never a name
  while (pos < s.size()) {
    IniLine line;
    line.begin = pos;
    // A line ends at LF, CR LF or a lone CR, wherever it is.
    const std::size_t line_end = s.find_first_of("\r\n", pos);
    if (line_end == std::string::npos) {
      line.content_end = line.end = s.size();
    } else {
      line.content_end = line_end;
      line.end = line_end + 1;
      if (s[line_end] == '\r' && line.end < s.size() && s[line.end] == '\n') ++line.end;
    }
    std::size_t first = pos;
    while (first < line.content_end && IsBlank(s[first])) ++first;
    if (first < line.content_end && s[first] == '[') {
      std::size_t close = s.find(']', first);
      std::size_t name_end =
          (close == std::string::npos || close > line.content_end) ? line.content_end : close;
      line.kind = IniLine::kSection;
      line.name = Trim(s, first + 1, name_end);
    } else if (first < line.content_end && s[first] != ';') {
      std::size_t equals = s.find('=', first);
      if (equals != std::string::npos && equals < line.content_end) {
        std::string key = Trim(s, first, equals);
        if (!key.empty()) {
          line.kind = IniLine::kKey;
          line.name = key;
          line.value_begin = equals + 1;
          while (line.value_begin < line.content_end && IsBlank(s[line.value_begin])) {
            ++line.value_begin;
          }
          line.value = Unquote(Trim(s, line.value_begin, line.content_end));
        }
      }
    }
    ini.lines.push_back(std::move(line));
    pos = ini.lines.back().end;
  }
  return ini;
}

// A missing or unreadable file reads as empty: reads then give their defaults.
IniText Load(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  return Parse(text ? std::move(*text) : std::string());
}

// Loads a file that is about to be changed; a missing file is empty, but one that
// exists and cannot be read or written is an error, so it is never replaced blindly.
Status LoadForWrite(const std::string& path, IniText* ini) {
  if (!FileExists(path)) {
    *ini = Parse(std::string());
    return Status::Ok();
  }
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return Status::Error(StatusCode::kIoError, "Cannot read " + path);
  if (access(path.c_str(), W_OK) != 0) return Status::FromErrno(errno, "Cannot write " + path);
  *ini = Parse(std::move(*text));
  return Status::Ok();
}

// Line ranges [header, next header) of every section with the name, in file order.
// A name given twice is read as one section continued.
std::vector<std::pair<std::size_t, std::size_t>> SectionRanges(const IniText& ini,
                                                               const std::string& section) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    if (ini.lines[i].kind != IniLine::kSection || !EqualNoCase(ini.lines[i].name, section))
      continue;
    std::size_t end = i + 1;
    while (end < ini.lines.size() && ini.lines[end].kind != IniLine::kSection) ++end;
    ranges.emplace_back(i, end);
  }
  return ranges;
}

const IniLine* FindKey(const IniText& ini, const std::string& section, const std::string& key) {
  for (const auto& range : SectionRanges(ini, section)) {
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
      const IniLine& line = ini.lines[i];
      if (line.kind == IniLine::kKey && EqualNoCase(line.name, key)) return &line;
    }
  }
  return nullptr;
}

// The line end the file already uses; a new file gets the system's.
std::string LineEnd(const std::string& text) {
  std::size_t newline = text.find('\n');
  if (newline != std::string::npos && newline > 0 && text[newline - 1] == '\r') return "\r\n";
  return "\n";
}

bool HasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

// Names and values that would read back as something else (or as extra lines) are
// refused rather than written: a value from outside must never add keys or sections.
Status CheckNames(const std::string& section, const std::string& key) {
  if (section.empty() || HasLineBreak(section) || section.find(']') != std::string::npos ||
      platform::Trim(section) != section) {
    return Status::Error(StatusCode::kInvalid, "Invalid section name: " + section);
  }
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string::npos ||
      platform::Trim(key) != key || key.front() == '[' || key.front() == ';') {
    return Status::Error(StatusCode::kInvalid, "Invalid key name: " + key);
  }
  return Status::Ok();
}

}  // namespace

std::string IniReadString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& default_value,
                          std::size_t limit) {
  IniText ini = Load(path);
  const IniLine* line = FindKey(ini, section, key);
  if (!line || line->value.empty()) return CutUtf8(default_value, limit);
  return CutUtf8(line->value, limit);
}

int IniReadInt(const std::string& path, const std::string& section, const std::string& key,
               int default_value) {
  IniText ini = Load(path);
  const IniLine* line = FindKey(ini, section, key);
  if (!line || line->value.empty()) return default_value;
  long long number = 0;
  for (char c : line->value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > INT_MAX) return INT_MAX;  // saturate rather than wrap to a negative count
  }
  return static_cast<int>(number);
}

bool IniHasKey(const std::string& path, const std::string& section, const std::string& key) {
  IniText ini = Load(path);
  const IniLine* line = FindKey(ini, section, key);
  return line && !line->value.empty();
}

std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path,
                                                                const std::string& section) {
  IniText ini = Load(path);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& range : SectionRanges(ini, section)) {
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
      const IniLine& line = ini.lines[i];
      if (line.kind != IniLine::kKey) continue;
      bool seen = false;  // the first of duplicate keys is the one reads see
      for (const auto& pair : pairs) seen = seen || EqualNoCase(pair.first, line.name);
      if (!seen) pairs.emplace_back(line.name, line.value);
    }
  }
  return pairs;
}

std::vector<std::string> IniSectionNames(const std::string& path) {
  IniText ini = Load(path);
  std::vector<std::string> names;
  for (const IniLine& line : ini.lines) {
    if (line.kind != IniLine::kSection) continue;
    bool seen = false;
    for (const auto& name : names) seen = seen || EqualNoCase(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

Status IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  Status names = CheckNames(section, key);
  if (!names) return names;
  if (HasLineBreak(value))
    return Status::Error(StatusCode::kInvalid, "Value for " + key + " has a line break");
  IniText ini;
  Status loaded = LoadForWrite(path, &ini);
  if (!loaded) return loaded;
  const std::string& s = ini.text;
  const std::string eol = LineEnd(s);
  std::string out;

  if (const IniLine* line = FindKey(ini, section, key)) {
    // Keep "key =" and the blanks after it as written; replace only the value.
    out = s.substr(0, line->value_begin) + value + s.substr(line->content_end);
  } else {
    auto ranges = SectionRanges(ini, section);
    if (!ranges.empty()) {
      // Add the key behind the last entry of the section, before the blank lines and
      // comments that usually lead into the next section.
      std::size_t after = ranges.front().first;
      for (std::size_t i = after + 1; i < ranges.front().second; ++i) {
        const IniLine& l = ini.lines[i];
        if (l.kind == IniLine::kKey) after = i;
      }
      const IniLine& anchor = ini.lines[after];
      std::string insert = key + "=" + value + eol;
      if (anchor.end == anchor.content_end) insert = eol + insert;  // last line had no end
      out = s.substr(0, anchor.end) + insert + s.substr(anchor.end);
    } else {
      out = s;
      if (!out.empty() && out.back() != '\n' && out != kBom) out += eol;
      out += "[" + section + "]" + eol + key + "=" + value + eol;
    }
  }
  return WriteFileAtomic(path, out);
}

Status IniWriteInt(const std::string& path, const std::string& section, const std::string& key,
                   int value) {
  return IniWriteString(path, section, key, std::to_string(value));
}

Status IniDeleteKey(const std::string& path, const std::string& section, const std::string& key) {
  IniText ini;
  Status loaded = LoadForWrite(path, &ini);
  if (!loaded) return loaded;
  // Every copy goes, so a duplicate further down does not come back to life.
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  for (const auto& range : SectionRanges(ini, section)) {
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
      const IniLine& line = ini.lines[i];
      if (line.kind != IniLine::kKey || !EqualNoCase(line.name, key)) continue;
      out.append(ini.text, copied, line.begin - copied);
      copied = line.end;
      changed = true;
    }
  }
  if (!changed) return Status::Ok();
  out.append(ini.text, copied, std::string::npos);
  return WriteFileAtomic(path, out);
}

Status IniDeleteSection(const std::string& path, const std::string& section) {
  IniText ini;
  Status loaded = LoadForWrite(path, &ini);
  if (!loaded) return loaded;
  auto ranges = SectionRanges(ini, section);
  if (ranges.empty()) return Status::Ok();
  std::string out;
  std::size_t copied = 0;
  for (const auto& range : ranges) {
    out.append(ini.text, copied, ini.lines[range.first].begin - copied);
    copied = ini.lines[range.second - 1].end;
  }
  out.append(ini.text, copied, std::string::npos);
  return WriteFileAtomic(path, out);
}

Status IniFlush(const std::string& path) {
  (void)path;
  return Status::Ok();
}

}  // namespace platform
