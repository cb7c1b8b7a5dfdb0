// Folvet's command line: file names open documents, and the switches "/Print", "/Close",
// "/Hide", "/Show", "/Quit" and "/<set name>" print or close the document just opened,
// switch quiet printing, end the program afterwards or choose an output set. Beside
// them stand POSIX options read with getopt_long (-s, -p, -o, -P, --title, --list-sets,
// --help, --version), for scripts and pipelines; "-" as a file is standard input.
//
// On Linux the shell has already split the line, so each argv element is one token as it
// stands (quotes and spaces inside it included). TokenizeCommandText splits one whole line
// of text (program path first) for callers that get the line in one piece.
#pragma once

#include <string>
#include <vector>

namespace folvet {

// What working through the line needs from the application. Documents are opaque
// handles owned by the host; nullptr means none.
class CommandLineHost {
 public:
  virtual ~CommandLineHost() = default;
  // Makes the named set current; an empty name means "Default".
  virtual void LoadSet(const std::string& name) = 0;
  // Opens (or activates, when already open) a document; reports a failure to the user
  // itself and returns nullptr then.
  virtual void* OpenDocument(const std::string& path) = 0;
  // Prints the first view of the document, with no dialogs when quiet; returns when the
  // printing has ended, true when the printer took the job. A document without a view
  // prints nothing (false).
  virtual bool PrintFirstView(void* document, bool quiet) = 0;
  virtual void CloseDocument(void* document) = 0;
  // True when the path names an existing file that is not a folder.
  virtual bool IsExistingFile(const std::string& path) = 0;
  // Opens the text of standard input as a document named `title`; reports a failure
  // itself and returns nullptr then.
  virtual void* OpenStandardInput(const std::string& title) = 0;
};

struct CommandLineResult {
  bool set_chosen = false;   // an output set was loaded while working through the line
  bool quit_at_end = false;  // "/Quit" was given
  // A file could not be opened, or a "/Print" printed nothing (the job did not start,
  // was cancelled or failed): a script learns it from the exit status.
  bool failed = false;
};

// Splits one line of text: a token starting with a double quote runs to the next quote
// (or the end); any other token runs to the next space (a tab does not end it). White
// space between tokens is skipped. Token 0 is the program's own path.
std::vector<std::string> TokenizeCommandText(const std::string& text);

// Works through the tokens that follow the program's path, in order, and loads
// "Default" when no set was chosen by the end. A token that begins with "/" and is no
// switch is a file name when it names an existing file or holds a second "/" (an
// absolute path, missing or not: set names never hold one), otherwise the name of an
// output set.
CommandLineResult RunCommandLine(const std::vector<std::string>& args, CommandLineHost& host);

// The POSIX options of a run and the line they leave. Options may stand anywhere
// (getopt_long conventions: "-ps NAME", "--set=NAME", unambiguous abbreviations of long
// options, "--" ends the options); files, "-" and the "/" tokens keep their order.
struct ProgramOptions {
  enum class Action { kRun, kHelp, kVersion, kListSets, kUsageError };
  Action action = Action::kRun;
  std::string error;              // kUsageError: what was wrong, one line
  std::vector<std::string> line;  // files, "-" and "/" tokens, in their order
  std::string set;                // -s: the output set; empty when not given
  bool print = false;             // -p, also implied by -o and -P
  std::string output;             // -o: the PDF's path instead of the printer; "-" stdout
  std::string printer;            // -P: the CUPS queue for this run
  std::string title = "stdin";    // --title: the name of the text read from standard input
};

// Reads the arguments after the program's path. With --print and no file, standard
// input is read when it brings text (`stdin_has_text`: a pipe or a file, not a terminal
// or /dev/null); otherwise there is nothing to print, a usage error. Uses getopt_long:
// one caller at a time.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& args, bool stdin_has_text);
// Whether standard input brings text to print: a pipe or a redirected file (not a
// terminal, /dev/null or nothing).
bool StandardInputHasText();

// Works through a parsed line: the -s set is loaded first; with `print` every file is
// printed quietly and closed as soon as it opened, and the run ends afterwards. A "-"
// opens standard input under `title`. Otherwise as RunCommandLine.
CommandLineResult RunProgramOptions(const ProgramOptions& options, CommandLineHost& host);

enum class EarlyOption { kNone, kHelp, kVersion };
// "--help" or "--version" as the first argument, before anything else is done.
EarlyOption FindEarlyOption(const std::vector<std::string>& args);
// --help: both forms of the line.
std::string UsageText();
std::string VersionText();  // "Folvet 1.0"

}  // namespace folvet
