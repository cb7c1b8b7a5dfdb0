#include "platform/ini.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace platform {

namespace {

// One line of the file, owning its text and its line end, so an edit changes one line
// and the file is written back with every other byte as it was.
struct IniLine {
  enum Kind : unsigned char { kOther, kSection, kKey };
  Kind kind = kOther;
  std::string text;             // the line without its line end
  std::string eol;              // "\n", "\r\n", "\r" or "" (the last line may have none)
  std::size_t value_begin = 0;  // kKey: first byte after "=" and the blanks behind it
  std::string name;             // section or key name, trimmed
  std::string value;            // kKey: trimmed, quotes stripped
};

// A run of lines from a section header up to the next one; the first block holds the
// lines before the first header and has no header.
struct IniBlock {
  std::vector<IniLine> lines;
  // Lower-case key name -> index of its first line in this block.
  std::unordered_map<std::string, std::size_t> keys;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

constexpr char kBom[] = "\xEF\xBB\xBF";

// Sets the kind, name and value of a line from its text.
void ParseLine(IniLine* line) {
  const std::string& s = line->text;
  line->kind = IniLine::kOther;
  line->name.clear();
  line->value.clear();
  line->value_begin = 0;
  std::size_t first = 0;
  while (first < s.size() && IsBlank(s[first])) ++first;
  if (first < s.size() && s[first] == '[') {
    const std::size_t close = s.find(']', first);
    const std::size_t name_end = close == std::string::npos ? s.size() : close;
    line->kind = IniLine::kSection;
    line->name = Trim(std::string_view(s).substr(first + 1, name_end - first - 1));
  } else if (first < s.size() && s[first] != ';') {
    const std::size_t equals = s.find('=', first);
    if (equals == std::string::npos) return;
    std::string key = Trim(std::string_view(s).substr(first, equals - first));
    if (key.empty()) return;
    line->kind = IniLine::kKey;
    line->name = std::move(key);
    line->value_begin = equals + 1;
    while (line->value_begin < s.size() && IsBlank(s[line->value_begin])) ++line->value_begin;
    line->value = Unquote(Trim(std::string_view(s).substr(line->value_begin)));
  }
}

// A parsed INI file, with an index from section and key names to lines.
class IniDoc {
 public:
  static IniDoc Parse(const std::string& s) {
    IniDoc doc;
    std::size_t pos = s.compare(0, 3, kBom) == 0 ? 3 : 0;  // the BOM is kept but never a name
    doc.prefix_ = s.substr(0, pos);
    doc.blocks_.emplace_back();
    while (pos < s.size()) {
      IniLine line;
      // A line ends at LF, CR LF or a lone CR, wherever it is.
      std::size_t content_end = s.find_first_of("\r\n", pos);
      std::size_t end;
      if (content_end == std::string::npos) {
        content_end = end = s.size();
      } else {
        end = content_end + 1;
        if (s[content_end] == '\r' && end < s.size() && s[end] == '\n') ++end;
      }
      line.text.assign(s, pos, content_end - pos);
      line.eol.assign(s, content_end, end - content_end);
      ParseLine(&line);
      if (line.kind == IniLine::kSection) doc.blocks_.emplace_back();
      doc.blocks_.back().lines.push_back(std::move(line));
      pos = end;
    }
    doc.Reindex();
    return doc;
  }

  std::string Text() const {
    std::string out = prefix_;
    for (const IniBlock& block : blocks_) {
      for (const IniLine& line : block.lines) {
        out += line.text;
        out += line.eol;
      }
    }
    return out;
  }

  const IniLine* Find(const std::string& section, const std::string& key) const {
    auto found = const_cast<IniDoc*>(this)->FindLine(section, key);
    return found.first ? &found.first->lines[found.second] : nullptr;
  }

