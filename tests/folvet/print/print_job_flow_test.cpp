// Print jobs as the user sees them: the print command's dialog, the progress dialog and
// its abort button, print files, failures that show the job message, and printers that
// are gone.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "folvet/res/resource.h"
#include "folvet/ui/main_frame.h"
#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::A4SheetsTest;
using print_testing::PdfPages;
using print_testing::PdfText;

// The tests compare the whole message list with these strings, so a changed character, half-width
// kana included, fails them. The first belongs to a job that could not start (kStartFailed), the
// second to one that started but could not be finished (kEndFailed).
constexpr char kJobFailed[] = "印刷ｼﾞｮﾌﾞを開始できませんでした。";
constexpr char kJobIncomplete[] = "印刷ｼﾞｮﾌﾞを完了できませんでした。";

std::string Lines(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "line " + std::to_string(k) + "\r\n";
  return text;
}

class PrintFlow : public A4SheetsTest {
 protected:
  // Two full sheets and one line more: if lps were 60, 121 lines would put a single line on sheet
  // 3. The page ranges, progress values and page hooks in the tests below count on exactly three
  // sheets.
  CFolvetView* ThreeSheets(const std::string& name = "three.txt") {
    CFolvetView* view = f.Open(f.Write(name, Lines(lps * 2 + 1)));
    EXPECT_EQ(view->GetDocument()->doc().m_nSheets, 3);
    return view;
  }
};

