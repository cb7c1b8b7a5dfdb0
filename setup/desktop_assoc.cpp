/*
 * Registers file extensions with a freedesktop.org desktop during installation and takes the
 * registrations back at uninstall. For each association, AddDesktopAssociations finds or defines a
 * MIME type, writes a .desktop entry that runs the command, and edits mimeapps.list as text so
 * that other lines keep their bytes. Each step is logged in the Setup.ini under keys numbered by
 * association, and RemoveDesktopAssociations undoes only what that log records, newest first. The
 * list helpers work in pairs: what MimeAppsAdd inserts, MimeAppsRemove can cut out again. The MIME
 * and desktop databases are refreshed once after the loops, not per association.
 */
#include "setup/desktop_assoc.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/xdg.h"
#include "setup/desktop_entry.h"

extern char** environ;

namespace setup {

// Per-association keys carry a zero-based number (Entry0, Id0, Mime0), while Count,
// MimeAppsCreated and MimeFolderCreated exist once for the whole section.
const char kDesktopLogSection[] = "DesktopAssociations";

namespace {

// Added Associations makes a handler available for a type; Default Applications decides which one
// opens it, with the first usable id winning.
constexpr char kAddedGroup[] = "Added Associations";
constexpr char kDefaultGroup[] = "Default Applications";

// The desktop file id the desktop opens files of `mime` with now; empty when none or
// unknown. "gio mime" runs in a process of its own: GIO keeps what it read of the
// desktop's folders for the life of a process, so an answer from ours could be stale.
std::string DefaultHandler(platform::Env& env, const std::string& mime) {
  // LC_ALL=C keeps the reply in English, which the prefix test below depends on. A failed run
  // gives an empty text and so no handler.
  const std::string text = env.RunCapture({"gio", "mime", mime}, {"LC_ALL=C"}).value_or("");
  // "Default application for “text/plain”: vim.desktop"
  const std::string first = text.substr(0, text.find('\n'));
  // The last ": " is taken, so the id is whatever follows it on the first line.
  const std::size_t colon = first.rfind(": ");
  if (first.rfind("Default application for", 0) != 0 || colon == std::string::npos) {
    return std::string();
  }
  const std::string id = first.substr(colon + 2);
  // The suffix ".desktop" has 8 characters, so the size test rejects a bare suffix with no name
  // before it.
  return id.size() > 8 && platform::EndsWith(id, ".desktop") ? id : std::string();
}

using platform::EndsWith;
using platform::Lower;

// Splits so that Join gives back exactly the same text. No element is ever empty, which is why
// callers may use back() on a line; only the last line can lack its "\n".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start + 1));  // keeps its "\n"
    start = nl + 1;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
}

// Lines here keep their "\n", so line ends count as blanks.
std::string Trim(const std::string& text) {
  return platform::Trim(text, platform::kSpaces);
}

// Blanks around the brackets are ignored. `name` may be null when only the yes or no matters, and
// it is left untouched when the line is no header.
bool IsGroupHeader(const std::string& line, std::string* name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name) *name = t.substr(1, t.size() - 2);
  return true;
}

// A key line of a mimeapps.list: where its value starts and ends in the line.
struct KeyLine {
  std::string key;
  // Both offsets count in the untrimmed line, so a caller can replace just the value and keep the
  // key's spacing and the line end.
  std::size_t value_begin = 0;
  std::size_t value_end = 0;
};

// Returns nullopt for blank lines, comments, group headers and lines without "=". For "text/plain
// = vim.desktop;\n" the key is "text/plain", value_begin is 13 and value_end is 25, just before
// the "\n".
std::optional<KeyLine> ParseKeyLine(const std::string& line) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == '#' || t[0] == '[') return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  KeyLine k;
  k.key = Trim(line.substr(0, eq));
  k.value_begin = eq + 1;
  while (k.value_begin < line.size() && line[k.value_begin] == ' ') ++k.value_begin;
  k.value_end = line.size();
  // Stopping at value_begin makes a key without a value yield an empty range instead of one that
  // runs backwards.
  while (k.value_end > k.value_begin &&
         (line[k.value_end - 1] == '\n' || line[k.value_end - 1] == '\r' ||
          line[k.value_end - 1] == ' ')) {
    --k.value_end;
  }
  return k;
}

// Lines [first, end) of the group `group` (its header excluded); nullopt when absent.
struct GroupRange {
  // Kept beside the range so that MimeAppsRemove can delete the header line itself. A group
  // without lines has first equal to end.
  std::size_t header;
  std::size_t first;
  std::size_t end;
};