  // The blocks of a section in file order (a name given twice reads as one section).
  std::vector<const IniBlock*> Section(const std::string& section) const {
    std::vector<const IniBlock*> out;
    auto it = sections_.find(Lower(section));
    if (it == sections_.end()) return out;
    for (std::size_t b : it->second) out.push_back(&blocks_[b]);
    return out;
  }

  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (std::size_t b = 1; b < blocks_.size(); ++b) {
      const std::string& name = blocks_[b].lines.front().name;
      if (seen.insert(Lower(name)).second) names.push_back(name);
    }
    return names;
  }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    auto found = FindLine(section, key);
    if (found.first) {
      // Keep "key =" and the blanks after it as written; replace only the value.
      IniLine& line = found.first->lines[found.second];
      line.text.resize(line.value_begin);
      line.text += value;
      ParseLine(&line);
      return;
    }
    const std::string eol = LineEnd();
    auto it = sections_.find(Lower(section));
    if (it != sections_.end()) {
      // Add the key behind the last entry of the section, before the blank lines and
      // comments that usually lead into the next section.
      IniBlock& block = blocks_[it->second.front()];
      std::size_t after = 0;
      for (std::size_t i = 1; i < block.lines.size(); ++i) {
        if (block.lines[i].kind == IniLine::kKey) after = i;
      }
      if (block.lines[after].eol.empty()) block.lines[after].eol = eol;  // last line had no end
      block.lines.insert(block.lines.begin() + after + 1, NewLine(key + "=" + value, eol));
      // Only lines behind the last key moved, and no key is among them.
      block.keys.emplace(Lower(key), after + 1);
      return;
    }
    if (IniLine* last = LastLine()) {
      if (last->eol == "\r") {
        // A text ending in a lone CR would take the new line end as part of its own;
        // such a file is edited as text.
        *this = Parse(Text() + eol + "[" + section + "]" + eol + key + "=" + value + eol);
        return;
      }
      if (last->eol.empty()) last->eol = eol;
    }
    blocks_.emplace_back();
    blocks_.back().lines.push_back(NewLine("[" + section + "]", eol));
    blocks_.back().lines.push_back(NewLine(key + "=" + value, eol));
    sections_[Lower(section)].push_back(blocks_.size() - 1);
    blocks_.back().keys.emplace(Lower(key), 1);
  }

  // Every copy goes, so a duplicate further down does not come back to life.
  bool DeleteKey(const std::string& section, const std::string& key) {
    auto it = sections_.find(Lower(section));
    if (it == sections_.end()) return false;
    bool changed = false;
    for (std::size_t b : it->second) {
      auto& lines = blocks_[b].lines;
      const std::size_t before = lines.size();
      lines.erase(std::remove_if(lines.begin() + 1, lines.end(),
                                 [&](const IniLine& line) {
                                   return line.kind == IniLine::kKey && EqualNoCase(line.name, key);
                                 }),
                  lines.end());
      if (lines.size() != before) {
        changed = true;
        IndexBlock(&blocks_[b]);
      }
    }
    return changed;
  }

  bool DeleteSection(const std::string& section) {
    auto it = sections_.find(Lower(section));
    if (it == sections_.end()) return false;
    for (auto b = it->second.rbegin(); b != it->second.rend(); ++b) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(*b));
    }
    Reindex();
    return true;
  }

 private:
  static IniLine NewLine(std::string text, const std::string& eol) {
    IniLine line;
    line.text = std::move(text);
    line.eol = eol;
    ParseLine(&line);
    return line;
  }

  static void IndexBlock(IniBlock* block) {
    block->keys.clear();
    for (std::size_t i = 0; i < block->lines.size(); ++i) {
      const IniLine& line = block->lines[i];
      if (line.kind == IniLine::kKey) block->keys.emplace(Lower(line.name), i);
    }
  }

  void Reindex() {
    sections_.clear();
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      IndexBlock(&blocks_[b]);
      if (b > 0) sections_[Lower(blocks_[b].lines.front().name)].push_back(b);
    }
  }

  std::pair<IniBlock*, std::size_t> FindLine(const std::string& section, const std::string& key) {
    auto it = sections_.find(Lower(section));
    if (it == sections_.end()) return {nullptr, 0};
    const std::string lower_key = Lower(key);
    for (std::size_t b : it->second) {
      auto k = blocks_[b].keys.find(lower_key);
      if (k != blocks_[b].keys.end()) return {&blocks_[b], k->second};
    }
    return {nullptr, 0};
  }

  IniLine* LastLine() {
    for (auto b = blocks_.rbegin(); b != blocks_.rend(); ++b) {
      if (!b->lines.empty()) return &b->lines.back();
    }
    return nullptr;
  }

  // The line end the file already uses (that of its first LF); a new file gets the system's.
  std::string LineEnd() const {
    for (const IniBlock& block : blocks_) {
      for (const IniLine& line : block.lines) {
        if (line.eol.find('\n') != std::string::npos) return line.eol;
      }
    }
    return "\n";
  }

  std::string prefix_;  // the BOM, when the file starts with one
  std::vector<IniBlock> blocks_;
  // Lower-case section name -> its blocks, in file order.
  std::unordered_map<std::string, std::vector<std::size_t>> sections_;
};

