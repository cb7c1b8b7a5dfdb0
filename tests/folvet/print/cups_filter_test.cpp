// Folvet's CUPS filter folvettopdf: run as CUPS runs a filter (no display, no home, no
// registry of its own, a private temporary folder) and through a real CUPS server (the
// private server of scripts/private-cups, which installs the filter): Japanese in
// Shift-JIS and UTF-8 comes out as text that extracts, each character in its cell; job
// options choose the set, the paper and the copies; a bad option fails the job with an
// "ERROR:" line and nothing on standard output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "folvet/app/app_settings.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/print/builtin_pdf_printer.h"
#include "print_test_support.h"

namespace folvet::print_testing {
namespace {

constexpr char kFilter[] = FOLVET_BINARY_DIR "/folvet/folvettopdf";

// "日本語のテキスト" in Shift-JIS and in UTF-8, 16 cells wide as the ASCII line below it.
const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67";
const std::string kUtf8 = "日本語のテキスト";
const std::string kAscii = "ABCDEFGHIJKLMNOP";

struct FilterRun {
  int status = -1;
  std::string pdf;  // standard output
  std::string err;
};

class CupsFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { QDir().mkpath(dir.path() + "/tmp"); }

  // The environment CUPS gives a filter: no display, home or user settings.
  QProcessEnvironment FilterEnvironment() const {
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("TMPDIR", dir.path() + "/tmp");
    env.insert("FOLVET_SERVER_REGISTRY", dir.path() + "/server-registry");
    return env;
  }
  FilterRun RunFilter(const QStringList& args, const std::string& input = {},
                      const QProcessEnvironment* env = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env ? *env : FilterEnvironment());
    p.start(kFilter, args);
    p.write(input.data(), static_cast<qint64>(input.size()));
    p.closeWriteChannel();
    FilterRun run;
    if (!p.waitForFinished(120000)) return run;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.pdf = p.readAllStandardOutput().toStdString();
    run.err = p.readAllStandardError().toStdString();
    return run;
  }
  std::string Write(const QString& name, const std::string& bytes) {
    const std::string path = (dir.path() + "/" + name).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Keep(const std::string& pdf_bytes, const QString& name) {
    return Write(name, pdf_bytes);
  }
  // A set of the server's, stored as a user's registry would hold it: "A4Port" under
  // another name, after `change`.
  void SaveServerSet(const std::string& name, const std::function<void(CDeviceSet&)>& change) {
    auto registry = platform::NewFileRegistry((dir.path() + "/server-registry").toStdString());
    platform::AppProfile profile(*registry, ProfileKeyPath());
    BuiltInPdfPrinterSystem printers;
    CDeviceSetDlg sets(profile, printers);
    sets.InstallFactorySets();
    sets.LoadSet("A4Port");
    sets.Set().Name = name;
    change(sets.Set());
    sets.SaveSet();
  }
  static std::string ErrorLines(const std::string& err) {
    std::string out;
    for (const QString& line : QString::fromStdString(err).split('\n'))
      if (line.startsWith("ERROR:")) out += line.toStdString() + "\n";
    return out;
  }

  QTemporaryDir dir;
};

// The Japanese line and the ASCII line below it extract, and the eight full-width
// characters fill the sixteen cells of the sixteen half-width ones, from the same column.
void ExpectJapaneseInItsCells(const std::string& pdf, const std::string& what) {
  const PdfWord* japanese = nullptr;
  const PdfWord* ascii = nullptr;
  const std::vector<PdfWord> words = PdfWords(pdf);
  for (const PdfWord& w : words) {
    if (w.text == kUtf8) japanese = &w;
    if (w.text == kAscii) ascii = &w;
  }
  ASSERT_TRUE(japanese && ascii) << what << ": " << PdfText(pdf);
  EXPECT_NEAR(japanese->x_min, ascii->x_min, 1.0) << what;
  EXPECT_NEAR(japanese->x_max, ascii->x_max, 2.0) << what;
  EXPECT_LT(japanese->y_max, ascii->y_min + 1) << what << ": the next line below";
}

TEST_F(CupsFilterTest, JapaneseTextExtractsAndSitsInItsCells) {
  const struct {
    const char* what;
    std::string bytes;
    bool from_stdin;
  } cases[] = {
      {"Shift-JIS file", kSjis + "\r\n" + kAscii + "\r\n", false},
      {"UTF-8 on standard input", kUtf8 + "\n" + kAscii + "\n", true},
  };
  for (const auto& c : cases) {
    QStringList args = {"7", "alice", "notes.txt", "1", ""};
    if (!c.from_stdin) args << QString::fromStdString(Write("input.txt", c.bytes));
    const FilterRun run = RunFilter(args, c.from_stdin ? c.bytes : std::string());
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(ErrorLines(run.err), "") << c.what;
    ASSERT_EQ(run.pdf.substr(0, 5), "%PDF-") << c.what;
    const std::string pdf = Keep(run.pdf, "out.pdf");
    EXPECT_EQ(PdfPages(pdf), 1) << c.what;
    EXPECT_NE(RunTool("pdfinfo", {QString::fromStdString(pdf)}).find("Folvet"), std::string::npos);
    ExpectJapaneseInItsCells(pdf, c.what);
    // The header names the job's title, not the spool file.
    EXPECT_NE(PdfText(pdf).find("notes.txt"), std::string::npos) << c.what << PdfText(pdf);
  }
}

TEST_F(CupsFilterTest, OptionsChooseSetPaperAndCopies) {
  const std::string input = Write("in.txt", "some text\r\n");
  const auto info = [&](const FilterRun& run) {
    return RunTool("pdfinfo", {QString::fromStdString(Keep(run.pdf, "o.pdf"))});
  };
  FilterRun run = RunFilter({"1", "u", "t", "1", "media=Letter", QString::fromStdString(input)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(info(run).find("612 x 792 pts"), std::string::npos) << info(run);

  // Without a job option, the queue's PPD names the paper.
  QProcessEnvironment env = FilterEnvironment();
  env.insert("PPD", QString::fromStdString(Write("q.ppd", "*DefaultPageSize: A5\n")));
  run = RunFilter({"1", "u", "t", "1", "", QString::fromStdString(input)}, {}, &env);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(info(run).find("419.528 x 595.276 pts"), std::string::npos) << info(run);

  // The filter makes the copies unless a later filter of the chain will.
  run = RunFilter({"1", "u", "t", "3", "", QString::fromStdString(input)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PdfPages(Keep(run.pdf, "copies.pdf")), 3);
  env = FilterEnvironment();
  env.insert("FINAL_CONTENT_TYPE", "application/vnd.cups-postscript");
  run = RunFilter({"1", "u", "t", "3", "", QString::fromStdString(input)}, {}, &env);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PdfPages(Keep(run.pdf, "one.pdf")), 1);
}

TEST_F(CupsFilterTest, ServerSetsAreUsedAndNeverWritten) {
  SaveServerSet("Server Wide", [](CDeviceSet& set) { set.HeaderLeft = "SERVERHEADER"; });
  const QString reg = dir.path() + "/server-registry/HKEY_CURRENT_USER.reg";
  QFile before_file(reg);
  ASSERT_TRUE(before_file.open(QIODevice::ReadOnly));
  const QByteArray before = before_file.readAll();
  const QStringList files = QDir(dir.path() + "/server-registry").entryList(QDir::Files);
  const std::string input = Write("in.txt", "body\r\n");

  FilterRun run =
      RunFilter({"1", "u", "t", "1", "folvet-set='server wide'", QString::fromStdString(input)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(PdfText(Keep(run.pdf, "s.pdf")).find("SERVERHEADER"), std::string::npos);
  // The factory sets are there beside the server's.
  run = RunFilter({"1", "u", "t", "1", "folvet-set=A4Port2", QString::fromStdString(input)});
  EXPECT_EQ(run.status, 0) << run.err;
  QFile after_file(reg);
  ASSERT_TRUE(after_file.open(QIODevice::ReadOnly));
  EXPECT_EQ(after_file.readAll(), before);
  EXPECT_EQ(QDir(dir.path() + "/server-registry").entryList(QDir::Files), files);
  EXPECT_TRUE(QDir(dir.path() + "/tmp").isEmpty()) << "the job's folder goes";
}

TEST_F(CupsFilterTest, BadArgumentsFailWithAnErrorLineAndNoOutput) {
  const std::string input = Write("in.txt", "x\r\n");
  const struct {
    QStringList args;
    const char* in_error;
  } cases[] = {
      {{"1", "u", "t", "1", "folvet-set=NoSuchSet", QString::fromStdString(input)}, "NoSuchSet"},
      {{"1", "u", "t", "many", ""}, "many"},
      {{"1", "u", "t"}, "folvettopdf"},
      {{"1", "u", "t", "1", "", QString::fromStdString(input + ".missing")}, "ERROR:"},
  };
  for (const auto& c : cases) {
    const FilterRun run = RunFilter(c.args);
    EXPECT_EQ(run.status, 1) << c.in_error;
    EXPECT_TRUE(run.pdf.empty()) << c.in_error;
    EXPECT_NE(ErrorLines(run.err).find(c.in_error), std::string::npos) << run.err;
  }
}

TEST_F(CupsFilterTest, CancelledJobStopsAndLeavesNothing) {
  // Long enough that the job is still drawing when the server cancels it.
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "cancel me " + std::to_string(i) + "\n";
  const std::string input = Write("long.txt", text);
  QProcess p;
  p.setProcessEnvironment(FilterEnvironment());
  p.start(kFilter, {"1", "u", "long.txt", "1", "", QString::fromStdString(input)});
  ASSERT_TRUE(p.waitForStarted(60000));
  // The filter reports its progress every 100 sheets: it is drawing.
  std::string err;
  QElapsedTimer clock;
  clock.start();
  p.setReadChannel(QProcess::StandardError);
  while (err.find("INFO:") == std::string::npos && clock.elapsed() < 120000 &&
         p.state() == QProcess::Running) {
    p.waitForReadyRead(1000);
    err += p.readAllStandardError().toStdString();
  }
  ASSERT_NE(err.find("INFO:"), std::string::npos) << "no progress within 120 s: " << err;
  p.terminate();  // what the server does to cancel a job
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no part of a PDF";
  EXPECT_NE(ErrorLines(err + p.readAllStandardError().toStdString()), "");
  EXPECT_TRUE(QDir(dir.path() + "/tmp").isEmpty()) << "the job's folder goes";
}

// --- through the private CUPS server -------------------------------------------------

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool RunQuietly(const QString& program, const QStringList& args) {
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A queue of the test's own that keeps the PDF a job's filters made (file device, a
// printer that takes PDF as it is), so the filter's output can be read back.
class CupsServerFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EnvText("FOLVET_TEST_CUPS_UNAVAILABLE").empty())
      GTEST_SKIP() << EnvText("FOLVET_TEST_CUPS_UNAVAILABLE");
    if (EnvText("FOLVET_TEST_CUPS_FILTER").empty())
      GTEST_SKIP() << "no private CUPS server with the filter (run under scripts/private-cups)";
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup);
    out = dir.path() + "/job.pdf";
    const QString ppd = dir.path() + "/pdf.ppd";
    {
      QFile f(ppd);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(
          "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
          "*PCFileName: \"FOLVTEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
          "*ModelName: \"PDF keeper\"\n*ShortNickName: \"PDF keeper\"\n"
          "*NickName: \"PDF keeper\"\n*PSVersion: \"(3010.000) 0\"\n"
          "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
          "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
          "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
          "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
          "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n");
    }
    queue = QString("folvet-filter-%1").arg(getpid());
    ASSERT_TRUE(RunQuietly("lpadmin", {"-p", queue, "-E", "-v", "file://" + out, "-P", ppd, "-o",
                                       "printer-error-policy=abort-job"}));
  }
  void TearDown() override {
    if (!queue.isEmpty()) RunQuietly("lpadmin", {"-x", queue});
  }
  bool Unfinished() {
    QProcess lpstat;
    lpstat.start("lpstat", {"-W", "not-completed", "-o", queue});
    if (!lpstat.waitForFinished(10000)) return true;
    return !lpstat.readAllStandardOutput().trimmed().isEmpty();
  }
  // Sends `file` with `options` and waits until the queue has no unfinished job.
  bool Print(const QString& file, const QStringList& options) {
    QFile::remove(out);
    QStringList args = {"-d", queue};
    for (const QString& o : options) args << "-o" << o;
    args << file;
    if (!RunQuietly("lp", args)) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
      if (!Unfinished()) return true;
      QThread::msleep(200);
    }
    return false;
  }
  QString Write(const QString& name, const std::string& bytes) {
    const QString path = dir.path() + "/" + name;
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
    return path;
  }
  std::string ServerLog() {
    QFile log(QFileInfo(QString::fromStdString(EnvText("CUPS_SERVER"))).absolutePath() +
              "/log/error_log");
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
  }

  QTemporaryDir dir;
  QString out;
  QString queue;
};

TEST_F(CupsServerFilter, PlainTextJobsPrintWithFolvetsLayout) {
  const struct {
    const char* what;
    std::string bytes;
    QStringList options;
  } cases[] = {
      {"Shift-JIS", kSjis + "\r\n" + kAscii + "\r\n", {"folvet-set=A4Port2"}},
      {"UTF-8", kUtf8 + "\n" + kAscii + "\n", {}},
  };
  for (const auto& c : cases) {
    const QString file = Write("notes.txt", c.bytes);
    ASSERT_TRUE(Print(file, c.options)) << c.what << " did not end within 120 s";
    ASSERT_TRUE(QFile::exists(out)) << c.what << "\n" << ServerLog();
    const std::string pdf = out.toStdString();
    EXPECT_NE(RunTool("pdfinfo", {out}).find("Folvet"), std::string::npos)
        << c.what << ": the server chose another filter\n"
        << RunTool("pdfinfo", {out});
    ExpectJapaneseInItsCells(pdf, c.what);
  }
}

TEST_F(CupsServerFilter, BadSetFailsTheJobWithItsErrorWithoutHanging) {
  const QString file = Write("bad.txt", "x\n");
  QFile::remove(out);
  ASSERT_TRUE(RunQuietly("lp", {"-d", queue, "-o", "folvet-set=NoSuchSet", file}));
  // The server keeps a job whose filter failed, marked with the error, and its state
  // message is the filter's ERROR line.
  std::string status;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 120000) {
    QProcess lpstat;
    lpstat.start("lpstat", {"-l", "-o", queue});
    lpstat.waitForFinished(10000);
    status = lpstat.readAllStandardOutput().toStdString();
    if (status.find("job-completed-with-errors") != std::string::npos || !Unfinished()) break;
    QThread::msleep(200);
  }
  EXPECT_NE(status.find("NoSuchSet"), std::string::npos) << status;
  EXPECT_NE(ServerLog().find("NoSuchSet"), std::string::npos) << ServerLog();
  EXPECT_FALSE(QFile::exists(out) && QFileInfo(out).size() > 0) << "nothing printed";
  // The queue goes on with the next job once that one is cancelled.
  ASSERT_TRUE(RunQuietly("cancel", {"-a", queue}));
  EXPECT_TRUE(Print(Write("good.txt", "fine\n"), {}));
  EXPECT_TRUE(QFile::exists(out)) << ServerLog();
}

}  // namespace
}  // namespace folvet::print_testing
