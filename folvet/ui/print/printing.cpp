#include "folvet/ui/print/printing.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/sheet/sheet_renderer.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/dialogs/printer_setup.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/print/print_preview.h"
#include "folvet/ui/print/printers.h"

namespace folvet {

CPrintProgressDlg::CPrintProgressDlg(QWidget* owner, bool& user_abort)
    : TemplateDialog(*res::FindDialog(res::IDD_PRINT_PROGRESS), nullptr), user_abort_(user_abort) {
  // A window of its own (not a child of the main window, which is disabled while it is
  // up), placed at its owner's top-left corner and not centred.
  setWindowFlag(Qt::Dialog);
  setModal(false);
  setObjectName("CPrintProgressDlg");
  if (owner) move(owner->mapToGlobal(QPoint(0, 0)));
  m_progress = ControlAs<QProgressBar>(1020);
  if (auto* cancel = ControlAs<QAbstractButton>(2))
    connect(cancel, &QAbstractButton::clicked, this, &CPrintProgressDlg::reject);
  user_abort_ = false;
}

void CPrintProgressDlg::UpdateData() {
  auto* document = ControlAs<QLabel>(1018);
  auto* printer = ControlAs<QLabel>(1019);
  if (!document || !printer) return;
  document->setText(QString::fromStdString(m_strDocument));
  printer->setText(QString::fromStdString(m_strPrinter));
  // A long path must be read whole: the dialog grows to the longer line (up to the
  // screen's width), the bar with it, the button stays in the middle.
  int needed = 0;
  for (QLabel* l : {document, printer})
    needed = std::max(needed, l->fontMetrics().horizontalAdvance(l->text()) + 4);
  const int limit = (screen() ? screen()->availableGeometry().width() : 1600) - width() +
                    document->width() - 2 * document->x();
  const int grow = std::min(needed, limit) - document->width();
  if (grow <= 0) return;
  setFixedSize(width() + grow, height());
  for (QWidget* w : {static_cast<QWidget*>(document), static_cast<QWidget*>(printer),
                     static_cast<QWidget*>(m_progress)})
    if (w) w->resize(w->width() + grow, w->height());
  if (QWidget* cancel = Control(2)) cancel->move(cancel->x() + grow / 2, cancel->y());
}

void CPrintProgressDlg::reject() {
  user_abort_ = true;
  QDialog::reject();
}

namespace {

// The job the view's pages are drawn into, tying the view and its hooks to the loop.
class ViewJobClient : public PrintJobClient {
 public:
  ViewJobClient(CFolvetPrinting& printing, CFolvetView& view, CPrintProgressDlg* progress)
      : printing_(printing), view_(view), progress_(progress) {}

  void OnPrepareDC(platform::DeviceContext& dc, PrintInfo& info) override {
    dc.SetMapMode(platform::MapMode::kLoMetric);
    dc.SetViewportOrg({0, 0});
    // Without a known last page, the first page is the only one.
    if (info.nMaxPage == kLastPageUnknown && info.nCurPage != 1) info.m_bContinuePrinting = false;
  }
  void OnPrint(platform::DeviceContext& dc, const PrintInfo& info) override {
    printing_.OnPrint(view_, dc, info);
  }
  void OnPagePrinted(int printed) override {
    pages_ = printed;
    if (progress_) progress_->m_progress->setValue(printed);
    emit printing_.pagePrinted(printed);
  }
  bool ContinueJob() override { return printing_.PrintAbortProc(); }
  std::unique_ptr<SheetDrawer> NewSheetDrawer() override;
  int pages() const { return pages_; }

