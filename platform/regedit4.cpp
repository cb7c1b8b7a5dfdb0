#include "platform/regedit4.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace platform {

namespace {

constexpr char kHeader4[] = "REGEDIT4";
constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";
// Hex data lines are wrapped before this column, as regedit does.
constexpr std::size_t kWrapColumn = 76;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The part of `text` from `pos` on (empty past its end).
std::string_view From(const std::string& text, std::size_t pos) {
  return pos < text.size() ? std::string_view(text).substr(pos) : std::string_view();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting at text[*pos] == '"'; leaves *pos after the closing quote.
bool ReadQuoted(const std::string& text, std::size_t* pos, std::string* out) {
  out->clear();
  std::size_t i = *pos + 1;
  while (i < text.size()) {
    char c = text[i++];
    if (c == '"') {
      *pos = i;
      return true;
    }
    if (c != '\\' || i >= text.size()) {
      out->push_back(c);
      continue;
    }
    char next = text[i++];
    switch (next) {
      case '\\':
      case '"':
        out->push_back(next);
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      default:
        // Not one of our escapes: a hand-written backslash, kept as it stands.
        out->push_back('\\');
        out->push_back(next);
    }
  }
  return false;
}

bool OnlyBlanksFrom(const std::string& text, std::size_t pos) {
  for (; pos < text.size(); ++pos) {
    if (!IsBlank(text[pos])) return false;
  }
  return true;
}

// "01,02, ff" -> bytes; an empty list is no bytes. Each item is one or two hex digits.
bool ParseHexList(const std::string& list, std::string* bytes) {
  bytes->clear();
  if (Trim(list).empty()) return true;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = list.find(',', start);
    std::string item =
        Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty() || item.size() > 2) return false;
    int value = 0;
    for (char c : item) {
      int digit = HexDigit(c);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    bytes->push_back(static_cast<char>(value));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

class Parser {
 public:
  Parser(const std::string& text, RegRoot root, RegTree* tree) : root_(root), tree_(tree) {
    std::size_t start = 0;
    // A byte order mark from an editor is not part of the header.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
      start = end + 1;
    }
  }

  bool Run(std::string* error) {
    bool header = false;
    for (index_ = 0; index_ < lines_.size(); ++index_) {
      std::string line = Trim(lines_[index_]);
      if (line.empty() || line[0] == ';') continue;
      if (!header) {
        if (line != kHeader4 && line != kHeader5) return Fail("not a REGEDIT4 file", error);
        header = true;
        continue;
      }
      bool ok = line[0] == '[' ? Section(line) : ValueLine(line);
      if (!ok) return Fail(reason_, error);
    }
    return true;
  }

 private:
  bool Fail(const std::string& reason, std::string* error) {
    if (error) *error = "line " + std::to_string(index_ + 1) + ": " + reason;
    tree_->Clear();
    return false;
  }

  bool Section(const std::string& line) {
    if (line.back() != ']') return Error("section without closing ]");
    std::string inner = line.substr(1, line.size() - 2);
    bool remove = !inner.empty() && inner[0] == '-';
    if (remove) inner.erase(0, 1);
    std::size_t slash = inner.find('\\');
    std::optional<RegRoot> root = ParseRegRoot(inner.substr(0, slash));
    if (!root) return Error("unknown root key");
    // Keys of another root cannot live in this file; dropping them would lose them.
    if (*root != root_) return Error("key of another root");
    std::string path = slash == std::string::npos ? std::string() : inner.substr(slash + 1);
    std::vector<std::string> parts;
    if (!SplitRegPath(path, &parts)) return Error("invalid key name");
    key_ = nullptr;
    removed_section_ = remove;
    if (remove) {
      RemoveTree(parts);
      return true;
    }
    key_ = tree_->FindOrCreate(parts, nullptr);
    return true;
  }

  void RemoveTree(const std::vector<std::string>& parts) {
    if (parts.empty()) {
      tree_->Clear();
      return;
    }
    RegTree::Key* parent = &tree_->root();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      auto it = parent->keys.find(FoldRegName(parts[i]));
      if (it == parent->keys.end()) return;
      parent = it->second.get();
    }
    parent->keys.erase(FoldRegName(parts.back()));
  }

  bool ValueLine(const std::string& line) {
    std::size_t pos = 0;
    RegValue value;
    if (line[0] == '@') {
      pos = 1;
    } else if (line[0] == '"') {
      if (!ReadQuoted(line, &pos, &value.name)) return Error("unterminated name");
    } else {
      return Error("expected a section, a value or a comment");
    }
    if (!IsValidValueName(value.name)) return Error("invalid value name");
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != '=') return Error("expected =");
    ++pos;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (!key_) {
      // Values after "[-key]" belong to nothing and are ignored, as on import.
      if (removed_section_) return true;
      return Error("value before the first section");
    }
    if (pos < line.size() && line[pos] == '-' && OnlyBlanksFrom(line, pos + 1)) {
      key_->values.erase(FoldRegName(value.name));
      return true;
    }
    if (!Data(line, pos, &value)) return false;
    RegTree::PutValue(*key_, value);
    return true;
  }