// Takes the first group of that name; a later one with the same name is not looked at. The range
// runs to the next header of any name, or to the end of the file.
std::optional<GroupRange> FindGroup(const std::vector<std::string>& lines,
                                    const std::string& group) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!IsGroupHeader(lines[i], &name) || name != group) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !IsGroupHeader(lines[end], nullptr)) ++end;
    return GroupRange{i, i + 1, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, const GroupRange& g,
                                   const std::string& key) {
  for (std::size_t i = g.first; i < g.end; ++i) {
    auto k = ParseKeyLine(lines[i]);
    if (k && k->key == key) return i;
  }
  return std::nullopt;
}

// Removes `id` with one of its separators from a ";" list, so that adding and removing
// it gives back the list byte for byte.
std::string RemoveFromList(const std::string& list, const std::string& id, bool* removed) {
  // `removed` is only ever set to true, so the caller must pass it in as false. Whole elements are
  // compared: "vim.desktop" does not match inside "gvim.desktop". Only the first match is taken
  // out.
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t semi = list.find(';', start);
    const std::size_t end = semi == std::string::npos ? list.size() : semi;
    if (list.compare(start, end - start, id) == 0 && end - start == id.size()) {
      *removed = true;
      // The separator after the element goes with it: "a;b;" without "b" becomes "a;", and "b;a"
      // becomes "a". In the case below, "a;b" without "b" becomes "a".
      if (semi != std::string::npos) return list.substr(0, start) + list.substr(semi + 1);
      // The last element without a trailing ";": its leading separator goes with it.
      return start == 0 ? std::string() : list.substr(0, start - 1);
    }
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return list;
}

bool ListHas(const std::string& list, const std::string& id) {
  bool removed = false;
  RemoveFromList(list, id, &removed);
  return removed;
}

// Only these characters of a name survive in a file name we make from it.
bool IsIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// Turns free text into a file name part by writing every other byte as "_" and two hex digits: "My
// App" becomes "My_20App" and "/" becomes "_2F", so the result can never name a subfolder.
std::string IdPart(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (IsIdChar(c)) {
      out += c;
    } else {
      // Without the unsigned cast, bytes above 127 could be negative and index outside kHex.
      const auto b = static_cast<unsigned char>(c);
      out += '_';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Works character by character on the input, so the "&" of an entity just written is not escaped
// again. Attribute values built from it must stand in double quotes, since "'" passes unchanged.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Gives the part before the last "/" without a trailing slash, the form the removal step compares
// with its own folders; empty when there is no slash.
std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A folder that is missing or cannot be read counts as not empty, so an error never leads to the
// deletion in RemoveDesktopAssociations.
bool FolderIsEmpty(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_empty(folder, ec) && !ec;
}

// A file that does not exist is handled like an empty one, so the parsers need no separate case
// for it.
std::string ReadOrEmpty(const std::string& path) {
  auto text = platform::ReadWholeFile(path);
  return text ? *text : std::string();
}

void UpdateMimeDatabase(platform::Env& env, const DesktopPlaces& places) {
  if (platform::DirectoryExists(places.MimeFolder())) {
    env.Run({"update-mime-database", places.MimeFolder()});
  }
}

}  // namespace

DesktopPlaces DesktopPlaces::FromFolders(const SystemFolders& folders) {
  DesktopPlaces places;
  // Folders set by the caller take precedence over the XDG ones.
  places.data_home = folders.windows_dir.empty() ? platform::XdgDataHome() : folders.windows_dir;
  places.config_home = folders.config_dir.empty() ? platform::XdgConfigHome() : folders.config_dir;
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An empty variable counts as unset, as the XDG base directory rules require; relative entries
  // are dropped below for the same reason. The order is kept because it ranks the folders by
  // importance.
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::stringstream in(list);
  std::string dir;
  while (std::getline(in, dir, ':')) {
    if (!dir.empty() && dir[0] == '/') places.data_dirs.push_back(dir);
  }
  return places;
}

// Finds the type by matching a made-up name, such as "file.txt", against lines like
// "50:text/plain:*.txt". The texts must come most important first. The highest weight wins across
// all of them, and on a tie the earlier line stays. Empty when nothing matches.
std::string MimeTypeFromGlobs(const std::vector<std::string>& globs2_texts,
                              const std::string& ext) {
  const std::string name = "file" + ext;
  const std::string lower_name = Lower(name);
  std::set<std::string> hidden;  // types a more important file took over with __NOGLOBS__
  std::string best;
  // Below any normal weight, so that a match of weight 0 still counts.
  int best_weight = -1;
  for (const auto& text : globs2_texts) {
    // Collected apart and merged after the file has been read, because __NOGLOBS__ hides the
    // type's globs in less important files but not those in its own file.
    std::set<std::string> hidden_here;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::stringstream parts(line);
      std::string field;
      while (std::getline(parts, field, ':')) fields.push_back(field);
      if (fields.size() < 3) continue;
      const int weight = std::atoi(fields[0].c_str());
      const std::string& type = fields[1];
      const std::string& glob = fields[2];
      if (glob == "__NOGLOBS__") {
        hidden_here.insert(type);
        continue;
      }
      if (hidden.count(type)) continue;
      // With the "cs" flag, "*.C" matches "file.C" but not "file.c"; otherwise both sides are
      // lowered, so ".TXT" finds "*.txt".
      const bool case_sensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
      const bool match = case_sensitive
                             ? fnmatch(glob.c_str(), name.c_str(), FNM_PERIOD) == 0
                             : fnmatch(Lower(glob).c_str(), lower_name.c_str(), FNM_PERIOD) == 0;
      if (match && weight > best_weight) {
        best = type;
        best_weight = weight;
      }
    }
    hidden.insert(hidden_here.begin(), hidden_here.end());
  }
  return best;
}

