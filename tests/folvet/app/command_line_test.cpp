// The command line: splitting a line into tokens, and working through the tokens
// against a host that records what it was asked to do.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "folvet/app/command_line.h"

namespace folvet {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records calls as "load:<name>", "open:<path>", "print:<path>[:quiet]", "close:<path>".
// Files in `files` open; others fail. "nov" documents have no view and print nothing;
// the job of "bad.txt" does not start.
class FakeHost : public CommandLineHost {
 public:
  std::set<std::string> files = {
      "a.txt",   "b.txt",   "/home/u/my file.txt", "/Print2",         "/data/report.txt",
      "nov.txt", "bad.txt", "<stdin:stdin>",       "<stdin:make log>"};
  std::vector<std::string> log;

  void LoadSet(const std::string& name) override { log.push_back("load:" + name); }
  void* OpenDocument(const std::string& path) override {
    log.push_back("open:" + path);
    if (!files.count(path)) return nullptr;
    // Opening an open file gives the same document, as the framework does.
    auto it = docs_.emplace(path, path).first;
    return &it->second;
  }
  bool PrintFirstView(void* document, bool quiet) override {
    const std::string& path = *static_cast<std::string*>(document);
    if (path == "nov.txt") return false;
    log.push_back("print:" + path + (quiet ? ":quiet" : ""));
    return path != "bad.txt";
  }
  void CloseDocument(void* document) override {
    const std::string path = *static_cast<std::string*>(document);
    log.push_back("close:" + path);
    docs_.erase(path);
  }
  bool IsExistingFile(const std::string& path) override { return files.count(path) > 0; }
  void* OpenStandardInput(const std::string& title) override {
    return OpenDocument("<stdin:" + title + ">");
  }

 private:
  std::map<std::string, std::string> docs_;
};

struct RunCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> log;
  bool quit;
  bool failed = false;  // a file did not open or a job printed nothing
};

TEST(RunCommandLineTest, TokensActInOrder) {
  const RunCase cases[] = {
      {"nothing: Default", {}, {"load:"}, false},
      {"a file opens with Default, then the print dialog",
       {"/home/u/my file.txt", "/Print"},
       {"load:", "open:/home/u/my file.txt", "print:/home/u/my file.txt"},
       false},
      {"hide, file, print, close, quit",
       {"/Hide", "a.txt", "/Print", "/Close", "/Quit"},
       {"load:", "open:a.txt", "print:a.txt:quiet", "close:a.txt"},
       true},
      {"set chosen before the file",
       {"/A4Port2", "a.txt", "/Hide", "/Print"},
       {"load:A4Port2", "open:a.txt", "print:a.txt:quiet"},
       false},
      {"set chosen after the file",
       {"a.txt", "/A4Port2"},
       {"load:", "open:a.txt", "load:A4Port2"},
       false},
      {"switches in any case",
       {"a.txt", "/pRiNt", "/HIDE", "/print"},
       {"load:", "open:a.txt", "print:a.txt", "print:a.txt:quiet"},
       false},
      {"show turns quiet off again",
       {"/Hide", "/Show", "a.txt", "/Print"},
       {"load:", "open:a.txt", "print:a.txt"},
       false},
      {"a longer switch names a set", {"/Printer", "a.txt"}, {"load:Printer", "open:a.txt"}, false},
      {"print before any file", {"/Print", "a.txt"}, {"load:", "open:a.txt"}, false},
      {"two files: the second prints",
       {"a.txt", "b.txt", "/Print"},
       {"load:", "open:a.txt", "open:b.txt", "print:b.txt"},
       false},
      {"close, then nothing to print",
       {"a.txt", "/Close", "/Print", "/Close"},
       {"load:", "open:a.txt", "close:a.txt"},
       false},
      {"failed open leaves no document",
       {"a.txt", "missing.txt", "/Print", "/Close"},
       {"load:", "open:a.txt", "open:missing.txt"},
       false,
       true},
      {"quit first still prints",
       {"/Quit", "a.txt", "/Print"},
       {"load:", "open:a.txt", "print:a.txt"},
       true},
      {"slash alone is Default and counts as a choice",
       {"/", "a.txt"},
       {"load:", "open:a.txt"},
       false},
      {"empty tokens are skipped", {"", "a.txt", ""}, {"load:", "open:a.txt"}, false},
      {"a document without a view prints nothing",
       {"nov.txt", "/Print"},
       {"load:", "open:nov.txt"},
       false,
       true},
      {"an existing absolute path is a file",
       {"/data/report.txt", "/Print"},
       {"load:", "open:/data/report.txt", "print:/data/report.txt"},
       false},
      {"a switch wins over a file of the same name",
       {"/Print2", "/print"},
       {"load:", "open:/Print2", "print:/Print2"},
       false},
      {"a missing absolute path is a missing file, never a set name",
       {"/Hide", "/data/none.txt", "/Print", "/Quit"},
       {"load:", "open:/data/none.txt"},
       true,
       true},
      {"a trailing slash makes a path too",
       {"/data/", "a.txt"},
       {"load:", "open:/data/", "open:a.txt"},
       false,
       true},
      {"a job that does not start fails the run",
       {"/Hide", "bad.txt", "/Print", "a.txt", "/Print"},
       {"load:", "open:bad.txt", "print:bad.txt:quiet", "open:a.txt", "print:a.txt:quiet"},
       false,
       true},
      {"sets only: the last one stays",
       {"/A4Port", "/A4Port2"},
       {"load:A4Port", "load:A4Port2"},
       false},
  };
  for (const RunCase& c : cases) {
    FakeHost host;
    const CommandLineResult result = RunCommandLine(c.args, host);
    EXPECT_THAT(host.log, ElementsAreArray(c.log)) << c.what;
    EXPECT_EQ(result.quit_at_end, c.quit) << c.what;
    EXPECT_TRUE(result.set_chosen) << c.what;
    EXPECT_EQ(result.failed, c.failed) << c.what;
  }
}

