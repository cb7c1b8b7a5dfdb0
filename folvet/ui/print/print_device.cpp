/*
 * Resolves print dialog data to a JobPrinter step by step, giving nullopt as soon as the names,
 * the printer or its page cannot be had. The QtPrintJobDevice overrides serve a CUPS queue: one
 * checks it and names a folder, the other submits the PDF with the printer's settings.
 */
#include "folvet/ui/print/print_device.h"

#include <cstdlib>

#include "folvet/ui/print/printers.h"

namespace folvet {

std::optional<JobPrinter> CreatePrinterDC(const PrintDlgData& data, QtPrinterSystem& printers) {
  if (!data.hDevNames) return std::nullopt;
  std::optional<DevNames> names = ParseDevNames(*data.hDevNames);
  if (!names) return std::nullopt;
  std::optional<PrinterIdentity> found = printers.FindPrinter(names->device);
  if (!found) return std::nullopt;
  std::optional<std::string> devmode;
  // A devmode that DevModeLength turns down is ignored, and the page is then looked up without
  // one.
  if (data.hDevMode && DevModeLength(*data.hDevMode)) devmode = data.hDevMode;
  std::optional<PrinterPage> page = PrinterPageOf(names->device, devmode);
  if (!page) return std::nullopt;
  return MakeJobPrinter(*found, names->output, devmode, page->points);
}

std::string PortName(const JobPrinter& printer) {
  if (IsPdfPrinter(printer.identity.Device)) return PdfOutputFolder(printer.identity.Output);
  return printer.identity.Output;
}

std::string QtPrintJobDevice::QueueFolder(std::string* error) {
  *error = CheckCupsQueue(printer().identity.Device);
  // An empty message means the queue passed; otherwise the caller gets an empty folder with the
  // reason in *error.
  if (!error->empty()) return std::string();
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string QtPrintJobDevice::SubmitToQueue(const std::string& pdf_path, const std::string& title) {
  return SubmitToCups(printer().identity.Device, pdf_path, title, printer().settings);
}

}  // namespace folvet
