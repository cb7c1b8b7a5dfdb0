#include "folvet/print/qt/print_device.h"

#include <malloc.h>
#include <unistd.h>

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "folvet/print/qt/printers.h"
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
  job.layout = *layout;
  return job;
}

std::string PortName(const JobPrinter& printer) {
  if (IsPdfPrinter(printer.identity.Device)) return PdfOutputFolder(printer.identity.Output);
  return printer.identity.Output;
}

QtPrintJobDevice::QtPrintJobDevice(JobPrinter printer) : printer_(std::move(printer)) {}

QtPrintJobDevice::~QtPrintJobDevice() {
  if (painter_) AbortDoc();
}

bool QtPrintJobDevice::StartDoc(const std::string& title, const std::string& output_file) {
  title_ = title;
  const std::string& device = printer_.identity.Device;
  if (!output_file.empty()) {
    pdf_path_ = output_file;
  } else if (IsPdfPrinter(device)) {
    const std::string folder = PdfOutputFolder(printer_.identity.Output);
    platform::MakePath(folder);
    pdf_path_ = UniqueOutputPath(folder, title, ".pdf", [](const std::string& p) {
      return QFileInfo::exists(QString::fromStdString(p));
    });
  } else {
    error_ = CheckCupsQueue(device);
    if (!error_.empty()) return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvet-job-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      error_ = "no temporary file for the job";
      return false;
    }
    close(fd);
    pdf_path_ = name.data();
    to_cups_ = true;
  }
  // Qt's PDF writer grows and frees large page buffers on every page; letting the heap
  // keep them instead of handing them back to the system each time saves a page fault
  // storm on long jobs.
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  qprinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  qprinter_->setOutputFormat(QPrinter::PdfFormat);
  qprinter_->setOutputFileName(QString::fromStdString(pdf_path_));
  qprinter_->setPageLayout(printer_.layout);
  qprinter_->setDocName(QString::fromStdString(title));
  qprinter_->setCreator("Folvet");
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(qprinter_.get())) {
    error_ = "cannot write " + pdf_path_;
    painter_.reset();
    if (to_cups_) std::remove(pdf_path_.c_str());
    return false;
  }
  dc_ = std::make_unique<PrintDc>(painter_.get());
  first_page_ = true;
  return true;
}

bool QtPrintJobDevice::StartPage() {
  if (!painter_) return false;
  // The painter starts on the first page; every later one is a new page.
  if (!first_page_ && !qprinter_->newPage()) return false;
  first_page_ = false;
  return true;
}

void QtPrintJobDevice::Finish() {
  dc_.reset();
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
}

bool QtPrintJobDevice::EndDoc() {
  if (!painter_) return false;
  dc_.reset();
  const bool written = painter_->end();
  painter_.reset();
  if (!written) {
    error_ = "cannot write " + pdf_path_;
    std::remove(pdf_path_.c_str());
    return false;
  }
  if (!to_cups_) {
    written_file_ = pdf_path_;
    return true;
  }
  error_ = SubmitToCups(printer_.identity.Device, pdf_path_, title_, printer_.settings);
  std::remove(pdf_path_.c_str());
  return error_.empty();
}

void QtPrintJobDevice::AbortDoc() {
  // Qt's PDF writer cannot take a page back: finish the file and throw it away, so an
  // aborted job leaves nothing behind and reaches no queue.
  Finish();
  if (!pdf_path_.empty()) std::remove(pdf_path_.c_str());
}

}  // namespace folvet
