// Printing to a real CUPS queue: the private server of scripts/private-cups with a
// cups-pdf queue. A 3-sheet document printed quietly through an output set whose printer
// is that queue must come out of cups-pdf as a 3-page PDF with the document's text.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <cstdlib>

#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PdfPages;
using print_testing::PdfText;
using print_testing::PrintFixture;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

class CupsPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Env("FOLVET_TEST_CUPS_UNAVAILABLE").empty())
      GTEST_SKIP() << Env("FOLVET_TEST_CUPS_UNAVAILABLE");
    queue = Env("FOLVET_TEST_CUPS_QUEUE");
    pdf_dir = Env("FOLVET_TEST_CUPS_PDF_DIR");
    if (queue.empty() || pdf_dir.empty())
      GTEST_SKIP() << "no private CUPS server (run under scripts/private-cups)";
    // Each test starts on a queue that takes and prints jobs, whatever an earlier one
    // left behind (a test that rejects jobs and was cut short, a job whose failure
    // stopped the queue).
    for (const char* command : {"cupsaccept", "cupsenable"})
      ASSERT_EQ(QProcess::execute(command, {QString::fromStdString(queue)}), 0) << command;
    ASSERT_TRUE(f.Start({"/A4Port"}));
  }
  // Makes the current set print on the queue, as the printer command would.
  void UseQueue(const std::string& name) {
    std::optional<PrinterIdentity> printer = f.printers.FindPrinter(name);
    ASSERT_TRUE(printer) << name;
    EXPECT_EQ(printer->Device, name);
    EXPECT_FALSE(printer->Output.empty()) << "the device URI";
    ASSERT_TRUE(f.app->m_dlgDeviceSet.AcceptPrinter(*printer));
  }
  // The PDFs in the queue's folder with their last-write times: cups-pdf names a file
  // after the job's title, so a second job of the same title replaces the first file.
  std::vector<std::string> PdfsInQueueFolder() const {
    std::vector<std::string> out;
    for (const QFileInfo& fi :
         QDir(QString::fromStdString(pdf_dir)).entryInfoList({"*.pdf"}, QDir::Files))
      out.push_back(fi.absoluteFilePath().toStdString() + "|" +
                    std::to_string(fi.lastModified().toMSecsSinceEpoch()));
    return out;
  }
  bool QueueHasUnfinishedJobs() const {
    QProcess lpstat;
    lpstat.start("lpstat", {"-W", "not-completed", "-o", QString::fromStdString(queue)});
    if (!lpstat.waitForFinished(5000)) return true;
    return !lpstat.readAllStandardOutput().trimmed().isEmpty();
  }
  int Sheets() {
    CFolvetView* probe = f.Open(f.Write("probe.txt", "x\r\n"));
    return probe ? probe->geometry().LPS() : 0;
  }

  PrintFixture f;
  std::string queue;
  std::string pdf_dir;
};

