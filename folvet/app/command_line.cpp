/*
 * Reads the program's arguments and carries them out on a CommandLineHost. ParseProgramOptions
 * separates the options from the files and "/" tokens; RunProgramOptions then takes those tokens
 * one by one, and RunCommandLine enters the same loop with default options. The current document,
 * quiet printing and the chosen set carry over from token to token, so their order decides the
 * result. The parser has no host to ask, which is why it judges paths by their text alone.
 */
#include "folvet/app/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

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
    // Compared as set names are, so a set with a switch's name can't be chosen by a "/" token,
    // though -s still reaches it.
    if (SameSetName(token, s.text)) return s.value;
  }
  return Switch::kNone;
}

// A "/" token that is no switch names a file when the file exists or the token holds a
// second "/" (set names never do).
bool IsPathToken(const std::string& token, CommandLineHost& host) {
  // A lone "/" is no path; it ends up choosing the set with the empty name.
  return token.size() > 1 &&
         (host.IsExistingFile(token) || token.find('/', 1) != std::string::npos);
}

}  // namespace

std::vector<std::string> TokenizeCommandText(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  while (pos < text.size()) {
    // A quote counts only at the start of a token: a"b c" gives the tokens a"b and c".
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
      // find gives npos when no space is left; min turns that into the end of the text.
      const std::size_t space = std::min(text.find(' ', pos), text.size());
      tokens.push_back(text.substr(pos, space - pos));
      pos = space;
    }
    while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  }
  return tokens;
}

CommandLineResult RunCommandLine(const std::vector<std::string>& args, CommandLineHost& host) {
  ProgramOptions options;
  options.line = args;
  return RunProgramOptions(options, host);
}

CommandLineResult RunProgramOptions(const ProgramOptions& options, CommandLineHost& host) {
  CommandLineResult result;
  bool quiet = options.print;
  void* document = nullptr;
  auto choose_set = [&](const std::string& name) {
    result.set_chosen = true;
    host.LoadSet(name);
  };
  auto open = [&](void* opened) {
    document = opened;
    if (!document) {
      result.failed = true;
    } else if (options.print) {
      // Quiet here whatever "/Show" said. The document is closed even when printing failed, and
      // cleared so that a later "/Close" can't close it twice.
      if (!host.PrintFirstView(document, true)) result.failed = true;
      host.CloseDocument(document);
      document = nullptr;
    }
  };
  auto open_file = [&](const std::string& path) {
    // A document takes its lines from the set current when it opens.
    if (!result.set_chosen) choose_set(std::string());
    open(path == "-" ? host.OpenStandardInput(options.title) : host.OpenDocument(path));
  };

  // Done before the tokens, so the first file already opens with this set. Without -s, "a.txt
  // /Draft" opens a.txt with the default set and loads Draft afterwards.
  if (!options.set.empty()) choose_set(options.set);
  if (options.print) result.quit_at_end = true;
  for (const std::string& token : options.line) {
    // An empty token would pass for a file name below.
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
        if (IsPathToken(token, host)) {
          open_file(token);
        } else {
          choose_set(token.substr(1));
        }
        break;
    }
  }
  // No set is chosen by now when the line held neither a file nor a set name.
  if (!result.set_chosen) choose_set(std::string());
  return result;
}

