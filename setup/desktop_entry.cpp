/*
 * Turns a Shortcut into the text of a desktop entry, writes it, and reads such a file back into
 * keys and an argument vector. On the way out ShortcutCommand builds the arguments,
 * QuoteExecArgument quotes them one by one, and EscapeStringValue goes over the joined Exec value
 * last. Reading undoes these layers in reverse: ReadDesktopEntry removes the string escapes, then
 * ParseExec takes the Exec value apart. A change to one layer therefore needs the matching change
 * in its counterpart. No state is kept between calls, but whether a target can be run is asked of
 * the file system each time.
 */
#include "setup/desktop_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "platform/files.h"

namespace setup {

namespace {

// Characters that force an Exec argument into double quotes.
constexpr const char* kReservedExecChars = " \t\n\"'\\><~|&;$*?#()`";

// Consumes a backslash together with the byte after it, so an escaped backslash followed by n
// gives a backslash and the letter n, not a line break. A backslash at the very end and unknown
// pairs such as \; stay as written.
std::string UnescapeStringValue(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

bool IsRunnableProgram(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return true;  // not there (yet): take it as a program
  // Folders usually carry execute bits too, so access() alone would take them for programs.
  if (S_ISDIR(st.st_mode)) return false;
  return access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Backslashes that QuoteExecArgument added are doubled here: the quoted argument "a\$b" is stored
// as "a\\$b".
std::string EscapeStringValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

int ShowCommandFromShowValue(int show_value) {
  switch (show_value) {
    case 1:
      return kShowMaximized;
    case 2:
      return kShowMinNoActive;
    default:
      return kShowNormal;
  }
}

// "A" has code 65 (0x41) and gives 0x0641; "\1601" is 0x0641 already and stays so. A backslash
// without digits gives 0x0600; only an empty value means no hot key.
std::optional<std::uint16_t> HotKeyFromShort(const std::string& short_value) {
  if (short_value.empty()) return std::nullopt;
  unsigned long word = 0;
  if (short_value[0] == '\\') {
    for (std::size_t i = 1; i < short_value.size(); ++i) {
      char c = short_value[i];
      if (c < '0' || c > '9') break;
      // Masking at each digit keeps the word within 16 bits however long the number is: 65537
      // becomes 1.
      word = (word * 10 + static_cast<unsigned long>(c - '0')) & 0xFFFF;
    }
  } else {
    word = static_cast<unsigned char>(short_value[0]);
  }
  return static_cast<std::uint16_t>(word | 0x0600);
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) args.push_back(current);
      current.clear();
      in_arg = false;
      ++i;
      continue;
    }
    // Set before quotes are looked at, so that "" yields an empty argument rather than none.
    in_arg = true;
    if (c == '\\') {
      std::size_t count = 0;
      while (i < text.size() && text[i] == '\\') {
        ++count;
        ++i;
      }
      // Backslashes are special only in front of a quote: each pair gives one, and an odd one
      // makes the quote literal. Two give one backslash and leave the quote to open or close a
      // group; three give one backslash and a literal quote.
      if (i < text.size() && text[i] == '"') {
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(count, '\\');
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  if (in_arg) args.push_back(current);
  return args;
}

std::string QuoteExecArgument(const std::string& argument) {
  std::string escaped_percent;
  for (char c : argument) {
    if (c == '%') escaped_percent += '%';  // a literal percent sign is doubled
    escaped_percent += c;
  }
  // An empty argument must be quoted, or it would vanish between the blanks of the Exec line.
  // Percent signs alone force no quotes: 100% becomes 100%%.
  if (!argument.empty() && argument.find_first_of(kReservedExecChars) == std::string::npos) {
    return escaped_percent;
  }
  std::string out = "\"";
  for (char c : escaped_percent) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::vector<std::string> ShortcutCommand(const Shortcut& shortcut) {
  std::vector<std::string> command;
  if (shortcut.show_command != kShowNormal) {
    command.push_back("env");
    command.push_back("WINDOW_SHOW_COMMAND=" + std::to_string(shortcut.show_command));
  }
  if (IsRunnableProgram(shortcut.target)) {
    command.push_back(shortcut.target);
    // Split here because the quoting works on single arguments. A target that is opened through
    // xdg-open gets none of these arguments.
    for (auto& arg : SplitCommandLine(shortcut.arguments)) command.push_back(arg);
  } else {
    // A document or folder opens with the desktop's default application.
    command.push_back("xdg-open");
    command.push_back(shortcut.target);
  }
  return command;
}

std::string RenderDesktopEntry(const Shortcut& shortcut) {
  std::string exec;
  for (const auto& arg : ShortcutCommand(shortcut)) {
    if (!exec.empty()) exec += ' ';
    exec += QuoteExecArgument(arg);
  }
  // Appended after the quoting, since QuoteExecArgument would double the percent sign and turn the
  // field code into literal text.
  if (shortcut.pass_files && IsRunnableProgram(shortcut.target)) exec += " %F";
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << EscapeStringValue(shortcut.name) << "\n"
      << "Exec=" << EscapeStringValue(exec) << "\n";
  if (!shortcut.comment.empty()) out << "Comment=" << EscapeStringValue(shortcut.comment) << "\n";
  if (!shortcut.categories.empty()) {
    out << "Categories=" << EscapeStringValue(shortcut.categories) << "\n";
  }
  if (!shortcut.working_folder.empty()) {
    out << "Path=" << EscapeStringValue(shortcut.working_folder) << "\n";
  }
  if (!shortcut.icon.empty()) {
    out << "Icon=" << EscapeStringValue(shortcut.icon) << "\n"
        << "X-Setup-IconIndex=" << shortcut.icon_index << "\n";
  }
  out << "X-Setup-ShowCommand=" << shortcut.show_command << "\n";
  if (shortcut.hot_key) out << "X-Setup-HotKey=" << *shortcut.hot_key << "\n";
  return out.str();
}

platform::Status WriteDesktopEntry(const std::string& path, const Shortcut& shortcut,
                                   bool executable) {
  platform::Status status = platform::WriteFileAtomic(path, RenderDesktopEntry(shortcut));
  if (!status) return status;
  const mode_t mode = executable ? 0755 : 0644;
  // chmod ignores the umask, so the mode is exactly the one chosen. When it fails, the entry has
  // already been written and stays in place.
  if (chmod(path.c_str(), mode) != 0) {
    return platform::Status::FromErrno(errno,
                                       "cannot set the mode of " + path + ": " + strerror(errno));
  }
  return platform::Status::Ok();
}

// A file that cannot be read gives nullopt, one without the group an empty map. When a key is
// repeated, its last value wins.
std::optional<std::map<std::string, std::string>> ReadDesktopEntry(const std::string& path) {
  auto text = platform::ReadWholeFile(path);
  if (!text) return std::nullopt;
  std::map<std::string, std::string> keys;
  std::istringstream in(*text);
  std::string line;
  bool in_group = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_group) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // Unescaped only after the leading blanks are cut, so a value starting with \s keeps that
    // space.
    keys[key] = UnescapeStringValue(value);
  }
  return keys;
}

std::vector<std::string> ParseExec(const std::string& exec) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;
  std::size_t i = 0;
  while (i < exec.size()) {
    char c = exec[i];
    if (c == ' ') {
      if (in_arg) args.push_back(current);
      current.clear();
      in_arg = false;
      ++i;
      continue;
    }
    in_arg = true;
    if (c == '"') {
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        // A backslash inside quotes makes the next byte literal, so an escaped quote does not end
        // the loop.
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        current += exec[i];
      }
      ++i;  // the closing quote
      continue;
    }
    current += c;
    ++i;
  }
  if (in_arg) args.push_back(current);
  // "%%" is a percent sign; other field codes have nothing to stand for here.
  std::vector<std::string> result;
  for (const auto& arg : args) {
    std::string out;
    // An argument that is nothing but a field code, such as %F, disappears entirely instead of
    // leaving an empty argument; "%%" is kept for the loop below.
    bool only_code = arg.size() == 2 && arg[0] == '%' && arg[1] != '%';
    if (only_code) continue;
    for (std::size_t k = 0; k < arg.size(); ++k) {
      // Inside a longer argument a code is cut out: --file=%f becomes --file= and 50%% becomes
      // 50%. A single percent sign at the end is copied.
      if (arg[k] == '%' && k + 1 < arg.size()) {
        if (arg[k + 1] == '%') out += '%';
        ++k;
        continue;
      }
      out += arg[k];
    }
    result.push_back(out);
  }
  return result;
}

}  // namespace setup