TEST_F(CupsPrint, ThreeSheetsReachTheQueueAsThreePages) {
  UseQueue(queue);
  const CDeviceSet& set = f.app->m_dlgDeviceSet.Set();
  EXPECT_GT(set.HorzSize, 150) << "measured on the queue's paper";
  EXPECT_GT(set.VertSize, 200);
  const int lps = Sheets();
  ASSERT_GT(lps, 0);
  std::string text;
  for (int k = 0; k < lps * 2 + 3; ++k)
    text += "cups line " + std::to_string(k) + " 0123456789\r\n";
  CFolvetView* view = f.Open(f.Write("cupsjob.txt", text));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetDocument()->doc().m_nSheets, 3);
  const auto before = PdfsInQueueFolder();

  f.PrintQuiet(*view);
  EXPECT_TRUE(f.messages.empty());
  EXPECT_EQ(f.printing().last_job().result, PrintJobResult::kPrinted)
      << f.printing().last_job().error;

  // cups-pdf writes its file while Ghostscript distils the job, so a file that already
  // parses may still be growing: take it only once the queue has no unfinished job and
  // the file's size has stayed the same for a second.
  std::string pdf;
  qint64 last_size = -1;
  int steady_polls = 0;
  QElapsedTimer clock;
  clock.start();
  while (pdf.empty() && clock.elapsed() < 120000) {
    QThread::msleep(250);
    if (QueueHasUnfinishedJobs()) continue;
    for (const std::string& entry : PdfsInQueueFolder()) {
      if (std::find(before.begin(), before.end(), entry) != before.end()) continue;
      const std::string p = entry.substr(0, entry.rfind('|'));
      const qint64 size = QFileInfo(QString::fromStdString(p)).size();
      steady_polls = size == last_size ? steady_polls + 1 : 0;
      last_size = size;
      if (steady_polls >= 4 && PdfPages(p) > 0) pdf = p;
      break;
    }
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF from cups-pdf in " << pdf_dir << " within 120 s";
  EXPECT_EQ(PdfPages(pdf), 3);
  // cups-pdf distils the job again with Ghostscript, which re-encodes the embedded font
  // subsets: characters come back under other code points, one for one (and one of them
  // as a blank, which cannot be told from the real blanks). Learn the substitution from
  // the first body line and read the job with it, blanks and that one character aside.
  const QStringList printed = QString::fromStdString(PdfText(pdf)).split('\n');
  const QString first = "cups line 0 0123456789";
  QString first_printed;
  for (const QString& l : printed) {
    if (l.trimmed().size() == first.size()) {
      first_printed = l.trimmed();
      break;
    }
  }
  ASSERT_EQ(first_printed.size(), first.size()) << PdfText(pdf).substr(0, 300);
  QMap<QChar, QChar> decode;
  for (int i = 0; i < first.size(); ++i) {
    if (first_printed[i] != ' ') decode[first_printed[i]] = first[i];
  }
  QString decoded;
  for (const QString& l : printed) {
    for (QChar c : l) {
      if (c != ' ') decoded += decode.value(c, '?');
    }
    decoded += '\n';
  }
  for (int k : {0, 1, 10, 100}) {
    QString expected = QString("cups line %1 0123456789").arg(k);
    for (int i = 0; i < first.size(); ++i) {
      if (first_printed[i] == ' ') expected.remove(first[i]);
    }
    EXPECT_TRUE(decoded.contains(expected)) << k << " in " << decoded.left(300).toStdString();
  }
}

TEST_F(CupsPrint, QueueThatRejectsJobsShowsTheJobMessage) {
  UseQueue(queue);
  ASSERT_EQ(QProcess::execute("cupsreject", {QString::fromStdString(queue)}), 0);
  CFolvetView* view = f.Open(f.Write("rejected.txt", "a\r\nb\r\n"));
  ASSERT_NE(view, nullptr);
  f.PrintQuiet(*view);
  EXPECT_EQ(QProcess::execute("cupsaccept", {QString::fromStdString(queue)}), 0);
  EXPECT_EQ(f.messages, std::vector<std::string>{"印刷ｼﾞｮﾌﾞを開始できませんでした。"});
  EXPECT_NE(f.printing().last_job().result, PrintJobResult::kPrinted);
}

TEST_F(CupsPrint, ServerThatIsDownShowsTheJobMessageWithoutHanging) {
  UseQueue(queue);
  CFolvetView* view = f.Open(f.Write("down.txt", "a\r\n"));
  ASSERT_NE(view, nullptr);
  const std::string server = Env("CUPS_SERVER");
  setenv("CUPS_SERVER", (f.dir.path() + "/no-server.sock").toUtf8().constData(), 1);
  f.PrintQuiet(*view);
  setenv("CUPS_SERVER", server.c_str(), 1);
  // libcups reads CUPS_SERVER once per thread; when it kept the live server the job goes
  // through, which is fine too. Either way: an answer, no hang, no crash.
  // Refused at the start, or the queue did not take the finished job.
  const PrintJobResult result = f.printing().last_job().result;
  if (result == PrintJobResult::kStartFailed) {
    EXPECT_EQ(f.messages, std::vector<std::string>{"印刷ｼﾞｮﾌﾞを開始できませんでした。"});
  } else if (result != PrintJobResult::kPrinted) {
    EXPECT_EQ(f.messages, std::vector<std::string>{"印刷ｼﾞｮﾌﾞを完了できませんでした。"});
  }
}

}  // namespace
}  // namespace folvet
