// The built-in PDF printer every installation has (A4 unless its settings say otherwise,
// 5 mm unprintable edge, writing "<title>.pdf" into its folder, never over an existing
// file), its paper worked out from a settings block, and the printer a job runs on.
// Plain data and arithmetic: no toolkit, so that a print to a PDF loads none.
// Stateless; any thread.
#pragma once

#include <optional>
#include <string>

#include "folvet/outputset/devmode.h"
#include "folvet/outputset/printer_system.h"
#include "folvet/print/job_printer.h"

namespace folvet {

inline constexpr char kPdfPrinterName[] = "Folvet PDF";
inline constexpr char kPdfPrinterDriver[] = "Folvet PDF Writer";
// Overrides the built-in PDF printer's folder for every set (tests, scripted runs).
inline constexpr char kPdfFolderVariable[] = "FOLVET_PDF_DIR";

bool IsPdfPrinter(const std::string& device);
// The folder a job of the built-in printer writes into: $FOLVET_PDF_DIR, else the set's
// Output, else the user's documents folder.
std::string PdfOutputFolder(const std::string& output);
// The built-in printer with its default settings block.
PrinterIdentity PdfPrinterIdentity();

// A sheet of paper standing upright, in millimetres (as the paper is defined) and in
// whole points (as a PDF page box gets it: each side rounded to the nearest point).
struct PaperSize {
  double width_mm = 0;
  double height_mm = 0;
  int width_pt = 0;
  int height_pt = 0;
};
// The paper a settings block names: A4, A3, Letter, or its own width and length; A4 when
// it names none.
PaperSize DevModePaperSize(const DevModeFields& fields);

// A printer's page: the paper as a job draws on it, and the printable area an output set
// measures.
struct PrinterPage {
  PaperPoints points;  // the page and its printable area, in points
  PrintableArea area;  // the printable area in whole millimetres, truncated
};
// The built-in printer's page with the settings of `devmode` (its defaults without one):
// the paper turned as the block says, and its printable area inside the 5 mm edge.
PrinterPage PdfPrinterPage(const std::optional<std::string>& devmode);

// The printer a job runs on: `found` with the output name and settings block of the
// set or dialog (`output`, `devmode`), on `paper`.
JobPrinter MakeJobPrinter(PrinterIdentity found, const std::string& output,
                          const std::optional<std::string>& devmode, const PaperPoints& paper);

// Whole millimetres, truncated; a hair of rounding error must not lose a millimetre.
int WholeMm(double mm);

}  // namespace folvet
