// The printer every installation has: the built-in PDF printer (A4, printable area
// 200 x 287 mm, writing into the user's documents folder). It answers for the printer
// system until the printing layer brings the CUPS destinations in.
#pragma once

#include "folvet/outputset/printer_system.h"

namespace folvet {

class BuiltInPdfPrinterSystem : public PrinterSystem {
 public:
  static constexpr char kDeviceName[] = "Folvet PDF";
  static constexpr int kHorzSize = 200;
  static constexpr int kVertSize = 287;

  std::optional<PrinterIdentity> DefaultPrinter() override;
  std::optional<PrintableArea> MeasurePrintableArea(
      const std::string& device, const std::optional<std::string>& devmode) override;
};

}  // namespace folvet
