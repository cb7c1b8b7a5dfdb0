/*
 * Runs the numbered [Go2] entries of the Setup.ini, one after another. RunEntries splits each
 * text, expands the path variables in its command and lets the entry field decide: with a routine
 * name it goes to CallLibrary, without one to StartProgram. Library failures gather in a Failures
 * object and are shown after the last entry, while a program that does not start is reported at
 * once. No failure keeps the following entries from running.
 */
#include "setup/run_entries.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/strings.h"
#include "setup/desktop_entry.h"
#include "setup/messages.h"
#include "setup/reg_entries.h"

namespace setup {

namespace {

using platform::EqualNoCase;

// A failure list that starts with its head the first time something is added.
class FailureList {
 public:
  // Only the message id is stored here; the head text is fetched by the first Add. An empty text()
  // therefore means that nothing failed, which RunEntries relies on.
  explicit FailureList(Msg head) : head_(head) {}
  void Add(const std::string& item) {
    if (text_.empty()) text_ = Text(head_);
    text_ += item;
  }
  const std::string& text() const { return text_; }

 private:
  Msg head_;
  std::string text_;
};

struct Failures {
  FailureList load{Msg::kLoadFailedHead};
  FailureList missing_library{Msg::kLibraryMissingHead};
  FailureList missing_entry{Msg::kEntryMissingHead};
};

// A "#CheckExist" entry loads the library and closes it again without calling anything. For it the
// mode is a note added to the message, so "hide" silences only the other entries.
void CallLibrary(const Go2Entry& go, Failures& failures) {
  const bool hide = EqualNoCase(go.mode, "hide");
  const bool check_only = EqualNoCase(go.entry, "#CheckExist");
  // An empty name would give the running program itself, not a library.
  void* library = go.command.empty() ? nullptr : dlopen(go.command.c_str(), RTLD_NOW);
  if (library == nullptr) {
    if (check_only) {
      std::string item = go.command;
      if (!go.mode.empty()) item += "\n -> " + go.mode;
      failures.missing_library.Add(item + "\n");
    } else if (!hide) {
      failures.load.Add(go.command + "\n");
    }
    return;
  }
  if (!check_only) {
    // The name must match the exported symbol exactly, and the routine must take no arguments,
    // because the cast below cannot check either.
    void* symbol = dlsym(library, go.entry.c_str());
    if (symbol != nullptr) {
      auto routine = reinterpret_cast<void (*)()>(symbol);
      routine();
    } else if (!hide) {
      failures.missing_entry.Add(go.command + "\n -> " + go.entry + "\n");
    }
  }
  // Reached only after the routine has returned, so its code is no longer running when the library
  // is released.
  dlclose(library);
}

// Decides what the desktop opens instead of being started: an existing folder, or a file without
// execute permission such as "/opt/x/manual.txt". A name without a slash, or a path that does not
// exist, counts as a program.
bool IsDocumentOrFolder(const std::string& path) {
  struct stat st;
  if (path.find('/') == std::string::npos || stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) || access(path.c_str(), X_OK) != 0;
}

// The program is split off before its environment variables are expanded, so a blank inside a
// value does not cut the program name short. Parameters are used only for a program, not for a
// document or folder.
void StartProgram(StepContext& context, const Go2Entry& go) {
  const ProgramCommand split = SplitProgramCommand(go.command);
  std::string program = split.program;
  // SplitProgramCommand leaves the quotes on, and they must go before the name is used as a path.
  // A command of one lone quote arrives here as two, becomes empty and is reported as not started.
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
    program = program.substr(1, program.size() - 2);
  }
  program = ExpandEnvironmentVariables(program);
  bool started = false;
  if (!program.empty()) {
    if (IsDocumentOrFolder(program)) {
      started = context.env.OpenWithDesktop(program);
    } else {
      std::vector<std::string> argv{program};
      for (auto& arg : SplitCommandLine(ExpandEnvironmentVariables(split.parameters))) {
        argv.push_back(arg);
      }
      started = context.env.StartDetached(argv, ShowCommandForMode(go.mode), std::string());
    }
  }
  if (!started && !EqualNoCase(go.mode, "hide")) {
    context.messages.Show(Text(Msg::kExecuteFailed), split.program, Icon::kWarning);
  }
}

}  // namespace

// "lib.so;Init;hide" gives command "lib.so", entry "Init" and mode "hide". A third ";" stays in
// the mode as ordinary text.
Go2Entry SplitGo2Entry(const std::string& text) {
  Go2Entry go;
  std::size_t first = text.find(';');
  go.command = text.substr(0, first);
  if (first == std::string::npos) return go;
  std::size_t second = text.find(';', first + 1);
  go.entry = text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
  if (second != std::string::npos) go.mode = text.substr(second + 1);
  return go;
}

ProgramCommand SplitProgramCommand(const std::string& command) {
  ProgramCommand result;
  if (!command.empty() && command[0] == '"') {
    std::size_t close = command.find('"', 1);
    if (close == std::string::npos) {
      result.program = command + "\"";
      return result;
    }
    result.program = command.substr(0, close + 1);
    // For "a b" -x with its quotes, the closing quote is at index 4 and the parameters start at 6.
    // The test keeps substr from throwing when the command ends at the quote.
    if (close + 2 <= command.size()) result.parameters = command.substr(close + 2);
    return result;
  }
  std::size_t blank = command.find(' ');
  result.program = command.substr(0, blank);
  if (blank != std::string::npos) result.parameters = command.substr(blank + 1);
  return result;
}

// Values are inserted as they are and not scanned again. A variable that is set but empty replaces
// its %NAME% with nothing.
std::string ExpandEnvironmentVariables(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find('%', pos);
    std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, open - pos);
    const std::string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr) {
      out += value;
      pos = close + 1;
    } else {
      // Not a variable: keep the first "%" and look again from the second.
      out += '%';
      out += name;
      // The second "%" may open a real name: in "50% of %HOME%" the text " of " is no variable, so
      // the search resumes at the "%" before HOME. "%%" comes out unchanged.
      pos = close;
    }
  }
  return out;
}

// Case does not matter, and an empty or unknown mode gets the last value.
int ShowCommandForMode(const std::string& mode) {
  if (EqualNoCase(mode, "hide")) return kShowHide;
  if (EqualNoCase(mode, "min")) return 6;
  if (EqualNoCase(mode, "max")) return kShowMaximized;
  return 5;
}

void RunEntries(StepContext& context, const std::string& word) {
  Failures failures;
  for (const std::string& text : context.ini.NumberedList("Go2", 0, word, kLongEntryLimit)) {
    Go2Entry go = SplitGo2Entry(text);
    // Expanded after the split, so a ";" in a folder name cannot be taken for a field separator.
    go.command = ExpandPathVariables(context.paths(), context.ini, go.command);
    if (!go.entry.empty()) {
      CallLibrary(go, failures);
    } else {
      StartProgram(context, go);
    }
  }
  const std::string caption = context.ini.Caption();
  // At most three messages appear, in this order, each listing all failures of its kind.
  for (const FailureList* list :
       {&failures.load, &failures.missing_library, &failures.missing_entry}) {
    if (!list->text().empty()) context.messages.Show(list->text(), caption, Icon::kWarning);
  }
}

}  // namespace setup
