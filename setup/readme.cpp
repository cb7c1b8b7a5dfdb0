/*
 * Interprets the ReadMe settings of Setup.ini and prepares the text for display. Numbered entries
 * form a small script: a "page" line opens a page, and the "button" lines up to the next page line
 * give its buttons a target and an optional label. The text takes a separate path: the file is
 * located, read up to a size limit, converted to UTF-8 and cleared of control characters.
 */
#include "setup/readme.h"

#include <cstdlib>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "setup/reg_entries.h"

namespace setup {

const char kSpecialReadme[] = "ReadMe.Special";

namespace {

using platform::EqualNoCase;
using platform::StartsWithNoCase;

struct NamedPage {
  const char* name;
  int id;
};
// No name here is the beginning of another, so the prefix match in ParseButtonTarget does not
// depend on the order. A new name should keep that true.
constexpr NamedPage kNamedPages[] = {{"install", kPageInstall},
                                     {"versionup", kPageVersionUp},
                                     {"uninstall", kPageUninstall},
                                     {"none", kPageNone}};

int ButtonIndex(const std::string& keyword) {
  if (EqualNoCase(keyword, "button1")) return 0;
  if (EqualNoCase(keyword, "button2")) return 1;
  if (EqualNoCase(keyword, "button3")) return 2;
  return -1;
}

bool IsPageLine(const std::string& line) {
  // The comma is required: a bare "page" neither starts nor ends a page.
  return line.find(',') != std::string::npos && EqualNoCase(PageLineKeyword(line), "page");
}

// Whether the bytes are valid UTF-8 (overlong forms and surrogates refused).
bool IsUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, cp = b & 0x07;
    } else {
      return false;
    }
    // The last continuation byte is at i + n and must lie inside the string. A lone C3 gives 0 + 1
    // >= 1 and is refused.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E3 81 82 goes from 3 to 193 to 12354, which is
      // U+3042.
      cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ReadLimited(const std::string& path) {
  if (path.empty() || !platform::FileExists(path) || platform::DirectoryExists(path)) {
    return std::nullopt;
  }
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (bytes && bytes->size() > kMaxReadmeBytes) bytes->resize(kMaxReadmeBytes);
  return bytes;
}

}  // namespace

bool IsSpecialReadme(const std::string& file) {
  return EqualNoCase(file, kSpecialReadme);
}

std::string PageLineKeyword(const std::string& line) {
  return line.substr(0, line.find(','));
}

// The whole text must match a name, ignoring case. Otherwise it is read as a number, and text
// without one gives 0.
int ParsePageId(const std::string& text) {
  for (const NamedPage& p : kNamedPages) {
    if (EqualNoCase(text, p.name)) return p.id;
  }
  return std::atoi(text.c_str());
}

// Unlike ParsePageId, a matching beginning is enough, so "install" followed by a space still names
// the page.
int ParseButtonTarget(const std::string& text) {
  for (const NamedPage& p : kNamedPages) {
    if (StartsWithNoCase(text, p.name)) return p.id;
  }
  return std::atoi(text.c_str());
}

ReadmePage FindReadmePage(const std::vector<std::string>& lines, int page_id) {
  ReadmePage page;
  // Without a matching page line the buttons are read from the second line on; an empty list
  // yields no buttons.
  page.first_line = lines.empty() ? 0 : 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsPageLine(lines[i]) && ParsePageId(lines[i].substr(lines[i].find(',') + 1)) == page_id) {
      page.first_line = i + 1;
      break;
    }
  }
  for (std::size_t i = page.first_line; i < lines.size() && !IsPageLine(lines[i]); ++i) {
    const std::string& line = lines[i];
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const int button = ButtonIndex(line.substr(0, comma));
    if (button < 0) continue;
    const std::size_t label_comma = line.find(',', comma + 1);
    // In "button1,2,Next" the commas are at 7 and 9, so the target is "2" and the label "Next".
    // Without a second comma the length becomes huge and substr stops at the end of the line.
    page.targets[button] = ParseButtonTarget(line.substr(comma + 1, label_comma - comma - 1));
    // Further commas belong to the label. If a button appears twice, the later target wins, but an
    // earlier label stays unless the later line has its own.
    if (label_comma != std::string::npos) page.labels[button] = line.substr(label_comma + 1);
  }
  return page;
}

std::vector<std::string> ReadPageLines(const SetupIni& ini) {
  int count = ini.GetInt("Readme", "No", 0);
  if (count > kMaxPageLines) count = kMaxPageLines;
  std::vector<std::string> lines;
  // A count of 3 reads the keys 0, 1 and 2; a negative count reads nothing.
  for (int i = 0; i < count; ++i) lines.push_back(ini.GetString("Readme", std::to_string(i)));
  return lines;
}

std::string ReadmeTextForDisplay(const std::string& bytes) {
  // Plain ASCII passes the UTF-8 test; bytes that fail it are read as code page 932.
  const std::string text = IsUtf8(bytes) ? bytes : platform::Cp932CodePage().ToUtf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += '\n';
      // Both CR LF and a lone CR become one line feed: "a\r\nb\rc" gives three lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> LoadReadmeText(const PathSources& sources, const SetupIni& ini,
                                          const std::string& package_folder) {
  const std::optional<std::string> file = ini.Get("Readme", "File");
  if (!file) return std::nullopt;
  const std::optional<std::string> named = ini.Get("Root", "Named");
  std::string path =
      named ? ExpandPathPrefix(sources, *file, ToSlashes(*named), false) : ToSlashes(*file);
  if (!path.empty() && path[0] != '/') path = JoinPath(package_folder, path);
  std::optional<std::string> bytes = ReadLimited(path);
  // Second try: the bare file name directly in the package folder. It is cut from the raw entry,
  // which may still contain backslashes, so FileNamePart accepts both separators.
  if (!bytes) bytes = ReadLimited(JoinPath(package_folder, FileNamePart(*file)));
  if (!bytes) return std::nullopt;
  return ReadmeTextForDisplay(*bytes);
}

}  // namespace setup
