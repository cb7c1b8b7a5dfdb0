/*
 * Turns the print dialog's data into a job printer, then runs the job by writing a PDF and, for a
 * printer other than the built-in one, submitting that PDF to CUPS. StartDoc picks the path and
 * opens the document, pages are drawn between StartPage and EndPage, and EndDoc finishes the file
 * and delivers it. A live dc_ marks a job that has started; without it the page calls and EndDoc
 * return false.
 */
#include "folvet/print/qt/print_device.h"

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
  // A block that DevModeLength rejects is treated as if the dialog had none, so the found
  // printer's own block, if there is one, stays in the identity and supplies the settings.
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
  // EndDoc clears doc_, so a PDF that was finished is not removed here; only a job still open is
  // aborted.
  if (doc_) AbortDoc();
}

bool QtPrintJobDevice::StartDoc(const std::string& title, const std::string& output_file) {
  title_ = title;
  const std::string& device = printer_.identity.Device;
  // An explicit file wins over the kind of printer: even for a CUPS queue, to_cups_ is not set on
  // this path and the PDF stays where the caller asked.
  if (!output_file.empty()) {
    pdf_path_ = output_file;
  } else if (IsPdfPrinter(device)) {
    const std::string folder = PdfOutputFolder(printer_.identity.Output);
    platform::MakePath(folder);
    pdf_path_ = UniqueOutputPath(folder, title, ".pdf", [](const std::string& p) {
      return QFileInfo::exists(QString::fromStdString(p));
    });
  } else {
    // The queue is checked before anything is created, so an unusable one ends the job with no
    // temporary file to clear up.
    error_ = CheckCupsQueue(device);
    if (!error_.empty()) return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvet-job-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated buffer.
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
  doc_ = std::make_unique<pdf::PdfDocument>();
  const platform::Status opened = doc_->Open(pdf_path_);
  if (!opened) {
    error_ = opened.message();
    doc_.reset();
    // Only the temporary file made above is removed; a path the caller named is left alone when it
    // cannot be opened.
    if (to_cups_) std::remove(pdf_path_.c_str());
    return false;
  }
  // The paper's full size and, from its corner, the printable area the device's origin
  // and clip box stand for.
  const QRectF page = printer_.layout.fullRect(QPageLayout::Point);
  const QRectF printable = printer_.layout.paintRect(QPageLayout::Point);
  // The device context gets a bare pointer to the document, so doc_ must outlive dc_; EndDoc and
  // AbortDoc reset them in that order.
  dc_ = std::make_unique<PdfDc>(doc_.get(), page.size(), printable);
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
  if (!written) {
    error_ = written.message();
    // An incomplete PDF is removed whichever way its path was chosen, and it is not submitted.
    std::remove(pdf_path_.c_str());
    return false;
  }
  if (!to_cups_) {
    written_file_ = pdf_path_;
    return true;
  }
  // An empty text means the queue took the job. The temporary file is removed in either case.
  error_ = SubmitToCups(printer_.identity.Device, pdf_path_, title_, printer_.settings);
  std::remove(pdf_path_.c_str());
  return error_.empty();
}

void QtPrintJobDevice::AbortDoc() {
  // Nothing of an aborted job stays behind or reaches a queue.
  dc_.reset();
  doc_.reset();
  if (!pdf_path_.empty()) std::remove(pdf_path_.c_str());
}

}  // namespace folvet