// The user's own data folder comes before the system ones, the order MimeTypeFromGlobs needs for
// __NOGLOBS__ and for ties.
std::string FindMimeType(const DesktopPlaces& places, const std::string& ext) {
  std::vector<std::string> texts;
  texts.push_back(ReadOrEmpty(places.data_home + "/mime/globs2"));
  for (const auto& dir : places.data_dirs) texts.push_back(ReadOrEmpty(dir + "/mime/globs2"));
  return MimeTypeFromGlobs(texts, ext);
}

// Lowers the name and puts "-" for each byte outside a-z, 0-9, "+", "-" and ".": "My.Doc File"
// becomes "application/x-my.doc-file".
std::string NewMimeTypeName(const std::string& kind) {
  std::string sub;
  for (char c : Lower(kind)) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    sub += ok ? c : '-';
  }
  return "application/x-" + sub;
}

std::string MimePackageXml(const std::string& mime, const std::string& ext,
                           const std::string& comment) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      << "  <mime-type type=\"" << XmlEscape(mime) << "\">\n"
      << "    <comment>" << XmlEscape(comment) << "</comment>\n"
      << "    <glob pattern=\"*" << XmlEscape(ext) << "\"/>\n"
      << "  </mime-type>\n"
      << "</mime-info>\n";
  return out.str();
}

// The same kind and verb always give the same id, which is how AddDesktopAssociations recognizes
// its own entry as the current default. "My Doc" with "open" gives "My_20Doc-open.desktop".
std::string AssociationDesktopId(const std::string& kind, const std::string& verb) {
  return IdPart(kind) + "-" + IdPart(verb) + ".desktop";
}

// Translates a Windows-style command line into an Exec value. An argument that is exactly %1, %L
// or %l becomes %f, later ones are dropped, and %f is appended when there was none, so the opened
// file always reaches the program.
std::string AssociationExec(const std::string& command) {
  std::string exec;
  bool has_file = false;
  for (const auto& arg : SplitCommandLine(command)) {
    const bool file = arg == "%1" || arg == "%L" || arg == "%l";
    // Skipped before the separator is added, so a dropped argument leaves no double blank.
    if (file && has_file) continue;  // one file code per command line
    if (!exec.empty()) exec += ' ';
    // %f must stay unquoted, because field codes inside quoted arguments are not expanded
    // reliably.
    exec += file ? "%f" : QuoteExecArgument(arg);
    has_file = has_file || file;
  }
  if (!has_file) exec += exec.empty() ? "%f" : " %f";
  return exec;
}

std::string RenderAssociationEntry(const DesktopAssociation& a, const std::string& name,
                                   const std::string& mime) {
  // Exec is encoded twice: AssociationExec quotes the arguments, then EscapeStringValue escapes
  // the finished line as a string value. The ";" after the MIME type is written outside the
  // escaping so that it remains a list separator.
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << EscapeStringValue(name) << "\n"
      << "Exec=" << EscapeStringValue(AssociationExec(a.command)) << "\n"
      << "MimeType=" << EscapeStringValue(mime)
      << ";\n"
      // A handler for files, not a program of its own in the menus.
      << "NoDisplay=true\n";
  if (!a.icon.empty()) out << "Icon=" << EscapeStringValue(a.icon) << "\n";
  out << "X-Setup-Extension=" << EscapeStringValue(a.ext) << "\n";
  return out.str();
}

