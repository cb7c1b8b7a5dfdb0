// A job laid out on several threads writes the PDF it writes on one: the same objects
// under the same numbers, whichever thread finished a page first, for the quiet print
// (a window of lines at a time) and for the window's print of a whole document. A job
// stopped in the middle leaves no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "folvet/print/pdf_job_device.h"
#include "folvet/print/pdf_printer.h"
#include "folvet/print/streamed_job.h"
#include "pdf_objects.h"
#include "print_test_support.h"
#include "program_fixture.h"

namespace folvet::print_testing {
namespace {

// Appends whole copies of the piece until at least the given number of bytes is reached, so no
// character is cut in half and the result may run over: a 29-byte line asked for 60000 bytes comes
// 2069 times, 60001 bytes. An empty piece with a size above zero would loop forever.
std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// Lines of ASCII of varied lengths and characters, CR LF.
std::string AsciiText(int lines) {
  std::string out;
  for (int i = 0; i < lines; ++i) {
    out += "line " + std::to_string(i) + " ";
    for (int k = 0; k < i % 61; ++k) out += static_cast<char>('!' + (i * 7 + k * 13) % 94);
    out += "\r\n";
  }
  return out;
}

// "日本語のテキスト、半角ｶﾀｶﾅ" in Shift-JIS.
const std::string kSjisLine =
    "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x81\x41\x94\xbc\x8a\x70"
    "\xb6\xc0\xb6\xc5 ";

struct ThreadCase {
  const char* name;
  const char* set;
  // Left empty when the set is used as it stands; the test then skips SaveSet.
  std::function<void(CDeviceSet&)> change;
  std::string text;
};

TEST(LayoutThreads, QuietPrintOnSeveralThreadsWritesTheSameObjectsAsOnOne) {
  const std::vector<ThreadCase> cases = {
      {"ascii", "A4Port", nullptr, AsciiText(1500)},
      {"shift-jis in two columns", "A4Port2", nullptr, Repeat(kSjisLine + "\r\n", 60000)},
      {"header fields and another face, bold italic", "A4PortSmall",
       [](CDeviceSet& s) {
         s.HeaderLeft = "%f page %n";
         s.HeaderCenter = "Page %n of %N";
         s.FooterLeft = "%Y/%M/%D %h:%T";
         s.Font.lfFaceName = "IPA明朝";
         s.Font.lfWeight = 700;
         s.Font.lfItalic = 1;
       },
       Repeat("abc " + kSjisLine + "\r\n", 40000)},
      {"characters from a fallback face (UTF-8)", "A4Port", nullptr,
       Repeat("Grüße Ωmega ∮ ☃ ♞ Ꭰ ᚠ 日本語\n", 12000)},
      {"a CFF face", "A4Port", [](CDeviceSet& s) { s.Font.lfFaceName = "C059"; }, AsciiText(800)},
  };
  for (const ThreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    FolvetProgram folvet;
    if (c.change) folvet.SaveSet(c.set, c.change);
    const QString file = folvet.Write("in.txt", c.text);
    // Filled in the order of the thread counts: the one-thread PDF first, as the reference. Set
    // and input file stay the same for both runs.
    std::vector<QString> pdfs;
    for (const char* threads : {"1", "3"}) {
      const QString pdf = folvet.PdfPath(QString("threads-") + threads + ".pdf");
      folvet.SetEnv("FOLVET_LAYOUT_THREADS", threads);
      folvet.Start({"-p", "-s", c.set, "-o", pdf, file});
      ASSERT_TRUE(folvet.Finish(300000)) << folvet.Stderr();
      ASSERT_EQ(folvet.ExitCode(), 0) << folvet.Stderr();
      pdfs.push_back(pdf);
    }
    // A job of very few pages could match without the threads ever finishing pages out of order.
    EXPECT_GT(PdfPages(pdfs[1].toStdString()), 3);
    ExpectSameObjects(pdfs[0], pdfs[1]);
  }
}

// The window's print of the whole document, as "/Hide FILE /Print" runs it.
TEST(LayoutThreads, WindowPrintOnSeveralThreadsWritesTheSameObjectsAsOnOne) {
  for (const std::string& text : {AsciiText(2500), Repeat(kSjisLine + "\r\n", 50000)}) {
    PrintFixture f;
    ASSERT_TRUE(f.Start({"/A4Port2"}));
    CFolvetView* view = f.Open(f.Write("doc.txt", text));
    ASSERT_NE(view, nullptr);
    std::vector<QString> pdfs;
    for (const char* threads : {"1", "2", "4"}) {
      setenv("FOLVET_LAYOUT_THREADS", threads, 1);
      f.PrintQuiet(*view);
      // Cleared before the first assertion, since a failing ASSERT returns at once and would leave
      // the setting to later tests in this process.
      unsetenv("FOLVET_LAYOUT_THREADS");
      ASSERT_EQ(f.printing().last_job().result, PrintJobResult::kPrinted) << threads;
      const QString moved = f.dir.filePath(QString("threads-") + threads + ".pdf");
      ASSERT_EQ(f.Pdfs().size(), 1u);
      // Each result is moved away before the next print, because the check above expects exactly
      // one PDF every time round.
      ASSERT_TRUE(QFile::rename(QString::fromStdString(f.Pdfs()[0]), moved));
      pdfs.push_back(moved);
    }
    EXPECT_GT(PdfPages(pdfs[0].toStdString()), 3);
    ExpectSameObjects(pdfs[0], pdfs[1]);
    ExpectSameObjects(pdfs[0], pdfs[2]);
  }
}

TEST(LayoutThreads, JobStoppedInTheMiddleLeavesNoFile) {
  App();
  QTemporaryDir dir;
  const QString text_file = dir.filePath("in.txt");
  {
    // The inner block closes the file, which flushes it, before the document opens it.
    QFile out(text_file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(AsciiText(6000)));
  }
  CDeviceSet set;
  set.Name = "A4Port";
  set.Col = 92;
  set.Row = 70;
  set.Dan = 2;
  set.FooterRight = "Page %n of %N";
  set.HorzSize = 200;
  set.VertSize = 287;
  set.SizeValid = true;
  StreamedDocument doc(set);
  ASSERT_TRUE(doc.Open(text_file.toStdString()).ok());
  // Enough sheets that a stop after 7 falls well inside the job.
  ASSERT_GT(doc.sheets(), 20);
  const QString pdf = dir.filePath("out.pdf");
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    setenv("FOLVET_LAYOUT_THREADS", threads, 1);
    PdfJobDevice device(MakeJobPrinter(PdfPrinterIdentity(), "", std::nullopt,
                                       PdfPrinterPage(std::nullopt).points));
    // Shared by both callbacks through references, so it must outlive the client; it starts at 0
    // again for each thread count. The first callback stores the progress, the second lets the job
    // go on while it is below 7.
    int printed = 0;
    StreamedJobClient client(
        doc, [&printed](int n) { printed = n; }, [&printed] { return printed < 7; });
    PrintInfo info;
    SetDocumentPageRange(info, doc.sheets());
    const PrintJobResult result = RunPrintJob(device, client, info, "job", pdf.toStdString());
    unsetenv("FOLVET_LAYOUT_THREADS");
    EXPECT_EQ(result, PrintJobResult::kAborted);
    // Whatever other threads have laid out by then, one more page handed over would make this 8.
    EXPECT_EQ(printed, 7) << "pages handed over after the stop";
    // Hidden files are listed too, so a leftover under a dot name also fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"in.txt"});
  }
}

}  // namespace
}  // namespace folvet::print_testing
