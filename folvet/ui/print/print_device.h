// A print job on a real printer: the printer a print dialog's data resolves to, and
// the job device that writes every page into a PDF of our own as the page ends: the
// built-in printer's "<title>.pdf", a print file, or a temporary file handed to the CUPS
// queue when the job ends (PdfJobDevice does the writing).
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
#include "folvet/print/pdf/pdf_dc.h"
#include "folvet/print/pdf_job_device.h"
#include "folvet/print/print_job.h"
#include "folvet/ui/print/print_dc.h"  // the preview draws with it

namespace folvet {

class QtPrinterSystem;

// The printer of a print dialog's data (CreatePrinterDC); nullopt when the data names no
// printer or the printer is not there.
std::optional<JobPrinter> CreatePrinterDC(const PrintDlgData& data, QtPrinterSystem& printers);

// The port text of the progress dialog: the file for the PDF printer is not known before
// the job starts, so its folder stands there; a CUPS queue shows its device URI.
std::string PortName(const JobPrinter& printer);

// The job device of the program's printers: the PDF job device, and for a CUPS queue a
// temporary PDF handed to the queue when the job ends.
class QtPrintJobDevice : public PdfJobDevice {
 public:
  explicit QtPrintJobDevice(JobPrinter printer) : PdfJobDevice(std::move(printer)) {}

 protected:
  std::string QueueFolder(std::string* error) override;
  std::string SubmitToQueue(const std::string& pdf_path, const std::string& title) override;
};

}  // namespace folvet
