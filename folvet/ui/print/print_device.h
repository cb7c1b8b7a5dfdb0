// A print job on a real printer: the printer a print dialog's data resolves to, and
// the job device that writes every page into a
// PDF of our own as the page ends: the built-in printer's "<title>.pdf", a print file, or
// a temporary file handed to the CUPS queue when the job ends. The PDF is written under
// a temporary name beside its destination and gets its name only when complete. The
// device owns the document, its device context and that file for the job's length.
#pragma once

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <optional>
#include <string>

#include "folvet/outputset/devmode.h"
#include "folvet/outputset/printer_system.h"
#include "folvet/print/job_printer.h"
#include "folvet/print/pdf/pdf_document.h"
#include "folvet/print/pdf/pending_file.h"
#include "folvet/print/print_job.h"
#include "folvet/print/qt/pdf_dc.h"
#include "folvet/ui/print/print_dc.h"  // the preview draws with it

namespace folvet {

class QtPrinterSystem;

// The printer of a print dialog's data (CreatePrinterDC); nullopt when the data names no
// printer or the printer is not there.
std::optional<JobPrinter> CreatePrinterDC(const PrintDlgData& data, QtPrinterSystem& printers);

// The port text of the progress dialog: the file for the PDF printer is not known before
// the job starts, so its folder stands there; a CUPS queue shows its device URI.
std::string PortName(const JobPrinter& printer);

class QtPrintJobDevice : public PrintJobDevice {
 public:
  explicit QtPrintJobDevice(JobPrinter printer);
  ~QtPrintJobDevice() override;

  bool StartDoc(const std::string& title, const std::string& output_file) override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  void AbortDoc() override;
  platform::DeviceContext& Dc() override { return *dc_; }

  // The PDF the job wrote (the built-in printer's or the print file); empty for CUPS.
  const std::string& written_file() const { return written_file_; }
  // Why StartDoc or EndDoc failed, for standard error.
  const std::string& error() const { return error_; }

 private:
  JobPrinter printer_;
  std::string title_;
  // Where the finished PDF goes: the print file, or the built-in printer's folder (the
  // name is found when the job ends, so that no file made meanwhile is overwritten).
  std::string print_file_;
  std::string pdf_folder_;
  std::unique_ptr<pdf::PendingFile> pending_;
  std::string written_file_;
  std::string error_;
  bool to_cups_ = false;
  std::unique_ptr<pdf::PdfDocument> doc_;
  std::unique_ptr<PdfDc> dc_;
};

}  // namespace folvet