TEST(ProgramOptionsTest, OptionsBesideTheSlashTokens) {
  using Action = ProgramOptions::Action;
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool terminal;  // standard input brings no text (a terminal, /dev/null)
    Action action;
    std::vector<std::string> line;
    std::string set, output, printer, title;
    bool print;
  } cases[] = {
      {"slash line untouched",
       {"/Hide", "a.txt", "/Print", "/Quit"},
       true,
       Action::kRun,
       {"/Hide", "a.txt", "/Print", "/Quit"},
       "",
       "",
       "",
       "stdin",
       false},
      {"short options anywhere, order of the rest kept",
       {"a.txt", "-s", "A4Port2", "/Print", "-p", "b.txt"},
       true,
       Action::kRun,
       {"a.txt", "/Print", "b.txt"},
       "A4Port2",
       "",
       "",
       "stdin",
       true},
      {"bundled with an attached value",
       {"-psA4Port", "a.txt"},
       true,
       Action::kRun,
       {"a.txt"},
       "A4Port",
       "",
       "",
       "stdin",
       true},
      {"long forms with = and abbreviated",
       {"--set=A4Port", "--pri", "a.txt"},
       true,
       Action::kUsageError,
       {},
       "",
       "",
       "",
       "stdin",
       false},
      {"long forms",
       {"--set", "A4Port", "--print", "--title=log", "a.txt"},
       true,
       Action::kRun,
       {"a.txt"},
       "A4Port",
       "",
       "",
       "log",
       true},
      {"-o and -P imply printing",
       {"-o", "out.pdf", "-P", "q1", "a.txt"},
       true,
       Action::kRun,
       {"a.txt"},
       "",
       "out.pdf",
       "q1",
       "stdin",
       true},
      {"print with nothing named reads a pipe",
       {"-p", "-s", "A4Port2"},
       false,
       Action::kRun,
       {"-"},
       "A4Port2",
       "",
       "",
       "stdin",
       true},
      {"a set name token is no file: still reads the pipe",
       {"-p", "/A4Port2"},
       false,
       Action::kRun,
       {"/A4Port2", "-"},
       "",
       "",
       "",
       "stdin",
       true},
      {"print with nothing named and a terminal",
       {"-p"},
       true,
       Action::kUsageError,
       {},
       "",
       "",
       "",
       "stdin",
       true},
      {"dash is standard input",
       {"-p", "-", "a.txt"},
       true,
       Action::kRun,
       {"-", "a.txt"},
       "",
       "",
       "",
       "stdin",
       true},
      {"after -- everything is a file",
       {"-p", "--", "-s", "--help"},
       true,
       Action::kRun,
       {"-s", "--help"},
       "",
       "",
       "",
       "stdin",
       true},
      {"-o takes one file only",
       {"-o", "x.pdf", "a.txt", "b.txt"},
       true,
       Action::kUsageError,
       {},
       "",
       "",
       "",
       "stdin",
       false},
      {"-o with one file and a set token",
       {"-o", "x.pdf", "/A4Port", "a.txt"},
       true,
       Action::kRun,
       {"/A4Port", "a.txt"},
       "",
       "x.pdf",
       "",
       "stdin",
       true},
      {"unknown short option",
       {"a.txt", "-x"},
       true,
       Action::kUsageError,
       {},
       "",
       "",
       "",
       "stdin",
       false},
      {"unknown long option",
       {"--colour"},
       true,
       Action::kUsageError,
       {},
       "",
       "",
       "",
       "stdin",
       false},
      {"missing value", {"a.txt", "-s"}, true, Action::kUsageError, {}, "", "", "", "stdin", false},
      {"an error before --help stops there",
       {"a.txt", "-x", "--help"},
       true,
       Action::kUsageError,
       {},
       "",
       "",
       "",
       "stdin",
       false},
      {"help after files",
       {"a.txt", "--help", "-x"},
       true,
       Action::kHelp,
       {},
       "",
       "",
       "",
       "stdin",
       false},
      {"version", {"--version"}, true, Action::kVersion, {}, "", "", "", "stdin", false},
      {"list sets with the chosen one",
       {"--list-sets", "-s", "A4Port2"},
       true,
       Action::kListSets,
       {},
       "A4Port2",
       "",
       "",
       "stdin",
       false},
  };
  for (const auto& c : cases) {
    const ProgramOptions o = ParseProgramOptions(c.args, !c.terminal);
    ASSERT_EQ(o.action, c.action) << c.what << ": " << o.error;
    if (c.action == Action::kUsageError) {
      EXPECT_FALSE(o.error.empty()) << c.what;
      continue;
    }
    if (c.action != Action::kRun) continue;
    EXPECT_THAT(o.line, ElementsAreArray(c.line)) << c.what;
    EXPECT_EQ(o.set, c.set) << c.what;
    EXPECT_EQ(o.output, c.output) << c.what;
    EXPECT_EQ(o.printer, c.printer) << c.what;
    EXPECT_EQ(o.title, c.title) << c.what;
    EXPECT_EQ(o.print, c.print) << c.what;
  }
}