// nullopt means the group or the key is missing, while a key with nothing after "=" gives an empty
// string. AddDesktopAssociations relies on this to tell whether a default entry is present.
std::optional<std::string> MimeAppsValue(const std::string& text, const std::string& group,
                                         const std::string& mime) {
  const auto lines = SplitLines(text);
  auto g = FindGroup(lines, group);
  if (!g) return std::nullopt;
  auto i = FindKey(lines, *g, mime);
  if (!i) return std::nullopt;
  // Always has a value, since FindKey only returns lines that ParseKeyLine accepts.
  auto k = ParseKeyLine(lines[*i]);
  return lines[*i].substr(k->value_begin, k->value_end - k->value_begin);
}

// Returns the text with `id` in the list of `mime`, creating the key or the group when needed. An
// id that is already listed leaves the text unchanged. `group_added` may be null; it is true only
// when the header was written here.
std::string MimeAppsAdd(const std::string& text, const std::string& group, const std::string& mime,
                        const std::string& id, bool first, bool* group_added) {
  if (group_added) *group_added = false;
  auto lines = SplitLines(text);
  const std::string new_line = mime + "=" + id + ";\n";
  auto g = FindGroup(lines, group);
  if (!g) {
    // Without this, the new header would be glued to a last line that has no line end.
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    lines.push_back("[" + group + "]\n");
    lines.push_back(new_line);
    if (group_added) *group_added = true;
    return Join(lines);
  }
  auto i = FindKey(lines, *g, mime);
  if (!i) {
    // After the group's last key, so blank lines and comments that close it stay below.
    std::size_t at = g->first;
    for (std::size_t j = g->first; j < g->end; ++j) {
      if (ParseKeyLine(lines[j])) at = j + 1;
    }
    // Needed when the insertion point follows an unterminated last line of the file. The group's
    // header always precedes it, so `at` is at least 1.
    if (at > 0 && lines[at - 1].back() != '\n') lines[at - 1] += '\n';
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), new_line);
    return Join(lines);
  }
  std::string& line = lines[*i];
  auto k = ParseKeyLine(line);
  const std::string list = line.substr(k->value_begin, k->value_end - k->value_begin);
  if (ListHas(list, id)) return text;
  std::string updated;
  // The list keeps its ending style so that RemoveFromList can restore it: adding b at the end
  // turns "a;" into "a;b;" and "a" into "a;b", while `first` turns "a" into "b;a".
  if (first) {
    updated = id + ";" + list;
  } else if (list.empty() || list.back() == ';') {
    updated = list + id + ";";
  } else {
    updated = list + ";" + id;
  }
  line = line.substr(0, k->value_begin) + updated + line.substr(k->value_end);
  return Join(lines);
}

// The reverse of MimeAppsAdd. When the group, key or id is not found, the text comes back
// unchanged and the group stays, even with `drop_empty_group`.
std::string MimeAppsRemove(const std::string& text, const std::string& group,
                           const std::string& mime, const std::string& id, bool drop_empty_group) {
  auto lines = SplitLines(text);
  auto g = FindGroup(lines, group);
  if (!g) return text;
  auto i = FindKey(lines, *g, mime);
  if (!i) return text;
  std::string& line = lines[*i];
  auto k = ParseKeyLine(line);
  bool removed = false;
  const std::string list =
      RemoveFromList(line.substr(k->value_begin, k->value_end - k->value_begin), id, &removed);
  if (!removed) return text;
  if (list.empty()) {
    // Erasing makes the reference `line` invalid, so it must not be used after this.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*i));
    // The group is now one line shorter; with the old end, the scan below would reach the next
    // header or run past the last line.
    --g->end;
  } else {
    line = line.substr(0, k->value_begin) + list + line.substr(k->value_end);
  }
  if (drop_empty_group) {
    bool has_key = false;
    for (std::size_t j = g->first; j < g->end; ++j) has_key = has_key || ParseKeyLine(lines[j]);
    // The header's index still holds because the erased key stood below it. Comments and blank
    // lines of the group remain.
    if (!has_key) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(g->header));
  }
  return Join(lines);
}

