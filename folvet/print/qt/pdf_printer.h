// The built-in PDF printer every installation has (A4 unless its settings say otherwise,
// 5 mm unprintable edge, writing "<title>.pdf" into its folder, never over an existing
// file), and the printer a job runs on worked out from a page layout. Needs QtGui's page
// types only, so that printing to a PDF needs neither widgets nor Qt's printer support.
// Stateless; any thread.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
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

// The paper a settings block names (A4 when it names none).
QPageSize DevModePageSize(const DevModeFields& fields);
// The built-in printer's page with the settings of `devmode` (its defaults without one).
QPageLayout PdfPrinterPageLayout(const std::optional<std::string>& devmode);
// The printable area of a page in whole millimetres, truncated.
PrintableArea PrintableAreaOf(const QPageLayout& layout);

// The printer a job runs on: `found` with the output name and settings block of the
// set or dialog (`output`, `devmode`), on the page `layout`.
JobPrinter MakeJobPrinter(PrinterIdentity found, const std::string& output,
                          const std::optional<std::string>& devmode, const QPageLayout& layout);

}  // namespace folvet