// What tells a file apart from its earlier self without reading it.
struct FileSignature {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime = {0, 0};
  struct timespec ctime = {0, 0};

  static FileSignature Of(const struct stat& st) {
    return FileSignature{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileSignature& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct timespec Now() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// A file changed this long before its text was read may have changed again within the
// same tick of the file system's clock without its signature showing it; such a file is
// compared by its text until its change time is older.
constexpr time_t kRacySeconds = 2;

// The parsed text of one file, kept while its signature stays the same.
struct CachedFile {
  IniDoc doc;
  std::string text;  // the file's text as read or last written
  FileSignature signature;
  struct timespec read_at = {0, 0};  // when `text` was known to be the file's
  int batches = 0;                   // open IniBatch scopes: the file on disk waits for us
  bool dirty = false;                // changes not written yet (inside a batch)
  bool missing = false;              // no such file (reads give defaults)

  bool Racy() const { return signature.ctime.tv_sec + kRacySeconds > read_at.tv_sec; }
};

// One model per file path for the whole process: reads of an unchanged file are
// lookups, and inside a batch writes only change the model. Guarded by Mutex().
std::mutex& Mutex() {
  static std::mutex mutex;
  return mutex;
}

constexpr std::size_t kCachedFiles = 16;

std::list<std::pair<std::string, std::unique_ptr<CachedFile>>>& Cache() {
  static auto* cache = new std::list<std::pair<std::string, std::unique_ptr<CachedFile>>>();
  return *cache;
}

CachedFile* Lookup(const std::string& path) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first != path) continue;
    if (it != cache.begin()) cache.splice(cache.begin(), cache, it);  // most recent first
    return cache.front().second.get();
  }
  return nullptr;
}

CachedFile* Insert(const std::string& path) {
  auto& cache = Cache();
  cache.emplace_front(path, std::make_unique<CachedFile>());
  // Files with pending writes stay; of the others the least recently used go.
  for (auto it = cache.end(); cache.size() > kCachedFiles && it != std::next(cache.begin());) {
    --it;
    if (it->second->batches == 0 && !it->second->dirty) it = cache.erase(it);
  }
  return cache.front().second.get();
}

void Forget(const std::string& path) {
  Cache().remove_if([&](const auto& entry) { return entry.first == path; });
}

// The model of the file as it is now (or as the open batch has it). A missing or
// unreadable file reads as empty: reads then give their defaults. Null only when a
// file that exists cannot be read and `for_write` asks for an error.
CachedFile* Load(const std::string& path, Status* error = nullptr) {
  CachedFile* cached = Lookup(path);
  if (cached && cached->batches > 0) return cached;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (!cached) cached = Insert(path);
    if (!cached->missing || !cached->text.empty()) {
      *cached = CachedFile();
      cached->missing = true;
    }
    return cached;
  }
  const FileSignature signature = FileSignature::Of(st);
  if (cached && !cached->missing && cached->signature == signature && !cached->Racy()) {
    return cached;
  }
  const struct timespec read_at = Now();
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) {
    if (error) *error = Status::Error(StatusCode::kIoError, "Cannot read " + path);
    Forget(path);
    cached = Insert(path);
    cached->missing = true;
    return error ? nullptr : cached;
  }
  if (!cached) cached = Insert(path);
  if (cached->missing || cached->text != *text) {
    cached->doc = IniDoc::Parse(*text);
    cached->text = std::move(*text);
  }
  cached->missing = false;
  cached->signature = signature;
  cached->read_at = read_at;
  return cached;
}

// Writes the model out in one atomic replace and remembers the file as written.
Status Store(const std::string& path, CachedFile* cached) {
  // A file that appeared, or could not be read, since the model was made is not
  // replaced by what the model holds.
  if (cached->missing && FileExists(path)) {
    return Status::Error(StatusCode::kIoError, "Cannot read " + path);
  }
  std::string text = cached->doc.Text();
  const struct timespec written_at = Now();
  Status status = WriteFileAtomic(path, text);
  if (!status) return status;
  cached->text = std::move(text);
  cached->dirty = false;
  cached->missing = false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    cached->signature = FileSignature::Of(st);
    cached->read_at = written_at;
  } else {
    cached->signature = FileSignature();  // the next read looks again
  }
  return Status::Ok();
}

