// Printing a view's document: the print command with Qt's print dialog, direct print,
// print preview, the print set-up command, and PrintDocument / PrintQuiet with the
// progress dialog (dialog 133). The application owns one; it keeps the application-wide
// printer selection of the print command and whether the user aborted the job in
// progress. Views, the application, the printers and the dialogs are borrowed.
// User-interface thread only.
#pragma once

#include <functional>
#include <string>

#include <QObject>

#include "folvet/print/print_job.h"
#include "folvet/ui/print/print_device.h"
#include "platform/qt/dialog_template.h"

class QProgressBar;

namespace folvet {

class CFolvetApp;
class CFolvetView;
class CPrintPreviewDlg;
class Dialogs;
class QtPrinterSystem;

// The progress dialog of a job: document and printer line, the "中断" button and a bar.
// Modeless; its Cancel (button, Esc, close box) sets `user_abort` (the printing object's
// bUserAbort) and hides it.
class CPrintProgressDlg : public platform::TemplateDialog {
  Q_OBJECT
 public:
  CPrintProgressDlg(QWidget* owner, bool& user_abort);
  // Moves m_strDocument and m_strPrinter into their controls.
  void UpdateData();
  void reject() override;

  QProgressBar* m_progress = nullptr;
  std::string m_strDocument;
  std::string m_strPrinter;

 private:
  bool& user_abort_;
};

// What the last job did (for the command line's diagnostics and for tests).
struct PrintJobReport {
  bool started = false;
  PrintJobResult result = PrintJobResult::kStartFailed;
  std::string title;
  std::string port;
  std::string written_file;  // the PDF written (PDF printer, print file)
  std::string error;
  int pages = 0;
  bool main_window_disabled = false;  // whether the main window was disabled during it
};

// True when the printer took the job (it started and ended as printed).
bool JobPrinted(const PrintJobReport& job);

class CFolvetPrinting : public QObject {
  Q_OBJECT
 public:
  CFolvetPrinting(CFolvetApp& app, QtPrinterSystem& printers, Dialogs& dialogs);

  // Prints a view's document; honours view.m_bQuiet (no dialogs).
  void PrintDocument(CFolvetView& view);
  void OnFilePrint(CFolvetView& view);        // print command, with its dialog
  void OnFilePrintDirect(CFolvetView& view);  // no dialog, the set's printer
  void OnFilePrintPreview(CFolvetView& view);
  // The application-wide selection of the print command, chosen ahead of printing.
  void OnFilePrintSetup(QWidget* parent);

  // The printing hooks of the view. False: nothing is printed.
  bool OnPreparePrinting(CFolvetView& view, PrintInfo& info, PrintDlgData& dlg);
  void OnBeginPrinting(CFolvetView&, const PrintInfo&) {}
  void OnPrint(CFolvetView& view, platform::DeviceContext& dc, const PrintInfo& info);
  void OnEndPrinting(CFolvetView&, const PrintInfo&) {}

  // The selection the print command's dialog opens on and keeps: at first the default
  // printer.
  PrintDlgData& app_printer() { return app_printer_; }
  const PrintJobReport& last_job() const { return last_job_; }
  // The progress dialog of the job in progress (nullptr outside jobs or in quiet mode).
  CPrintProgressDlg* progress_dialog() const { return progress_; }

  // Where quiet jobs go instead of the set's printer for this run (the command line's
  // -o and -P): a PDF file to write, or a CUPS queue. Empty strings: the set's printer.
  void SetQuietTarget(const std::string& output_file, const std::string& queue) {
    quiet_output_ = output_file;
    quiet_queue_ = queue;
  }

  // The user asked to stop the job in progress: cleared when a job starts, set by the
  // progress dialog's "中断" button; read by PrintAbortProc.
  bool user_aborted() const { return bUserAbort; }
  // Lets waiting events through while a job prints; false when the job must stop (the
  // user aborted, or the application is closing down).
  bool PrintAbortProc();

 signals:
  // A job began or ended (also a job that printed nothing); the window's commands
  // follow it.
  void printingStarted();
  void printingEnded();
  // After every printed sheet of a job, with the number printed so far.
  void pagePrinted(int printed);

 private:
  void RunJob(CFolvetView& view, PrintInfo& info);
  // The print command's dialog on the application-wide selection; `title` names the
  // built-in printer's file.
  bool DoPrintDialog(PrintDlgData& dlg, PrintInfo& info, const std::string& title, QWidget* parent);
  std::string AskPrintFile(QWidget* parent);
  // "<path> に出力しました。" in the main frame's status bar.
  void ShowWrittenFile(const std::string& path);
  // The job's error on standard error, then the message box `message`.
  void ReportJobError(QWidget* owner, int message, const char* fallback);

  CFolvetApp& app_;
  QtPrinterSystem& printers_;
  Dialogs& dialogs_;
  PrintDlgData app_printer_;
  bool app_printer_set_ = false;
  PrintJobReport last_job_;
  CPrintProgressDlg* progress_ = nullptr;
  bool bUserAbort = false;
  std::string quiet_output_;
  std::string quiet_queue_;
};

}  // namespace folvet
