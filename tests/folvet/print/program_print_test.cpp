// The folvet program printing from its command line ("/Hide FILE /Print /Quit") onto the
// built-in PDF printer: long documents print every sheet, and an interrupted job leaves
// neither a broken PDF under its final name nor a temporary file.
#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <string>

#include "print_test_support.h"
#include "program_fixture.h"

namespace folvet::print_testing {
namespace {

// Lines "L0000001".."L<count>", each ending in CR LF.
std::string NumberedLines(int count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 10);
  char line[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "L%07d\r\n", i);
    text += line;
  }
  return text;
}

// A4Port cut down to one line a sheet, without header and footer, so that a short file
// makes a very long document quickly.
void OneLinePerSheet(CDeviceSet& set) {
  set.Row = 10;  // the fewest a layout takes
  set.SpaceAbove = 4;
  set.SpaceBelow = 5;
  set.Dan = 1;
  set.HeaderLeft = set.HeaderCenter = set.HeaderRight = "";
  set.FooterLeft = set.FooterCenter = set.FooterRight = "";
}

std::string PageText(const QString& pdf, int page) {
  return RunTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

TEST(ProgramPrint, DocumentOfMoreThan65536SheetsPrintsEverySheet) {
  // 16-bit page numbers end at 65,535; one sheet past 65,536 shows both limits.
  constexpr int kSheets = 65537;
  FolvetProgram folvet;
  folvet.SaveSet("A4Port", OneLinePerSheet);
  const QString file = folvet.Write("long.txt", NumberedLines(kSheets));
  folvet.Start({"/A4Port", "/Hide", file, "/Print", "/Quit"});
  ASSERT_TRUE(folvet.Finish(600000)) << folvet.Stderr();
  EXPECT_EQ(folvet.ExitCode(), 0) << folvet.Stderr();
  ASSERT_EQ(folvet.PdfFolder(), QStringList{"long.txt.pdf"});
  const QString pdf = folvet.PdfPath("long.txt.pdf");
  EXPECT_EQ(PdfPages(pdf.toStdString()), kSheets);
  for (int sheet : {1, 65535, 65536, kSheets}) {
    char want[16];
    std::snprintf(want, sizeof want, "L%07d", sheet);
    EXPECT_NE(PageText(pdf, sheet).find(want), std::string::npos) << "sheet " << sheet;
  }
}

// The job's temporary file in the PDF folder once it holds `bytes`, or "" after `ms`.
QString WaitForPartialPdf(const FolvetProgram& folvet, qint64 bytes, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    for (const QString& name : folvet.PdfFolder()) {
      if (name.endsWith(".pdf")) return "";  // done already: too late to interrupt
      if (QFileInfo(folvet.PdfPath(name)).size() >= bytes) return name;
    }
    QThread::msleep(50);
  }
  return "";
}

TEST(ProgramPrint, JobEndedBySignalLeavesNeitherPdfNorTemporaryFile) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    FolvetProgram folvet;
    folvet.SaveSet("A4Port", OneLinePerSheet);
    // Long enough that the job is still running when the signal comes.
    const QString file = folvet.Write("long.txt", NumberedLines(400000));
    folvet.Start({"/A4Port", "/Hide", file, "/Print", "/Quit"});
    const QString partial = WaitForPartialPdf(folvet, 256 * 1024, 300000);
    ASSERT_FALSE(partial.isEmpty()) << folvet.PdfFolder().join(",").toStdString();
    EXPECT_FALSE(partial.endsWith(".pdf")) << "written under a temporary name";
    ::kill(static_cast<pid_t>(folvet.process().processId()), sig);
    ASSERT_TRUE(folvet.Finish(60000));
    EXPECT_EQ(folvet.process().exitStatus(), QProcess::CrashExit) << "ended by the signal";
    EXPECT_EQ(folvet.PdfFolder(), QStringList{});
    EXPECT_EQ(folvet.TempFolder(), QStringList{});
  }
}

}  // namespace
}  // namespace folvet::print_testing
