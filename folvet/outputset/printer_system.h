// What the output sets need to know about the printers on this machine: the default
// printer (when a set has none of its own) and the printable area of a set's printer.
// The printing layer implements it over CUPS and Qt; tests use a fake.
#pragma once

#include <optional>
#include <string>

namespace folvet {

struct PrinterIdentity {
  std::string Driver;                  // make and model
  std::string Device;                  // destination name
  std::string Output;                  // device URI (the built-in PDF printer: its output folder)
  std::optional<std::string> DevMode;  // a block built with BuildDevMode, if the printer has one
};

struct PrintableArea {
  int HorzSize = 0;  // whole millimetres, truncated
  int VertSize = 0;
};

class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;

  // The system's default printer, found without showing anything; nullopt when there
  // is no printer at all.
  virtual std::optional<PrinterIdentity> DefaultPrinter() = 0;

  // Printable area of `device` with the settings of `devmode` (a block that passed
  // DevModeLength, or nullopt for the printer's own defaults); nullopt when the printer
  // cannot be reached.
  virtual std::optional<PrintableArea> MeasurePrintableArea(
      const std::string& device, const std::optional<std::string>& devmode) = 0;
};

}  // namespace folvet
