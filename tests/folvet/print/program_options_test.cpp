// The folvet program with its POSIX options, as scripts and pipelines use it: exit
// status 0 / 1 / 2 with nothing on standard error when all went well, quiet printing of
// files and of standard input, a PDF written to a path or to standard output, another
// CUPS queue for one run, and the list of sets.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <string>

#include "print_test_support.h"
#include "program_fixture.h"

namespace folvet::print_testing {
namespace {

// Milliseconds for QProcess::waitForFinished, so one run may take two minutes before it counts as
// hung.
constexpr int kWait = 120000;

// "日本語のテキスト" in Shift-JIS.
const std::string kSjisJapanese =
    "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67";

// A status of -1 stands both for a run that did not end in time and, through ExitCode(), for one
// that crashed. No test here expects -1, so either case fails its status check.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program once to its end and gathers what it wrote. With `close_input` the program meets
// end of file after `input`, or at once when `input` is empty; without that, a program reading
// standard input to its end would wait until the timeout. Pass false when standard input was
// redirected before the call, as there is then no pipe to close.
Outcome RunFolvet(FolvetProgram& program, const QStringList& args, const std::string& input = {},
                  bool close_input = true) {
  program.Start(args);
  if (!input.empty()) program.process().write(input.data(), static_cast<qint64>(input.size()));
  if (close_input) program.process().closeWriteChannel();
  Outcome run;
  // On a timeout both texts stay empty as well; the process is left running until the fixture's
  // destructor kills it.
  if (!program.Finish(kWait)) return run;
  run.status = program.ExitCode();
  // Reading after the end loses nothing: QProcess collects both channels while it waits, so even a
  // whole PDF on standard output cannot fill the pipe and block the program.
  run.out = program.process().readAllStandardOutput().toStdString();
  run.err = program.Stderr();
  return run;
}

// An unknown short option, an unknown long one, an option whose value is missing, and one output
// for two files. None of the named files exists, yet the status is 2 and not the 1 of a missing
// file, so the command line is judged before any file is opened.
TEST(ProgramOptions, UsageErrorsExitWithTwoAndSayWhy) {
  const struct {
    QStringList args;
    const char* in_error;
  } cases[] = {
      {{"-x"}, "-x"},
      {{"--colour", "a.txt"}, "--colour"},
      {{"a.txt", "--set"}, "--set"},
      {{"-o", "x.pdf", "a.txt", "b.txt"}, "-o"},
  };
  for (const auto& c : cases) {
    FolvetProgram program;
    const Outcome run = RunFolvet(program, c.args);
    EXPECT_EQ(run.status, 2) << c.in_error;
    EXPECT_NE(run.err.find(c.in_error), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(program.PdfFolder().isEmpty());
  }
}

TEST(ProgramOptions, HelpListsBothFormsAndVersionAnywhere) {
  FolvetProgram program;
  // No a.txt exists: the help wins over the file named before it.
  Outcome run = RunFolvet(program, {"a.txt", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.err.empty()) << run.err;
  for (const char* form : {"--print", "-o, --output", "--list-sets", "/Print", "/Quit", "-P"})
    EXPECT_NE(run.out.find(form), std::string::npos) << form;
  FolvetProgram again;
  run = RunFolvet(again, {"-s", "A4Port", "--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Folvet 1.0\n");
}

TEST(ProgramOptions, ListSetsMarksTheSetThisRunUses) {
  FolvetProgram program;
  Outcome run = RunFolvet(program, {"--list-sets"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.err.empty()) << run.err;
  // The line end belongs to each pattern: without it "  A4Port" would also be found in the line of
  // A4Port2.
  for (const char* line : {"* Default\n", "  A4Port\n", "  A4Port2\n", "  A4PortSmall\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in " << run.out;
  FolvetProgram chosen;
  // The set is named in lower case but listed in its own spelling, so the lookup ignores case.
  run = RunFolvet(chosen, {"--list-sets", "-s", "a4port2"});
  EXPECT_NE(run.out.find("* A4Port2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Default\n"), std::string::npos) << run.out;
}

TEST(ProgramOptions, PrintsEachFileQuietlyAndQuits) {
  FolvetProgram program;
  const QString a = program.Write("first.txt", "first file\r\n");
  const QString b = program.Write("second.txt", kSjisJapanese + "\r\n");
  const Outcome run = RunFolvet(program, {"-p", a, "-s", "A4Port2", b});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  // PdfFolder() sorts by name and includes hidden files, so equality also rules out a leftover
  // partial file.
  EXPECT_EQ(program.PdfFolder(), QStringList({"first.txt.pdf", "second.txt.pdf"}));
  EXPECT_NE(PdfText(program.PdfPath("first.txt.pdf").toStdString()).find("first file"),
            std::string::npos);
  // The file holds Shift-JIS bytes and no option names the encoding, so the text matches only if
  // the program recognised the code page itself.
  EXPECT_NE(PdfText(program.PdfPath("second.txt.pdf").toStdString()).find("日本語のテキスト"),
            std::string::npos);
}

TEST(ProgramOptions, MissingFileFailsTheRunButTheOthersPrint) {
  FolvetProgram program;
  const QString a = program.Write("there.txt", "here\r\n");
  // The path leads out of the PDF folder into the private home, where nothing wrote none.txt. The
  // missing file comes first, so the PDF of the second shows that the run went on after the
  // failure.
  const Outcome run = RunFolvet(program, {"--print", program.PdfPath("../none.txt"), a});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("none.txt"), std::string::npos) << run.err;
  EXPECT_EQ(program.PdfFolder(), QStringList({"there.txt.pdf"}));
}

// Piped text is printed both when no file is named and when "-" stands for it. The title names the
// PDF: "make log" gives "make log.pdf", and without a title it is "stdin.pdf".
TEST(ProgramOptions, StandardInputPrintsUnderItsTitle) {
  const struct {
    QStringList args;
    QString pdf;
  } cases[] = {
      {{"-p", "-s", "A4Port2"}, "stdin.pdf"},
      {{"-p", "--title", "make log", "-"}, "make log.pdf"},
  };
  for (const auto& c : cases) {
    FolvetProgram program;
    const Outcome run = RunFolvet(program, c.args, "piped line\r\n" + kSjisJapanese + "\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    // An assertion, because the text is read from this very file next.
    ASSERT_EQ(program.PdfFolder(), QStringList({c.pdf}));
    const std::string text = PdfText(program.PdfPath(c.pdf).toStdString());
    EXPECT_NE(text.find("piped line"), std::string::npos) << text;
    EXPECT_NE(text.find("日本語のテキスト"), std::string::npos) << text;
    EXPECT_TRUE(program.TempFolder().isEmpty()) << program.TempFolder().join(",").toStdString();
  }
}

TEST(ProgramOptions, PrintWithoutFileOrPipeIsAUsageError) {
  // A cron job or a desktop launcher has no text on standard input: nothing is printed.
  FolvetProgram program;
  // This must precede the start of the process, which otherwise gets a pipe as its standard input.
  program.process().setStandardInputFile(QProcess::nullDevice());
  const Outcome run = RunFolvet(program, {"-p", "-s", "A4Port2"}, {}, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(run.err.empty());
  EXPECT_TRUE(program.PdfFolder().isEmpty());
}

TEST(ProgramOptions, OutputGoesToThePathOrStandardOutput) {
  FolvetProgram program;
  const QString a = program.Write("report.txt", "report body\r\n");
  // Beside the PDF folder, not in it, so that folder must stay empty if the path was obeyed.
  const QString out = program.PdfPath("../chosen.pdf");
  Outcome run = RunFolvet(program, {"-o", out, a});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  EXPECT_TRUE(program.PdfFolder().isEmpty()) << "not the printer's folder";
  EXPECT_NE(PdfText(out.toStdString()).find("report body"), std::string::npos);

  FolvetProgram piped;
  run = RunFolvet(piped, {"-o", "-", "-s", "A4PortSmall"}, "through a pipe\r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  ASSERT_GT(run.out.size(), 100u);
  // The signature at the very first byte shows that no message went to standard output ahead of
  // the PDF; the end marker below shows that its tail arrived too.
  EXPECT_EQ(run.out.substr(0, 5), "%PDF-");
  EXPECT_NE(run.out.find("%%EOF"), std::string::npos);
  const QString copy = piped.PdfPath("../from-stdout.pdf");
  {
    // PdfText reads from a path, so the bytes go to a file first. The block ends the QFile's life,
    // which flushes and closes it before the text is read.
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(run.out.data(), static_cast<qint64>(run.out.size()));
  }
  EXPECT_NE(PdfText(copy.toStdString()).find("through a pipe"), std::string::npos);
  EXPECT_TRUE(piped.PdfFolder().isEmpty());
  EXPECT_TRUE(piped.TempFolder().isEmpty());
}

TEST(ProgramOptions, QuietPrintToAFileNeedsNoDisplay) {
  // A cron job or an ssh session may carry a DISPLAY that no server answers: a quiet
  // print to a file opens no window, so it never connects to one.
  FolvetProgram program;
  QProcessEnvironment env = program.process().processEnvironment();
  env.insert("DISPLAY", ":987");
  program.process().setProcessEnvironment(env);
  const QString a = program.Write("cron.txt", "from cron\r\n");
  const QString out = program.PdfPath("../cron.pdf");
  const Outcome run = RunFolvet(program, {"-p", "-o", out, a});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  EXPECT_NE(PdfText(out.toStdString()).find("from cron"), std::string::npos);
}

// The command line is well formed, so the status is 1 and not 2. The empty folder shows that the
// job did not fall back to the built-in PDF printer.
TEST(ProgramOptions, UnknownQueueFailsWithItsName) {
  FolvetProgram program;
  const QString a = program.Write("q.txt", "x\r\n");
  const Outcome run = RunFolvet(program, {"-P", "no-such-queue", a});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no-such-queue"), std::string::npos) << run.err;
  EXPECT_TRUE(program.PdfFolder().isEmpty());
}

}  // namespace
}  // namespace folvet::print_testing