TEST(ProgramOptionsTest, UsageErrorsNameTheOption) {
  EXPECT_NE(ParseProgramOptions({"-x"}, false).error.find("-x"), std::string::npos);
  EXPECT_NE(ParseProgramOptions({"--colour"}, false).error.find("--colour"), std::string::npos);
  EXPECT_NE(ParseProgramOptions({"--set"}, false).error.find("--set"), std::string::npos);
  // A second parse starts afresh (getopt keeps state between calls).
  EXPECT_EQ(ParseProgramOptions({"-p", "a.txt"}, false).action, ProgramOptions::Action::kRun);
}

TEST(ProgramOptionsTest, PrintEachFileQuietlyThenQuit) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> log;
    bool failed;
  } cases[] = {
      {"set first, each file printed and closed",
       {"a.txt", "-ps", "A4Port2", "b.txt"},
       {"load:A4Port2", "open:a.txt", "print:a.txt:quiet", "close:a.txt", "open:b.txt",
        "print:b.txt:quiet", "close:b.txt"},
       false},
      {"standard input under its title",
       {"-p", "--title", "make log"},
       {"load:", "open:<stdin:make log>", "print:<stdin:make log>:quiet", "close:<stdin:make log>"},
       false},
      {"a missing file fails, the next still prints",
       {"-p", "missing.txt", "a.txt"},
       {"load:", "open:missing.txt", "open:a.txt", "print:a.txt:quiet", "close:a.txt"},
       true},
      {"a job that fails fails the run",
       {"-p", "bad.txt"},
       {"load:", "open:bad.txt", "print:bad.txt:quiet", "close:bad.txt"},
       true},
      {"slash set token between files",
       {"-p", "a.txt", "/A4Port", "-"},
       {"load:", "open:a.txt", "print:a.txt:quiet", "close:a.txt", "load:A4Port",
        "open:<stdin:stdin>", "print:<stdin:stdin>:quiet", "close:<stdin:stdin>"},
       false},
  };
  for (const auto& c : cases) {
    FakeHost host;
    const ProgramOptions options = ParseProgramOptions(c.args, true);
    ASSERT_EQ(options.action, ProgramOptions::Action::kRun) << c.what << options.error;
    const CommandLineResult result = RunProgramOptions(options, host);
    EXPECT_THAT(host.log, ElementsAreArray(c.log)) << c.what;
    EXPECT_TRUE(result.quit_at_end) << c.what;
    EXPECT_EQ(result.failed, c.failed) << c.what;
  }
}