void AddDesktopAssociations(const DesktopPlaces& places, platform::Env& env, const SetupIni& ini,
                            const std::vector<DesktopAssociation>& associations) {
  const std::string apps = places.ApplicationsFolder();
  const std::string list_path = places.MimeAppsList();
  // Numbering continues after associations logged earlier, so their entries are not overwritten in
  // the log.
  int count = ini.GetInt(kDesktopLogSection, "Count", 0);
  bool mime_changed = false;
  bool entries_changed = false;
  for (const auto& a : associations) {
    // The extension needs its dot and at least one more character.
    if (a.ext.size() < 2 || a.ext[0] != '.' || a.command.empty()) continue;
    std::string mime = FindMimeType(places, a.ext);
    const bool known = !mime.empty();
    // For a type the desktop already knows, verb2 is used unless the association is forced; an
    // empty verb means there is nothing to register in that case.
    const std::string verb = known && !a.force ? a.verb2 : a.verb;
    if (verb.empty()) continue;

    const std::string n = std::to_string(count);
    if (!known) {
      mime = NewMimeTypeName(a.kind);
      // Must be asked before MakePath below creates the folder, or it would always seem to have
      // existed.
      if (!platform::DirectoryExists(places.MimeFolder())) {
        ini.Write(kDesktopLogSection, "MimeFolderCreated", "1");
      }
      const std::string packages = places.MimeFolder() + "/packages";
      const std::string package = packages + "/setup-" + IdPart(a.kind) + ".xml";
      platform::MakePath(packages);
      if (platform::WriteFileAtomic(package, MimePackageXml(mime, a.ext, a.kind))) {
        ini.Write(kDesktopLogSection, "Package" + n, package);
        mime_changed = true;
      }
    }

    const std::string id = AssociationDesktopId(a.kind, verb);
    const std::string entry = apps + "/" + id;
    // What the desktop opens the type with now, asked before our entry exists.
    std::string kept_default;
    // Our new handler could become the one the desktop picks by itself. If no default is listed
    // yet, the present one is looked up here and written as an explicit default further down.
    if (known && !a.force &&
        !MimeAppsValue(ReadOrEmpty(list_path), kDefaultGroup, mime).has_value()) {
      kept_default = DefaultHandler(env, mime);
      // After an earlier installation the answer may be our own entry, which is not a foreign
      // default to preserve.
      if (kept_default == id) kept_default.clear();
    }
    platform::MakePath(apps);
    if (!platform::WriteFileAtomic(entry, RenderAssociationEntry(a, verb, mime))) continue;
    chmod(entry.c_str(), 0644);
    entries_changed = true;
    ini.Write(kDesktopLogSection, "Entry" + n, entry);
    ini.Write(kDesktopLogSection, "Id" + n, id);
    ini.Write(kDesktopLogSection, "Mime" + n, mime);

    // Read before the write below creates the file, so that MimeAppsCreated is logged only for a
    // list that was not there.
    const bool list_existed = platform::FileExists(list_path);
    std::string text = ReadOrEmpty(list_path);
    bool added_group = false;
    text = MimeAppsAdd(text, kAddedGroup, mime, id, false, &added_group);
    if (added_group) ini.Write(kDesktopLogSection, "AddedGroup" + n, "1");
    if (a.force) {
      bool default_group = false;
      // Placed in front, so that our handler is chosen ahead of any default already listed.
      text = MimeAppsAdd(text, kDefaultGroup, mime, id, true, &default_group);
      ini.Write(kDesktopLogSection, "Default" + n, "1");
      if (default_group) ini.Write(kDesktopLogSection, "DefaultGroup" + n, "1");
    } else if (!kept_default.empty()) {
      bool default_group = false;
      text = MimeAppsAdd(text, kDefaultGroup, mime, kept_default, true, &default_group);
      ini.Write(kDesktopLogSection, "KeptDefault" + n, kept_default);
      if (default_group) ini.Write(kDesktopLogSection, "DefaultGroup" + n, "1");
    }
    platform::MakePath(places.config_home);
    if (platform::WriteFileAtomic(list_path, text) && !list_existed) {
      ini.Write(kDesktopLogSection, "MimeAppsCreated", "1");
    }
    ++count;
    // Raised only after the association's other keys are written, since the removal loop runs over
    // the numbers below Count.
    ini.WriteInt(kDesktopLogSection, "Count", count);
  }
  if (mime_changed) UpdateMimeDatabase(env, places);
  if (entries_changed) RefreshDesktopDatabase(env, apps);
}

