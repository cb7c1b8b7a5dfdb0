#include "folvet/ui/print/print_device.h"

#include <QFileInfo>
#include <cstdlib>

#include "folvet/ui/print/printers.h"
#include "platform/xdg.h"

namespace folvet {

std::optional<JobPrinter> CreatePrinterDC(const PrintDlgData& data, QtPrinterSystem& printers) {
  if (!data.hDevNames) return std::nullopt;
  std::optional<DevNames> names = ParseDevNames(*data.hDevNames);
  if (!names) return std::nullopt;
  std::optional<PrinterIdentity> found = printers.FindPrinter(names->device);
  if (!found) return std::nullopt;
  std::optional<std::string> devmode;
  if (data.hDevMode && DevModeLength(*data.hDevMode)) devmode = data.hDevMode;
  std::optional<QPageLayout> layout = PrinterPageLayout(names->device, devmode);
  if (!layout) return std::nullopt;
  JobPrinter job;
  job.identity = *found;
  // The names as the dialog had them: the PDF printer's folder is the set's own.
  job.identity.Output = names->output;
  if (devmode) job.identity.DevMode = devmode;
  if (job.identity.DevMode) {
    if (auto f = ParseDevMode(*job.identity.DevMode)) job.settings = *f;
  }
  const QRectF full = layout->fullRect(QPageLayout::Point);
  const QRectF printable = layout->paintRect(QPageLayout::Point);
  job.paper = {full.width(),    full.height(),     printable.left(),
               printable.top(), printable.width(), printable.height()};
  return job;
}

std::string PortName(const JobPrinter& printer) {
  if (IsPdfPrinter(printer.identity.Device)) return PdfOutputFolder(printer.identity.Output);
  return printer.identity.Output;
}

QtPrintJobDevice::QtPrintJobDevice(JobPrinter printer) : printer_(std::move(printer)) {}

QtPrintJobDevice::~QtPrintJobDevice() {
  if (doc_) AbortDoc();
}

bool QtPrintJobDevice::StartDoc(const std::string& title, const std::string& output_file) {
  title_ = title;
  const std::string& device = printer_.identity.Device;
  std::string folder;
  if (!output_file.empty()) {
    print_file_ = output_file;
    folder = QFileInfo(QString::fromStdString(output_file)).absolutePath().toStdString();
  } else if (IsPdfPrinter(device)) {
    pdf_folder_ = PdfOutputFolder(printer_.identity.Output);
    platform::MakePath(pdf_folder_);
    folder = pdf_folder_;
  } else {
    error_ = CheckCupsQueue(device);
    if (!error_.empty()) return false;
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp && *tmp ? tmp : "/tmp";
    to_cups_ = true;
  }
  pending_ = std::make_unique<pdf::PendingFile>(folder);
  if (!pending_->status()) {
    error_ = pending_->status().message();
    pending_.reset();
    return false;
  }
  doc_ = std::make_unique<pdf::PdfDocument>();
  const platform::Status opened = doc_->Open(pending_->path());
  if (!opened) {
    error_ = opened.message();
    doc_.reset();
    pending_.reset();
    return false;
  }
  // The paper's full size and, from its corner, the printable area the device's origin
  // and clip box stand for.
  const PaperPoints& paper = printer_.paper;
  dc_ = std::make_unique<PdfDc>(doc_.get(), QSizeF(paper.width, paper.height),
                                QRectF(paper.printable_left, paper.printable_top,
                                       paper.printable_width, paper.printable_height));
  return true;
}

bool QtPrintJobDevice::StartPage() {
  if (!dc_) return false;
  dc_->StartPage();
  return true;
}

bool QtPrintJobDevice::EndPage() {
  if (!dc_) return false;
  // Out to the file now, so that a long job keeps only the page being drawn in memory.
  dc_->EndPage();
  return true;
}

bool QtPrintJobDevice::EndDoc() {
  if (!dc_) return false;
  const platform::Status written = dc_->Finish(title_);
  dc_.reset();
  doc_.reset();
  // The temporary file goes on every way out but a commit.
  std::unique_ptr<pdf::PendingFile> pending = std::move(pending_);
  if (!written) {
    error_ = written.message();
    return false;
  }
  if (to_cups_) {
    error_ = SubmitToCups(printer_.identity.Device, pending->path(), title_, printer_.settings);
    return error_.empty();
  }
  platform::Status moved;
  if (!print_file_.empty()) {
    moved = pending->CommitReplacing(print_file_);
    if (moved) written_file_ = print_file_;
  } else {
    moved = pending->CommitAsNew(
        [this] {
          return UniqueOutputPath(pdf_folder_, title_, ".pdf", [](const std::string& p) {
            return QFileInfo::exists(QString::fromStdString(p));
          });
        },
        &written_file_);
  }
  if (!moved) error_ = moved.message();
  return moved.ok();
}

void QtPrintJobDevice::AbortDoc() {
  // Nothing of an aborted job stays behind or reaches a queue.
  dc_.reset();
  doc_.reset();
  pending_.reset();
}

}  // namespace folvet
