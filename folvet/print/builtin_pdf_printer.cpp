#include "folvet/print/builtin_pdf_printer.h"

#include "platform/xdg.h"

namespace folvet {

std::optional<PrinterIdentity> BuiltInPdfPrinterSystem::DefaultPrinter() {
  PrinterIdentity p;
  p.Driver = "PDF";
  p.Device = kDeviceName;
  p.Output = platform::XdgDocumentsFolder();
  return p;
}

std::optional<PrintableArea> BuiltInPdfPrinterSystem::MeasurePrintableArea(
    const std::string& /*device*/, const std::optional<std::string>& /*devmode*/) {
  // Every set measures on the one printer there is.
  return PrintableArea{kHorzSize, kVertSize};
}

}  // namespace folvet