void RemoveDesktopAssociations(const DesktopPlaces& places, platform::Env& env,
                               const SetupIni& ini) {
  const int count = ini.GetInt(kDesktopLogSection, "Count", 0);
  if (count <= 0) return;  // nothing logged; and a Setup.ini is never made just for this
  const std::string apps = places.ApplicationsFolder();
  const std::string packages = places.MimeFolder() + "/packages";
  const std::string list_path = places.MimeAppsList();
  std::string text = ReadOrEmpty(list_path);
  // Compared at the end, so a list that needs no change is not rewritten.
  const std::string original = text;
  bool mime_changed = false;
  bool entries_changed = false;
  // Newest first, so groups we created are dropped only once nothing of ours is in them.
  for (int i = count - 1; i >= 0; --i) {
    const std::string n = std::to_string(i);
    const std::string entry = ini.GetString(kDesktopLogSection, "Entry" + n);
    const std::string id = ini.GetString(kDesktopLogSection, "Id" + n);
    const std::string mime = ini.GetString(kDesktopLogSection, "Mime" + n);
    const std::string package = ini.GetString(kDesktopLogSection, "Package" + n);
    // The log lives in a file others can edit: only our own folders are touched.
    if (!entry.empty() && FolderOfPath(entry) == apps && EndsWith(entry, ".desktop")) {
      // The databases are refreshed only if a file really went away, so an entry deleted earlier
      // by someone else causes no refresh.
      if (unlink(entry.c_str()) == 0) entries_changed = true;
    }
    if (!package.empty() && FolderOfPath(package) == packages && EndsWith(package, ".xml")) {
      if (unlink(package.c_str()) == 0) mime_changed = true;
    }
    if (!id.empty() && !mime.empty()) {
      text = MimeAppsRemove(text, kAddedGroup, mime, id,
                            ini.GetInt(kDesktopLogSection, "AddedGroup" + n, 0) != 0);
      if (ini.GetInt(kDesktopLogSection, "Default" + n, 0) != 0) {
        text = MimeAppsRemove(text, kDefaultGroup, mime, id,
                              ini.GetInt(kDesktopLogSection, "DefaultGroup" + n, 0) != 0);
      }
      const std::string kept = ini.GetString(kDesktopLogSection, "KeptDefault" + n);
      if (!kept.empty()) {
        // An association logs either Default or KeptDefault, not both, so the DefaultGroup mark is
        // unambiguous.
        text = MimeAppsRemove(text, kDefaultGroup, mime, kept,
                              ini.GetInt(kDesktopLogSection, "DefaultGroup" + n, 0) != 0);
      }
    }
    for (const char* key : {"Entry", "Id", "Mime", "Package", "AddedGroup", "Default",
                            "DefaultGroup", "KeptDefault"}) {
      ini.Write(kDesktopLogSection, key + n, "");
    }
  }
  if (text != original) {
    // The file is deleted only when the installation created it and nothing but blanks is left; a
    // comment or a foreign entry keeps it.
    if (ini.GetInt(kDesktopLogSection, "MimeAppsCreated", 0) != 0 && Trim(text).empty()) {
      unlink(list_path.c_str());
    } else {
      platform::WriteFileAtomic(list_path, text);
    }
  }
  if (mime_changed) {
    // Packages of other programs in the folder keep the database alive; it is then rebuilt without
    // our types.
    if (ini.GetInt(kDesktopLogSection, "MimeFolderCreated", 0) != 0 && FolderIsEmpty(packages)) {
      // The whole database there was generated for our types alone.
      std::error_code ec;
      std::filesystem::remove_all(places.MimeFolder(), ec);
    } else {
      UpdateMimeDatabase(env, places);
    }
  }
  if (entries_changed) RefreshDesktopDatabase(env, apps);
  // Cleared last, because the steps above still read both Created marks.
  for (const char* key : {"Count", "MimeAppsCreated", "MimeFolderCreated"}) {
    ini.Write(kDesktopLogSection, key, "");
  }
}

// Rebuilds the cache that maps MIME types to desktop entries, and does nothing when the folder
// does not exist.
void RefreshDesktopDatabase(platform::Env& env, const std::string& applications_folder) {
  if (applications_folder.empty() || !platform::DirectoryExists(applications_folder)) return;
  env.Run({"update-desktop-database", "-q", applications_folder});
}

}  // namespace setup