// Applies `edit` (which returns whether it changed anything) to the file's model and
// writes the file, or only marks it changed while a batch is open. A file that exists
// but cannot be read or written is an error; it is never replaced blindly.
template <typename Edit>
Status Change(const std::string& path, Edit edit) {
  std::lock_guard<std::mutex> lock(Mutex());
  Status error;
  CachedFile* cached = Load(path, &error);
  if (!cached) return error;
  if (cached->batches > 0) {
    if (edit(cached->doc)) cached->dirty = true;
    return Status::Ok();
  }
  if (!cached->missing && access(path.c_str(), W_OK) != 0) {
    return Status::FromErrno(errno, "Cannot write " + path);
  }
  if (!edit(cached->doc)) return Status::Ok();
  Status stored = Store(path, cached);
  if (!stored) Forget(path);  // the file is as it was; so must the next read be
  return stored;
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

// The value of a key (empty when missing), read under the lock.
std::string Value(const std::string& path, const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> lock(Mutex());
  const IniLine* line = Load(path)->doc.Find(section, key);
  return line ? line->value : std::string();
}

}  // namespace

std::string IniReadString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& default_value,
                          std::size_t limit) {
  const std::string value = Value(path, section, key);
  return CutUtf8(value.empty() ? default_value : value, limit);
}

int IniReadInt(const std::string& path, const std::string& section, const std::string& key,
               int default_value) {
  const std::string value = Value(path, section, key);
  if (value.empty()) return default_value;
  long long number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > INT_MAX) return INT_MAX;  // saturate rather than wrap to a negative count
  }
  return static_cast<int>(number);
}

bool IniHasKey(const std::string& path, const std::string& section, const std::string& key) {
  return !Value(path, section, key).empty();
}

std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path,
                                                                const std::string& section) {
  std::lock_guard<std::mutex> lock(Mutex());
  std::vector<std::pair<std::string, std::string>> pairs;
  std::unordered_set<std::string> seen;  // the first of duplicate keys is the one reads see
  for (const IniBlock* block : Load(path)->doc.Section(section)) {
    for (const IniLine& line : block->lines) {
      if (line.kind != IniLine::kKey) continue;
      if (seen.insert(Lower(line.name)).second) pairs.emplace_back(line.name, line.value);
    }
  }
  return pairs;
}

std::vector<std::string> IniReadNumbered(const std::string& path, const std::string& section,
                                         const std::string& prefix, int first, std::size_t limit) {
  std::lock_guard<std::mutex> lock(Mutex());
  const IniDoc& doc = Load(path)->doc;
  std::vector<std::string> values;
  for (int n = first; n < INT_MAX; ++n) {
    const IniLine* line = doc.Find(section, prefix + std::to_string(n));
    if (!line || line->value.empty()) break;
    values.push_back(CutUtf8(line->value, limit));
  }
  return values;
}

std::vector<std::string> IniSectionNames(const std::string& path) {
  std::lock_guard<std::mutex> lock(Mutex());
  return Load(path)->doc.SectionNames();
}

Status IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  Status names = CheckNames(section, key);
  if (!names) return names;
  if (HasLineBreak(value))
    return Status::Error(StatusCode::kInvalid, "Value for " + key + " has a line break");
  return Change(path, [&](IniDoc& doc) {
    doc.Set(section, key, value);
    return true;
  });
}

Status IniWriteInt(const std::string& path, const std::string& section, const std::string& key,
                   int value) {
  return IniWriteString(path, section, key, std::to_string(value));
}

Status IniDeleteKey(const std::string& path, const std::string& section, const std::string& key) {
  return Change(path, [&](IniDoc& doc) { return doc.DeleteKey(section, key); });
}

Status IniDeleteSection(const std::string& path, const std::string& section) {
  return Change(path, [&](IniDoc& doc) { return doc.DeleteSection(section); });
}

Status IniFlush(const std::string& path) {
  std::lock_guard<std::mutex> lock(Mutex());
  CachedFile* cached = Lookup(path);
  if (!cached || !cached->dirty) return Status::Ok();
  return Store(path, cached);
}

IniBatch::IniBatch(std::string path) : path_(std::move(path)) {
  std::lock_guard<std::mutex> lock(Mutex());
  ++Load(path_)->batches;
}

IniBatch::~IniBatch() {
  std::lock_guard<std::mutex> lock(Mutex());
  CachedFile* cached = Lookup(path_);
  if (!cached) return;
  if (--cached->batches == 0 && cached->dirty && !Store(path_, cached)) {
    Forget(path_);  // what could not be written is not kept as if it had been
  }
}

Status IniBatch::Flush() {
  return IniFlush(path_);
}

}  // namespace platform