 private:
  CFolvetPrinting& printing_;
  CFolvetView& view_;
  CPrintProgressDlg* progress_;
  int pages_ = 0;
};

// Draws the view's sheets on another thread: the document's lines are only read, the
// set and geometry are copies made when the job starts (the window is disabled meanwhile).
class ViewSheetDrawer : public SheetDrawer {
 public:
  ViewSheetDrawer(const CDeviceSet& set, const SheetGeometry& geometry, const CFolvetDoc& doc)
      : set_(set), geometry_(geometry), doc_(doc) {}
  bool Draw(platform::DeviceContext& dc, const PrintInfo& info) override {
    dc.SetMapMode(platform::MapMode::kLoMetric);
    dc.SetViewportOrg({0, 0});
    RenderSheet(dc, set_, geometry_, SheetSource{&doc_.m_lines, &doc_.m_fileStatus},
                info.nCurPage - 1, doc_.code_page());
    return true;
  }

 private:
  const CDeviceSet set_;
  const SheetGeometry geometry_;
  const CFolvetDoc& doc_;
};

std::unique_ptr<SheetDrawer> ViewJobClient::NewSheetDrawer() {
  DocHost* doc = view_.GetDocument();
  if (!doc || !view_.m_pSet) return nullptr;
  return std::make_unique<ViewSheetDrawer>(view_.m_pSet->Set(), view_.geometry(), doc->doc());
}

QWidget* MainWindow(CFolvetApp& app) {
  return app.m_pMainWnd;
}

// The job's title: the document's, else the frame's caption, cut to the job-name limit.
std::string JobTitle(CFolvetView& view) {
  DocHost* doc = view.GetDocument();
  return CutJobTitle(doc ? doc->GetTitle() : view.window()->windowTitle().toStdString());
}

bool FileExists(const std::string& path) {
  return QFileInfo::exists(QString::fromStdString(path));
}

}  // namespace

bool JobPrinted(const PrintJobReport& job) {
  return job.started && job.result == PrintJobResult::kPrinted;
}

CFolvetPrinting::CFolvetPrinting(CFolvetApp& app, QtPrinterSystem& printers, Dialogs& dialogs)
    : app_(app), printers_(printers), dialogs_(dialogs) {}

bool CFolvetPrinting::PrintAbortProc() {
  if (!bUserAbort) QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (QCoreApplication::closingDown()) return false;
  return !bUserAbort;
}

bool CFolvetPrinting::OnPreparePrinting(CFolvetView& view, PrintInfo& info, PrintDlgData& dlg) {
  DocHost* doc = view.GetDocument();
  SetDocumentPageRange(info, doc ? doc->doc().m_nSheets : 0);
  CDeviceSetDlg& sets = view.m_pSet ? *view.m_pSet : app_.m_dlgDeviceSet;
  dlg = PreparePrintDialog(sets.Set());
  if (view.m_bQuiet && !quiet_queue_.empty()) {
    const std::optional<PrinterIdentity> queue = printers_.FindPrinter(quiet_queue_);
    if (!queue) {
      dialogs_.ShowError(
          res::FormatString(res::LoadString(res::IDS_CLI_NO_SUCH_QUEUE), quiet_queue_),
          MainWindow(app_));
      return false;
    }
    dlg.hDevNames = BuildDevNames(queue->Driver, queue->Device, queue->Output);
    dlg.hDevMode = queue->DevMode;
  }
  if (view.m_bQuiet && !quiet_output_.empty()) {
    // A file needs no printer: when the set's is not there, the built-in printer's paper.
    if (!CreatePrinterDC(dlg, printers_)) {
      const PrinterIdentity pdf = PdfPrinterIdentity();
      dlg.hDevNames = BuildDevNames(pdf.Driver, pdf.Device, pdf.Output);
      dlg.hDevMode = pdf.DevMode;
    }
    dlg.output_file = quiet_output_;
  }
  if (info.m_bPreview || info.m_bDirect || view.m_bQuiet) {
    if (!CreatePrinterDC(dlg, printers_)) return false;
    info.nFromPage = info.nMinPage;
    info.nToPage = info.nMaxPage;
    return true;
  }
  info.nFromPage = info.nMinPage;
  info.nToPage = info.nMaxPage;
  return DoPrintDialog(dlg, info, JobTitle(view), &view);
}

void CFolvetPrinting::OnPrint(CFolvetView& view, platform::DeviceContext& dc,
                              const PrintInfo& info) {
  const int keep = view.m_nPage;
  view.m_nPage = info.nCurPage - 1;
  view.OnDraw(dc);
  view.m_nPage = keep;
}

bool CFolvetPrinting::DoPrintDialog(PrintDlgData& dlg, PrintInfo& info, const std::string& title,
                                    QWidget* parent) {
  // The print command opens on the application-wide selection, not the set's printer,
  // and keeps what the user picks for the next time.
  if (!app_printer_set_) {
    std::optional<PrinterIdentity> def = printers_.DefaultPrinter();
    if (def) {
      app_printer_.hDevNames = BuildDevNames(def->Driver, def->Device, def->Output);
      app_printer_.hDevMode = def->DevMode;
    }
    app_printer_set_ = true;
  }
  PrintDlgData choice = app_printer_;
  choice.print_to_file = false;
  // The built-in printer shows the file the job would write: "<title>.pdf" in its folder,
  // numbered past the names that are taken.
  std::optional<JobPrinter> current = CreatePrinterDC(choice, printers_);
  std::string preset_file;
  if (current && IsPdfPrinter(current->identity.Device)) {
    preset_file =
        UniqueOutputPath(PdfOutputFolder(current->identity.Output), title, ".pdf", FileExists);
  }
  choice.output_file = preset_file;
  if (!dialogs_.ChoosePrintJob(choice, info, parent)) return false;
  // The name shown is written as the built-in printer names its files (never over one
  // that appears meanwhile); another name typed there is the file to write.
  if (choice.output_file == preset_file) choice.output_file.clear();
  app_printer_ = choice;
  app_printer_.print_to_file = false;
  app_printer_.output_file.clear();
  dlg = choice;
  return true;
}

std::string CFolvetPrinting::AskPrintFile(QWidget* parent) {
  const std::string proposed = res::LoadString(res::IDS_PRINT_FILE_NAME, "Output.prn");
  return dialogs_.ChoosePrintFile(proposed, parent);
}

void CFolvetPrinting::PrintDocument(CFolvetView& view) {
  PrintInfo info;
  RunJob(view, info);
}

void CFolvetPrinting::OnFilePrint(CFolvetView& view) {
  PrintInfo info;
  RunJob(view, info);
}

void CFolvetPrinting::OnFilePrintDirect(CFolvetView& view) {
  PrintInfo info;
  info.m_bDirect = true;
  RunJob(view, info);
}

void CFolvetPrinting::RunJob(CFolvetView& view, PrintInfo& info) {
  last_job_ = PrintJobReport{};
  PrintDlgData dlg;
  if (!OnPreparePrinting(view, info, dlg)) return;
  std::optional<JobPrinter> printer = CreatePrinterDC(dlg, printers_);
  if (!printer) return;

  std::string output_file = dlg.output_file;
  if (output_file.empty() && dlg.print_to_file) {
    output_file = AskPrintFile(&view);
    if (output_file.empty()) return;
  }
  const std::string title = JobTitle(view);
  const std::string port = output_file.empty() ? PortName(*printer) : output_file;

  const bool quiet = view.m_bQuiet;
  QWidget* main_window = MainWindow(app_);
  // A cancel of an earlier job must not stop this one (a quiet job has no dialog that
  // would clear it).
  bUserAbort = false;
  emit printingStarted();
  QtPrintJobDevice device(*printer);
  OnBeginPrinting(view, info);
  std::unique_ptr<CPrintProgressDlg> progress;
  if (!quiet) {
    if (main_window) main_window->setEnabled(false);
    progress = std::make_unique<CPrintProgressDlg>(&view, bUserAbort);
    progress->m_strDocument = ProgressDocumentLine(title);
    progress->m_strPrinter = ProgressPrinterLine(port);
    progress->UpdateData();
    progress->show();
    progress->repaint();
    progress_ = progress.get();
  }
  last_job_.started = true;
  last_job_.title = title;
  last_job_.port = port;
  last_job_.main_window_disabled = main_window && !main_window->isEnabled();

  if (progress) {
    const PageLoop loop = MakePageLoop(info);
    progress->m_progress->setRange(0, loop.count);
    progress->m_progress->setValue(0);
  }
  ViewJobClient client(*this, view, progress.get());
  const PrintJobResult result = RunPrintJob(device, client, info, title, output_file);
  if (progress) progress->repaint();

  if (main_window) main_window->setEnabled(true);
  OnEndPrinting(view, info);
  progress_ = nullptr;
  progress.reset();

  last_job_.result = result;
  last_job_.pages = client.pages();
  last_job_.written_file = device.written_file();
  last_job_.error = device.error();
  const bool cancelled = bUserAbort || QCoreApplication::closingDown();
  if (result == PrintJobResult::kAborted && !cancelled && last_job_.error.empty()) {
    last_job_.error = "the job stopped after " + std::to_string(client.pages()) + " of " +
                      std::to_string(MakePageLoop(info).count) + " sheets";
  }
  if (!last_job_.written_file.empty()) ShowWrittenFile(last_job_.written_file);
  if (result == PrintJobResult::kStartFailed) {
    ReportJobError(main_window, res::IDS_PRINT_START_FAILED, "印刷ｼﾞｮﾌﾞを開始できませんでした。");
  } else if (result == PrintJobResult::kEndFailed ||
             (result == PrintJobResult::kAborted && !cancelled)) {
    // The job had started: it failed, and says so rather than that it never began.
    ReportJobError(main_window, res::IDS_PRINT_FAILED, "印刷ｼﾞｮﾌﾞを完了できませんでした。");
  }
  emit printingEnded();
}

void CFolvetPrinting::ShowWrittenFile(const std::string& path) {
  // A temporary message of the frame's status bar: it takes the place of "ﾚﾃﾞｨ" until
  // the next message.
  auto* frame = qobject_cast<QMainWindow*>(MainWindow(app_));
  if (!frame) return;
  QString text =
      QString::fromStdString(res::LoadString(res::IDS_PRINT_WRITTEN, "%1 に出力しました。"));
  frame->statusBar()->showMessage(text.replace("%1", QString::fromStdString(path)));
}

void CFolvetPrinting::ReportJobError(QWidget* owner, int message, const char* fallback) {
  if (!last_job_.error.empty()) std::fprintf(stderr, "Folvet: %s\n", last_job_.error.c_str());
  dialogs_.ShowError(res::LoadString(message, fallback), owner);
}

void CFolvetPrinting::OnFilePrintPreview(CFolvetView& view) {
  PrintInfo info;
  info.m_bPreview = true;
  PrintDlgData dlg;
  if (!OnPreparePrinting(view, info, dlg)) return;
  std::optional<JobPrinter> job = CreatePrinterDC(dlg, printers_);
  if (!job || !dialogs_.CanWait()) return;
  // Only the sheet on screen is drawn, when it is shown: nothing is laid out ahead.
  CPrintPreviewDlg preview(
      job->paper, info.nMaxPage,
      [this, &view, info](QPainter& painter, int page) mutable {
        PrintDc dc(&painter);
        ViewJobClient client(*this, view, nullptr);
        info.nCurPage = page + 1;
        client.OnPrepareDC(dc, info);
        OnPrint(view, dc, info);
      },
      MainWindow(app_));
  dialogs_.Exec(preview);
  // Its print button is the print command: the application's printer selection, the
  // built-in printer's own file names.
  if (preview.print_requested()) OnFilePrint(view);
}

void CFolvetPrinting::OnFilePrintSetup(QWidget* parent) {
  // The application-wide selection of the print command, chosen ahead of printing.
  PrintInfo info;
  info.nMinPage = info.nFromPage = 1;
  info.nMaxPage = info.nToPage = 1;
  PrintDlgData dlg;
  DoPrintDialog(dlg, info, "Folvet", parent);
}

}  // namespace folvet
