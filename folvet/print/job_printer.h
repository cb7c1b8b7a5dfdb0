// What a print command hands from its dialog to the job: the dialog's data (printer
// names and settings block) and the printer it resolves to, with the page in points.
// Plain data without Qt: the print commands, the preview and the job device share it.
#pragma once

#include <optional>
#include <string>

#include "folvet/outputset/devmode.h"
#include "folvet/outputset/printer_system.h"

namespace folvet {

// What a print dialog holds: the printer-names block and a copy of the settings block
// (each absent when there is none), print-to-file, and the page numbers.
struct PrintDlgData {
  std::optional<std::string> hDevNames;
  std::optional<std::string> hDevMode;
  bool print_to_file = false;
  // The PDF file the print dialog shows for the built-in printer: the dialog opens on the
  // name the job would write, and a name the user types there is the file written.
  std::string output_file;
};

// A sheet of the printer's paper in PostScript points: its full size, and the printable
// area measured from the paper's top-left corner.
struct PaperPoints {
  double width = 0;
  double height = 0;
  double printable_left = 0;
  double printable_top = 0;
  double printable_width = 0;
  double printable_height = 0;
};

// The printer a job runs on: who it is, its settings, and its paper.
struct JobPrinter {
  PrinterIdentity identity;
  DevModeFields settings;
  PaperPoints paper;
};

}  // namespace folvet
