#include "folvet/app/command_line.h"

#include <algorithm>

#include "folvet/outputset/device_set_dlg.h"

namespace folvet {
namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Switch { kNone, kPrint, kClose, kHide, kShow, kQuit };

Switch FindSwitch(const std::string& token) {
  static const struct {
    const char* text;
    Switch value;
  } kSwitches[] = {{"/Print", Switch::kPrint},
                   {"/Close", Switch::kClose},
                   {"/Hide", Switch::kHide},
                   {"/Show", Switch::kShow},
                   {"/Quit", Switch::kQuit}};
  for (const auto& s : kSwitches) {
    if (SameSetName(token, s.text)) return s.value;
  }
  return Switch::kNone;
}

}  // namespace

std::vector<std::string> TokenizeCommandText(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      const std::size_t close = text.find('"', pos + 1);
      if (close == std::string::npos) {
        tokens.push_back(text.substr(pos + 1));
        pos = text.size();
      } else {
        tokens.push_back(text.substr(pos + 1, close - pos - 1));
        // Text right after the closing quote begins the next token.
        pos = close + 1;
      }
    } else {
      const std::size_t space = std::min(text.find(' ', pos), text.size());
      tokens.push_back(text.substr(pos, space - pos));
      pos = space;
    }
    while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  }
  return tokens;
}

CommandLineResult RunCommandLine(const std::vector<std::string>& args, CommandLineHost& host) {
  CommandLineResult result;
  bool quiet = false;
  void* document = nullptr;
  auto choose_set = [&](const std::string& name) {
    result.set_chosen = true;
    host.LoadSet(name);
  };
  auto open_file = [&](const std::string& path) {
    // A document takes its lines from the set current when it opens.
    if (!result.set_chosen) choose_set(std::string());
    document = host.OpenDocument(path);
    if (!document) result.failed = true;
  };

  for (const std::string& token : args) {
    if (token.empty()) continue;
    if (token[0] != '/') {
      open_file(token);
      continue;
    }
    switch (FindSwitch(token)) {
      case Switch::kPrint:
        if (document && !host.PrintFirstView(document, quiet)) result.failed = true;
        break;
      case Switch::kClose:
        if (document) host.CloseDocument(document);
        document = nullptr;
        break;
      case Switch::kHide:
        quiet = true;
        break;
      case Switch::kShow:
        quiet = false;
        break;
      case Switch::kQuit:
        result.quit_at_end = true;
        break;
      case Switch::kNone:
        // A missing "/tmp/x.txt" is a path all the same: it is reported as missing rather
        // than becoming an output set whose key could never be chosen again.
        if (token.size() > 1 &&
            (host.IsExistingFile(token) || token.find('/', 1) != std::string::npos)) {
          open_file(token);
        } else {
          choose_set(token.substr(1));
        }
        break;
    }
  }
  if (!result.set_chosen) choose_set(std::string());
  return result;
}

EarlyOption FindEarlyOption(const std::vector<std::string>& args) {
  if (args.empty()) return EarlyOption::kNone;
  if (args.front() == "--help") return EarlyOption::kHelp;
  if (args.front() == "--version") return EarlyOption::kVersion;
  return EarlyOption::kNone;
}

std::string UsageText() {
  return "使い方: folvet [ファイル | /Print | /Close | /Hide | /Show | /Quit | /出力セット名]...\n"
         "  ファイル      開く (\"/\" で始まる名前は、そのファイルがあるときファイルとして扱う)\n"
         "  /Print        直前に開いたファイルを印刷する (/Hide の後はダイアログなし)\n"
         "  /Close        直前に開いたファイルを閉じる\n"
         "  /Hide, /Show  以後の /Print をダイアログなし / ありにする\n"
         "  /Quit         コマンドラインを処理し終えたら終了する\n"
         "  /出力セット名 その出力セットを使う (\"/\" だけなら Default)\n"
         "  --help, --version\n";
}

std::string VersionText() {
#ifdef FOLVET_VERSION
  return std::string("Folvet ") + FOLVET_VERSION;
#else
  return "Folvet 1.0";
#endif
}

}  // namespace folvet
