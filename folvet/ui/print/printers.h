// The printers Folvet prints on: the CUPS destinations (through Qt PrintSupport) and the
// built-in PDF printer that every installation has. Answers the output sets' questions
// (default printer, printable area) and turns a printer's names and settings block into
// a printer's page. Holds no state of its own; QPrinter objects stay the caller's.
#pragma once

#include <QPageSize>
#include <optional>
#include <string>
#include <vector>

#include "folvet/outputset/devmode.h"
#include "folvet/outputset/printer_system.h"
#include "folvet/print/cups_queue.h"
#include "folvet/print/pdf_printer.h"

class QPrinter;

namespace folvet {

class QtPrinterSystem : public PrinterSystem {
 public:
  // CUPS's default destination, else the built-in PDF printer (so there always is one).
  std::optional<PrinterIdentity> DefaultPrinter() override;
  std::optional<PrintableArea> MeasurePrintableArea(
      const std::string& device, const std::optional<std::string>& devmode) override;

  // The built-in printer first, then the CUPS destinations.
  std::vector<PrinterIdentity> ListPrinters();
  // A printer by destination name; nullopt when it is not (or no longer) there.
  std::optional<PrinterIdentity> FindPrinter(const std::string& device);
};

// The page (paper, orientation, margins of the printable area) a job on `device` gets
// with the settings of `devmode`; nullopt when the printer is not there.
std::optional<PrinterPage> PrinterPageOf(const std::string& device,
                                         const std::optional<std::string>& devmode);
// The paper a settings block names, for a queue's QPrinter (A4 when it names none).
QPageSize DevModePageSize(const DevModeFields& fields);

// The settings a QPrinter holds now (after a print dialog) as a settings block's fields.
DevModeFields DevModeFromPrinter(const QPrinter& printer);
// Puts a block's paper, orientation, copies, duplex and colour into a QPrinter.
void ApplyDevMode(QPrinter& printer, const DevModeFields& fields);

}  // namespace folvet