ProgramOptions ParseProgramOptions(const std::vector<std::string>& args, bool stdin_has_text) {
  // Numbered from 256 on, so the long-only options can't equal a short option's letter.
  enum : int { kTitle = 256, kListSets, kHelp, kVersion };
  static const option kLongOptions[] = {{"set", required_argument, nullptr, 's'},
                                        {"print", no_argument, nullptr, 'p'},
                                        {"output", required_argument, nullptr, 'o'},
                                        {"printer", required_argument, nullptr, 'P'},
                                        {"title", required_argument, nullptr, kTitle},
                                        {"list-sets", no_argument, nullptr, kListSets},
                                        {"help", no_argument, nullptr, kHelp},
                                        {"version", no_argument, nullptr, kVersion},
                                        {nullptr, 0, nullptr, 0}};
  ProgramOptions options;
  // getopt_long wants a writable argv; it may reorder the pointers, not the strings.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back("folvet");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into storage, which must not change from here on.
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  auto usage_error = [&](int id, const std::string& arg) {
    // Replaces any action read so far; the lambda returns a copy of options.
    options.action = ProgramOptions::Action::kUsageError;
    options.error = res::FormatString(res::LoadString(id), arg);
    return options;
  };
  optind = 0;  // a fresh scan (GNU: also resets its internal state)
  opterr = 0;  // the messages are ours
  // "-" first: non-options come back in order as option 1; ":" first after it: a missing
  // argument is ':' rather than '?'.
  const char* const kShort = "-:s:po:P:";
  int c;
  while ((c = getopt_long(static_cast<int>(storage.size()), argv.data(), kShort, kLongOptions,
                          nullptr)) != -1) {
    switch (c) {
      case 1:
        options.line.push_back(optarg);
        break;
      case 's':
        options.set = optarg;
        break;
      case 'p':
        options.print = true;
        break;
      case 'o':
        options.output = optarg;
        options.print = true;
        break;
      case 'P':
        options.printer = optarg;
        options.print = true;
        break;
      case kTitle:
        options.title = optarg;
        break;
      case kListSets:
        // The scan goes on, so a later error or --help still wins; --version does not, in either
        // order.
        options.action = ProgramOptions::Action::kListSets;
        break;
      case kHelp:
        // Ends the scan at once: whatever follows --help is not checked.
        options.action = ProgramOptions::Action::kHelp;
        return options;
      case kVersion:
        if (options.action != ProgramOptions::Action::kListSets)
          options.action = ProgramOptions::Action::kVersion;
        break;
      case ':':
        return usage_error(res::IDS_CLI_MISSING_VALUE, argv[optind - 1]);
      default:
        // optopt names the unknown letter inside a cluster: "-pz" is reported as "-z". It is 0 for
        // an unknown long option, and the whole argument is named instead.
        return usage_error(
            res::IDS_CLI_UNKNOWN_OPTION,
            optopt ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]));
    }
  }
  // After "--" the rest are files, whatever they look like.
  for (int i = optind; i < static_cast<int>(storage.size()); ++i) options.line.push_back(argv[i]);
  if (options.action != ProgramOptions::Action::kRun) return options;

  if (options.print) {
    const auto files =
        std::count_if(options.line.begin(), options.line.end(),
                      [](const std::string& t) { return !t.empty() && t[0] != '/'; });
    const auto slash_paths =
        std::count_if(options.line.begin(), options.line.end(), [](const std::string& t) {
          return t.size() > 1 && t[0] == '/' && t.find('/', 1) != std::string::npos;
        });
    // No file was counted. "-" goes last, so with "-p /Draft" the set is loaded before standard
    // input is opened.
    if (files + slash_paths == 0) {
      if (!stdin_has_text) return usage_error(res::IDS_CLI_NOTHING_TO_PRINT, "");
      options.line.push_back("-");
    } else if (!options.output.empty() && files + slash_paths > 1) {
      // With -o a second file is refused, as both would go to the same path.
      return usage_error(res::IDS_CLI_ONE_FILE_FOR_OUTPUT, "");
    }
  }
  return options;
}

// Looks at the first argument only; "-p --help" is left to ParseProgramOptions.
EarlyOption FindEarlyOption(const std::vector<std::string>& args) {
  if (args.empty()) return EarlyOption::kNone;
  if (args.front() == "--help") return EarlyOption::kHelp;
  if (args.front() == "--version") return EarlyOption::kVersion;
  return EarlyOption::kNone;
}

std::string UsageText() {
  return res::LoadString(res::IDS_CLI_USAGE);
}

std::string VersionText() {
#ifdef FOLVET_VERSION
  return std::string("Folvet ") + FOLVET_VERSION;
#else
  return "Folvet 1.0";
#endif
}

bool StandardInputHasText() {
  struct stat st {};
  // Only the kind is checked, so an empty redirected file counts as text; with standard input
  // closed fstat fails and the answer is false.
  return fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
}

}  // namespace folvet