TEST(TokenizeCommandTextTest, SplitsOneLineOfText) {
  const struct {
    const char* what;
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"program only", "/usr/bin/folvet", {"/usr/bin/folvet"}},
      {"quoted path with spaces",
       "folvet \"/home/u/my file.txt\" /Print",
       {"folvet", "/home/u/my file.txt", "/Print"}},
      {"unclosed quote takes the rest", "folvet \"/a b /Print", {"folvet", "/a b /Print"}},
      {"text right after a closing quote is the next token",
       "folvet \"a b\"/Print c",
       {"folvet", "a b", "/Print", "c"}},
      {"tab inside a token stays", "folvet a\tb /Print", {"folvet", "a\tb", "/Print"}},
      {"blanks between tokens are skipped", "  folvet \t \r\n a.txt \t", {"folvet", "a.txt"}},
      {"empty quotes make an empty token", "folvet \"\" a", {"folvet", "", "a"}},
      {"unquoted program path with a space",
       "/opt/my apps/folvet a.txt",
       {"/opt/my", "apps/folvet", "a.txt"}},
      {"empty line", "   ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(TokenizeCommandText(c.text), ElementsAreArray(c.tokens)) << c.what;
  }
}

TEST(TokenizeCommandTextTest, RestOfAnUnquotedProgramPathOpensAsAFile) {
  const std::vector<std::string> tokens = TokenizeCommandText("/opt/my apps/folvet /Print");
  FakeHost host;
  RunCommandLine(std::vector<std::string>(tokens.begin() + 1, tokens.end()), host);
  EXPECT_THAT(host.log, ElementsAre("load:", "open:apps/folvet"));
}

TEST(EarlyOptionTest, OnlyTheFirstArgumentCounts) {
  EXPECT_EQ(FindEarlyOption({"--help"}), EarlyOption::kHelp);
  EXPECT_EQ(FindEarlyOption({"--version", "a.txt"}), EarlyOption::kVersion);
  EXPECT_EQ(FindEarlyOption({"a.txt", "--help"}), EarlyOption::kNone);
  EXPECT_EQ(FindEarlyOption({}), EarlyOption::kNone);
  EXPECT_EQ(VersionText(), "Folvet 1.0");
  EXPECT_NE(UsageText().find("/Print"), std::string::npos);
}

}  // namespace
}  // namespace folvet