// The print commands as the menu and tool bar give them, through the application's own
// route: each reaches the printing object the application was made with, and the window's
// commands follow the job (disabled while it runs, enabled again after).
TEST_F(PrintFlow, PrintCommandsThroughTheRoutePrint) {
  ThreeSheets("routed.txt");
  ASSERT_TRUE(f.app->UpdateCommand(res::ID_FILE_PRINT).enabled);
  int started = 0, ended = 0;
  QObject::connect(&f.app->printing(), &CFolvetPrinting::printingStarted, [&] { ++started; });
  QObject::connect(&f.app->printing(), &CFolvetPrinting::printingEnded, [&] { ++ended; });
  // Returning true stands for OK in the dialog. The callback stays set for the direct print too,
  // so only the asked list shows that the second command did not open the dialog.
  f.dialogs.print_job = [](PrintDlgData&, PrintInfo&) { return true; };
  f.app->OnCommand(res::ID_FILE_PRINT);
  f.app->OnCommand(res::ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(f.dialogs.asked, std::vector<std::string>{"print"}) << "direct print asks nothing";
  const std::string first = f.pdf_dir.filePath("routed.txt.pdf").toStdString();
  const std::string second = f.pdf_dir.filePath("routed.txt (2).pdf").toStdString();
  // The later file comes first because the names differ after "routed.txt", where the space of "
  // (2).pdf" sorts before the dot of ".pdf".
  EXPECT_EQ(f.Pdfs(), (std::vector<std::string>{second, first}));
  EXPECT_EQ(PdfPages(second), 3);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(ended, 2);
  // Cancel in the dialog prints nothing and starts no job.
  f.dialogs.print_job = nullptr;
  f.app->OnCommand(res::ID_FILE_PRINT);
  // The counts carry on from the two jobs above, so two files and two starts mean that this
  // command added neither.
  EXPECT_EQ(f.Pdfs().size(), 2u);
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(f.messages.empty());
}

TEST_F(PrintFlow, InteractiveJobShowsDialogAndProgress) {
  CFolvetView* view = ThreeSheets();
  int dialogs = 0;
  f.dialogs.print_job = [&](PrintDlgData& data, PrintInfo& info) {
    ++dialogs;
    EXPECT_EQ(info.nMinPage, 1);
    EXPECT_EQ(info.nMaxPage, 3);
    // At first the dialog opens on the default printer: here the built-in one.
    auto names = ParseDevNames(data.hDevNames.value_or(""));
    // names is tested before it is dereferenced, so printer names that are missing or cannot be
    // parsed fail the check instead of crashing the test.
    EXPECT_TRUE(names && names->device == kPdfPrinterName);
    return true;
  };
  std::vector<std::string> lines;
  std::vector<int> bar;
  bool disabled = false;
  // The hook runs during the job, once for each page, with the number of pages printed so far.
  // Whatever the test wants to know about the progress dialog has to be gathered here, because
  // progress_dialog() is null again once PrintDocument returns.
  f.OnPage([&](int printed) {
    CPrintProgressDlg* dlg = f.printing().progress_dialog();
    // A failed ASSERT leaves only this lambda and the job goes on. The check on the size of lines
    // after the job then stops the test before lines[0] is read.
    ASSERT_NE(dlg, nullptr);
    if (printed == 1) {
      lines = {dlg->ControlAs<QLabel>(1018)->text().toStdString(),
               dlg->ControlAs<QLabel>(1019)->text().toStdString()};
      disabled = !f.app->m_pMainWnd->isEnabled();
      EXPECT_TRUE(dlg->isVisible());
      EXPECT_TRUE(dlg->ControlAs<QAbstractButton>(2)->isEnabled()) << "中断 stays usable";
    }
    bar.push_back(dlg->m_progress->value());
    EXPECT_EQ(dlg->m_progress->maximum(), 3);
  });
  f.printing().PrintDocument(*view);

  EXPECT_EQ(dialogs, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "three.txt を");
  // For the built-in printer the second line names the folder the PDF goes to; a job printed to a
  // file shows the full path of that file instead.
  EXPECT_EQ(lines[1], f.pdf_dir.path().toStdString() + " で印刷中");
  EXPECT_TRUE(disabled);
  EXPECT_EQ(bar, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(f.app->m_pMainWnd->isEnabled());
  EXPECT_EQ(f.printing().progress_dialog(), nullptr);
  ASSERT_EQ(f.Pdfs().size(), 1u);
  EXPECT_EQ(PdfPages(f.Pdfs()[0]), 3);
}

TEST_F(PrintFlow, QuietJobShowsNothingAndUsesTheSetsPrinter) {
  CFolvetView* view = ThreeSheets();
  bool asked = false;
  f.dialogs.print_job = [&](PrintDlgData&, PrintInfo&) {
    asked = true;
    // Were the dialog asked after all, this answer would cancel the job, and the count of PDFs
    // would fail along with asked.
    return false;
  };
  bool disabled = false;
  f.OnPage([&](int) {
    EXPECT_EQ(f.printing().progress_dialog(), nullptr);
    // The flag keeps a true from an earlier page, so a window disabled during just one page still
    // fails the test.
    disabled = disabled || !f.app->m_pMainWnd->isEnabled();
  });
  f.PrintQuiet(*view);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(disabled);
  EXPECT_EQ(f.Pdfs().size(), 1u);
}

TEST_F(PrintFlow, CancelledDialogPrintsNothing) {
  CFolvetView* view = ThreeSheets();
  f.dialogs.print_job = [](PrintDlgData&, PrintInfo&) { return false; };
  f.printing().PrintDocument(*view);
  EXPECT_TRUE(f.Pdfs().empty());
  EXPECT_TRUE(f.messages.empty());
  EXPECT_FALSE(f.printing().last_job().started);
}

TEST_F(PrintFlow, HeadlessInteractivePrintActsCancelled) {
  CFolvetView* view = ThreeSheets();
  f.dialogs.can_wait = false;
  f.printing().PrintDocument(*view);
  EXPECT_TRUE(f.Pdfs().empty());
}

TEST_F(PrintFlow, AbortAfterFirstPageThrowsTheJobAway) {
  CFolvetView* view = ThreeSheets();
  f.dialogs.print_job = [](PrintDlgData&, PrintInfo&) { return true; };
  int pages = 0;
  f.OnPage([&](int printed) {
    pages = printed;
    // The click arrives from inside the page hook, while the job is still running. Had the job
    // gone on, the hook would have run again and set pages to 2 or 3.
    if (printed == 1) f.printing().progress_dialog()->ControlAs<QAbstractButton>(2)->click();
  });
  f.printing().PrintDocument(*view);
  EXPECT_EQ(pages, 1) << "the job ends after the page in progress";
  EXPECT_EQ(f.printing().last_job().result, PrintJobResult::kAborted);
  EXPECT_TRUE(f.messages.empty());
  EXPECT_TRUE(f.Pdfs().empty()) << "an aborted job leaves no file";
  // QDir leaves hidden files out unless asked, so QDir::Hidden is needed to catch a temporary file
  // whose name starts with a dot.
  EXPECT_EQ(QDir(f.pdf_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{})
      << "nor its temporary file";
  EXPECT_TRUE(f.app->m_pMainWnd->isEnabled());
}

TEST_F(PrintFlow, JobThatFailsAfterItStartedSaysSoAndLeavesNothing) {
  CFolvetView* view = ThreeSheets();
  const std::string target = f.dir.filePath("out/printed.pdf").toStdString();
  // The print file gets a folder to itself, so the listing at the end shows only what the job left
  // behind and not the printed document.
  QDir(f.dir.path()).mkdir("out");
  f.dialogs.print_job = [](PrintDlgData& data, PrintInfo&) {
    data.print_to_file = true;
    return true;
  };
  f.dialogs.print_file = [&](const std::string&) { return target; };
  // While the pages are drawn, a folder takes the print file's name: the finished PDF
  // cannot be put there.
  f.OnPage([&](int printed) {
    // By page 2 the job has started and a page is still to come, so the blocked name can only show
    // up when the job is finished: kEndFailed, not kStartFailed.
    if (printed == 2) {
      // A file already standing under this name would keep mkpath from making the folder; if there
      // is none, remove fails without harm.
      std::remove(target.c_str());
      QDir().mkpath(QString::fromStdString(target));
    }
  });
  f.printing().PrintDocument(*view);
  EXPECT_TRUE(f.printing().last_job().started);
  EXPECT_EQ(f.printing().last_job().result, PrintJobResult::kEndFailed);
  EXPECT_TRUE(f.printing().last_job().written_file.empty());
  EXPECT_EQ(f.messages, std::vector<std::string>{kJobIncomplete});
  // The folder that blocks the name is still there, but QDir::Files does not list folders, so an
  // empty list means that no file is left.
  EXPECT_EQ(QDir(f.dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{})
      << "the half-made file is gone";
  EXPECT_TRUE(f.app->m_pMainWnd->isEnabled());
}

TEST_F(PrintFlow, PdfNameShownInTheDialogIsWrittenAndATypedNameIsHonoured) {
  CFolvetView* view = ThreeSheets("memo.txt");
  std::string shown;
  std::string typed;
  f.dialogs.print_job = [&](PrintDlgData& data, PrintInfo&) {
    shown = data.output_file;
    // One callback serves all the interactive jobs here: while typed is empty the proposed name
    // stands, and once it is set it replaces the proposal.
    if (!typed.empty()) data.output_file = typed;
    return true;
  };
  int file_dialogs = 0;
  f.dialogs.print_file = [&](const std::string&) {
    ++file_dialogs;
    // An empty name counts as cancel, so a job that did open the file dialog would also fail to
    // write its PDF.
    return std::string();
  };
  auto status = [&] { return f.app->m_pMainWnd->statusBar()->currentMessage().toStdString(); };

  const std::string first = f.pdf_dir.filePath("memo.txt.pdf").toStdString();
  f.printing().PrintDocument(*view);
  EXPECT_EQ(shown, first) << "the dialog shows the name the job writes";
  EXPECT_EQ(f.printing().last_job().written_file, first);
  EXPECT_EQ(status(), first + " に出力しました。");

  const std::string second = f.pdf_dir.filePath("memo.txt (2).pdf").toStdString();
  f.printing().PrintDocument(*view);
  EXPECT_EQ(shown, second) << "the next free name, never the earlier file";
  EXPECT_EQ(f.printing().last_job().written_file, second);

  // A name typed in the dialog is the file written, without a second file dialog.
  typed = f.dir.filePath("chosen name.pdf").toStdString();
  f.printing().PrintDocument(*view);
  EXPECT_EQ(f.printing().last_job().written_file, typed);
  EXPECT_EQ(PdfPages(typed), 3);
  EXPECT_EQ(file_dialogs, 0);
  EXPECT_EQ(status(), typed + " に出力しました。");
  // The typed name lies outside the PDF folder, so that folder still holds the first two files,
  // and the quiet job below takes number 3, not 4.
  EXPECT_EQ(f.Pdfs(), (std::vector<std::string>{second, first}));

  // Quiet jobs (resident mode, the command line) say where their PDF went too.
  f.PrintQuiet(*view);
  const std::string third = f.pdf_dir.filePath("memo.txt (3).pdf").toStdString();
  EXPECT_EQ(status(), third + " に出力しました。");
}

TEST_F(PrintFlow, ProgressDialogIsWideEnoughForALongPath) {
  CFolvetView* view = ThreeSheets();
  const std::string deep =
      f.dir.filePath("ずっと長いフォルダの名前/another rather long folder name/印刷").toStdString();
  setenv(kPdfFolderVariable, deep.c_str(), 1);
  f.dialogs.print_job = [](PrintDlgData&, PrintInfo&) { return true; };
  bool checked = false;
  f.OnPage([&](int printed) {
    if (printed != 1) return;
    CPrintProgressDlg* dlg = f.printing().progress_dialog();
    for (int id : {1018, 1019}) {
      QLabel* line = dlg->ControlAs<QLabel>(id);
      // The label must be at least as wide as its text in its own font, or the path would be cut
      // off. The next check keeps the label inside the dialog, so widening the label alone is not
      // enough.
      EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text()))
          << line->text().toStdString();
      EXPECT_LE(line->geometry().right(), dlg->width());
    }
    EXPECT_EQ(dlg->ControlAs<QLabel>(1019)->text().toStdString(), deep + " で印刷中");
    checked = true;
  });
  f.printing().PrintDocument(*view);
  // The checks sit in the hook and would pass unnoticed if it never ran; this shows that page 1
  // was reached.
  EXPECT_TRUE(checked);
}

TEST_F(PrintFlow, PrintToFileProposesOutputPrnAndShowsThePath) {
  CFolvetView* view = ThreeSheets();
  f.dialogs.print_job = [](PrintDlgData& data, PrintInfo& info) {
    data.print_to_file = true;
    // Sheets 2 and 3 of three make a PDF of two pages, yet the footer keeps the document's own
    // numbering: the first page printed reads "Page 2 of 3".
    info.nFromPage = 2;
    info.nToPage = 3;
    return true;
  };
  const std::string target = f.dir.filePath("job.prn").toStdString();
  std::string proposed;
  f.dialogs.print_file = [&](const std::string& name) {
    proposed = name;
    return target;
  };
  std::string printer_line;
  f.OnPage([&](int) {
    printer_line = f.printing().progress_dialog()->ControlAs<QLabel>(1019)->text().toStdString();
  });
  f.printing().PrintDocument(*view);
  EXPECT_EQ(proposed, "Output.prn");
  EXPECT_EQ(printer_line, target + " で印刷中");
  EXPECT_EQ(PdfPages(target), 2) << "pages 2 to 3";
  EXPECT_NE(PdfText(target).find("Page 2 of 3"), std::string::npos);
  EXPECT_TRUE(f.Pdfs().empty());

  // Cancelling the file dialog stops the job.
  f.dialogs.print_file = [](const std::string&) { return ""; };
  f.printing().PrintDocument(*view);
  EXPECT_FALSE(f.printing().last_job().started);
}

TEST_F(PrintFlow, UnwritableFolderShowsTheJobMessageAlsoWhenQuiet) {
  CFolvetView* view = ThreeSheets();
  // A folder below a plain file can be made by nobody, root included.
  const std::string locked = f.Write("plain-file", "x") + "/pdf";
  setenv(kPdfFolderVariable, locked.c_str(), 1);
  f.PrintQuiet(*view);
  EXPECT_EQ(f.messages, std::vector<std::string>{kJobFailed});
  EXPECT_EQ(f.printing().last_job().result, PrintJobResult::kStartFailed);
  EXPECT_TRUE(f.app->m_pMainWnd->isEnabled());

  // Without this the message of the quiet job would still be in the list, and the comparison
  // below, which wants exactly one, would fail.
  f.messages.clear();
  f.dialogs.print_job = [](PrintDlgData&, PrintInfo&) { return true; };
  f.printing().PrintDocument(*view);
  EXPECT_EQ(f.messages, std::vector<std::string>{kJobFailed});
  EXPECT_TRUE(f.app->m_pMainWnd->isEnabled()) << "enabled again after the failed start";
}

TEST_F(PrintFlow, PrinterThatIsGoneMeasuresZeroAndPrintsNothing) {
  CDeviceSet& set = f.app->m_dlgDeviceSet.Set();
  set.Driver = "Old";
  set.Device = "no-such-queue-here";
  set.Output = "ipp://nowhere/";
  set.SizeValid = false;
  f.app->m_dlgDeviceSet.UpdatePageSize();
  EXPECT_EQ(set.HorzSize, 0);
  EXPECT_EQ(set.VertSize, 0);
  // Opened only after the page size has become zero, so laying out a document for a printer
  // without a page is tried as well.
  CFolvetView* view = f.Open(f.Write("gone.txt", Lines(5)));
  ASSERT_NE(view, nullptr);
  f.PrintQuiet(*view);
  f.printing().OnFilePrintDirect(*view);
  EXPECT_TRUE(f.Pdfs().empty());
  EXPECT_TRUE(f.messages.empty()) << "no printer DC: nothing printed, nothing shown";
}

TEST_F(PrintFlow, LongTitleIsCutForTheJobAndTheProgressDialog) {
  const std::string name = std::string(36, 'n') + ".txt";  // 40 bytes
  CFolvetView* view = f.Open(f.Write(name, Lines(2)));
  ASSERT_NE(view, nullptr);
  f.printing().OnFilePrintDirect(*view);
  // The cut falls inside the run of 36 n's: 31 of them remain and ".txt" is lost, so the PDF is
  // named 31 n's and ".pdf".
  EXPECT_EQ(f.printing().last_job().title, name.substr(0, 31));
  ASSERT_EQ(f.Pdfs().size(), 1u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(f.Pdfs()[0])).fileName().toStdString(),
            name.substr(0, 31) + ".pdf");
}

}  // namespace
}  // namespace folvet