  bool Data(const std::string& line, std::size_t pos, RegValue* value) {
    if (pos < line.size() && line[pos] == '"') {
      value->type = RegType::kString;
      if (!ReadQuoted(line, &pos, &value->data)) return Error("unterminated string");
      if (!OnlyBlanksFrom(line, pos)) return Error("text after the closing quote");
      return true;
    }
    if (StartsWithNoCase(From(line, pos), "dword:")) {
      std::string digits = Trim(line.substr(pos + 6));
      if (digits.empty() || digits.size() > 8) return Error("bad dword");
      std::uint32_t number = 0;
      for (char c : digits) {
        int digit = HexDigit(c);
        if (digit < 0) return Error("bad dword");
        number = number * 16 + static_cast<std::uint32_t>(digit);
      }
      value->type = RegType::kDword;
      value->dword = number;
      return true;
    }
    if (StartsWithNoCase(From(line, pos), "hex")) return HexData(line, pos + 3, value);
    return Error("unknown value type");
  }

  bool HexData(const std::string& line, std::size_t pos, RegValue* value) {
    int kind = 3;  // plain "hex:" is REG_BINARY
    if (pos < line.size() && line[pos] == '(') {
      std::size_t close = line.find(')', pos);
      if (close == std::string::npos || close == pos + 1 || close > pos + 9) {
        return Error("bad hex type");
      }
      kind = 0;
      for (std::size_t i = pos + 1; i < close; ++i) {
        int digit = HexDigit(line[i]);
        if (digit < 0) return Error("bad hex type");
        kind = kind * 16 + digit;
      }
      pos = close + 1;
    }
    if (pos >= line.size() || line[pos] != ':') return Error("expected : after hex");
    std::string list = Trim(line.substr(pos + 1));
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      if (index_ + 1 >= lines_.size()) return Error("hex data cut off");
      list += Trim(lines_[++index_]);
    }
    std::string bytes;
    if (!ParseHexList(list, &bytes)) return Error("bad hex data");
    if (kind == 1 || kind == 2) {
      // REG_SZ / REG_EXPAND_SZ as bytes: one terminating NUL is not part of the text.
      if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      value->type = RegType::kString;
    } else if (kind == 4 && bytes.size() == 4) {
      value->type = RegType::kDword;
      value->dword = 0;
      for (int i = 3; i >= 0; --i) {
        value->dword = (value->dword << 8) | static_cast<unsigned char>(bytes[i]);
      }
      return true;
    } else {
      value->type = RegType::kBinary;
    }
    value->data = std::move(bytes);
    return true;
  }

  bool Error(const char* reason) {
    reason_ = reason;
    return false;
  }

  RegRoot root_;
  RegTree* tree_;
  std::vector<std::string> lines_;
  std::size_t index_ = 0;
  RegTree::Key* key_ = nullptr;
  bool removed_section_ = false;
  std::string reason_;
};

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// True when the text can stand between quotes on one line and read back the same:
// valid UTF-8 with no control character other than tab.
bool IsPlainText(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
      ++i;
      continue;
    }
    int length = c >= 0xC2 && c <= 0xDF   ? 2
                 : c >= 0xE0 && c <= 0xEF ? 3
                 : c >= 0xF0 && c <= 0xF4 ? 4
                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    unsigned char second = static_cast<unsigned char>(text[i + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) {
      return false;
    }
    for (int k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

void AppendHex(std::string* out, const std::string& prefix, const std::string& bytes) {
  std::string line = prefix;
  char item[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(item, sizeof item, "%02x", static_cast<unsigned char>(bytes[i]));
    line += item;
    if (i + 1 == bytes.size()) break;
    line.push_back(',');
    if (line.size() + 3 > kWrapColumn) {
      *out += line + "\\\n";
      line = "  ";
    }
  }
  *out += line + "\n";
}

void AppendValue(std::string* out, const RegValue& value) {
  std::string prefix = value.name.empty() ? "@=" : Quote(value.name) + "=";
  switch (value.type) {
    case RegType::kString:
      if (IsPlainText(value.data)) {
        *out += prefix + Quote(value.data) + "\n";
      } else {
        AppendHex(out, prefix + "hex(1):", value.data + std::string(1, '\0'));
      }
      break;
    case RegType::kDword: {
      char number[16];
      std::snprintf(number, sizeof number, "dword:%08x", static_cast<unsigned>(value.dword));
      *out += prefix + number + "\n";
      break;
    }
    case RegType::kBinary:
      AppendHex(out, prefix + "hex:", value.data);
      break;
  }
}

void AppendKey(std::string* out, const RegTree::Key& key, const std::string& path, bool is_root) {
  // The root's own section only when it holds values; every other key always, so that
  // empty keys survive.
  if (!is_root || !key.values.empty()) {
    *out += "[" + path + "]\n";
    for (const auto& entry : key.values) AppendValue(out, entry.second);
    *out += "\n";
  }
  for (const auto& entry : key.keys) {
    AppendKey(out, *entry.second, path + "\\" + entry.second->name, false);
  }
}

}  // namespace

bool ParseRegedit4(const std::string& text, RegRoot root, RegTree* tree, std::string* error) {
  tree->Clear();
  return Parser(text, root, tree).Run(error);
}

std::string FormatRegedit4(const RegTree& tree, RegRoot root) {
  std::string out = std::string(kHeader4) + "\n\n";
  AppendKey(&out, tree.root(), RegRootName(root), true);
  return out;
}

}  // namespace platform
