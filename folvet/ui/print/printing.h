// Printing a view's document: the print command with Qt's print dialog, direct print,
// print preview, and PrintDocument / PrintQuiet with the progress dialog (dialog 133).
// One object serves the application; it keeps the application-wide printer selection
// of the print command. Views and the application are borrowed.
#pragma once

#include <functional>
#include <string>

#include "folvet/print/print_job.h"
#include "folvet/ui/app_hooks.h"
#include "folvet/ui/print/print_device.h"
#include "platform/qt/dialog_template.h"

class QProgressBar;

namespace folvet {

class CFolvetApp;
class CFolvetView;
class CPrintPreviewDlg;
class QtPrinterSystem;

// The user asked to stop printing. Cleared when a progress dialog is made, set by its
// "中断" button; read by PrintAbortProc. User-interface thread only.
extern bool bUserAbort;
// Lets waiting events through while a job prints; false when the job must stop (the
// user aborted, or the application is closing down).
bool PrintAbortProc();

const platform::DialogTemplate& PrintProgressTemplate();

// The progress dialog of a job: document and printer line, the "中断" button and a bar.
// Modeless; its Cancel (button, Esc, close box) sets bUserAbort and hides it.
class CPrintProgressDlg : public platform::TemplateDialog {
  Q_OBJECT
 public:
  explicit CPrintProgressDlg(QWidget* owner);
  // Moves m_strDocument and m_strPrinter into their controls.
  void UpdateData();
  void reject() override;

  QProgressBar* m_progress = nullptr;
  std::string m_strDocument;
  std::string m_strPrinter;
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

class CFolvetPrinting : public PrintHooks {
 public:
  CFolvetPrinting(CFolvetApp& app, QtPrinterSystem& printers);

  void PrintDocument(CFolvetView& view) override;
  void OnFilePrint(CFolvetView& view) override;
  void OnFilePrintDirect(CFolvetView& view) override;
  void OnFilePrintPreview(CFolvetView& view) override;
  void OnFilePrintSetup(QWidget* parent) override;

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

  // Replace Qt's print dialog and the print-file dialog (tests). The print dialog gets
  // the application-wide selection and the page numbers, may change both, and returns
  // false for Cancel. The file dialog returns the chosen path, "" for Cancel.
  using PrintDialogFn = std::function<bool(PrintDlgData& data, PrintInfo& info, QWidget* parent)>;
  using PrintFileDialogFn = std::function<std::string(const std::string& proposed, QWidget*)>;
  void SetPrintDialogForTest(PrintDialogFn fn) { print_dialog_ = std::move(fn); }
  void SetPrintFileDialogForTest(PrintFileDialogFn fn) { file_dialog_ = std::move(fn); }
  // Shows the print preview without waiting and hands it over (tests and benchmarks
  // step through it and close it there).
  void SetPreviewObserverForTest(std::function<void(CPrintPreviewDlg&)> fn) {
    preview_observer_ = std::move(fn);
  }
  // Called after every printed page (tests press "中断" from here).
  void SetPageObserverForTest(std::function<void(int printed)> fn) {
    page_observer_ = std::move(fn);
  }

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
  PrintDlgData app_printer_;
  bool app_printer_set_ = false;
  PrintJobReport last_job_;
  CPrintProgressDlg* progress_ = nullptr;
  PrintDialogFn print_dialog_;
  PrintFileDialogFn file_dialog_;
  std::function<void(int)> page_observer_;
  std::function<void(CPrintPreviewDlg&)> preview_observer_;
};

}  // namespace folvet
