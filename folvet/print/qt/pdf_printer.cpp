/*
 * Describes the built-in PDF printer and works out the page a job prints on. A settings block is
 * parsed into fields, the fields give a paper size and orientation, and these with the fixed
 * margin make the page layout. From a layout come the printable area in whole millimetres and the
 * point measurements stored in a job's printer. A missing or unreadable block falls back to
 * default fields, so there is a page in either case.
 */
#include "folvet/print/qt/pdf_printer.h"

#include <cmath>
#include <cstdlib>

#include "platform/xdg.h"

namespace folvet {
namespace {

constexpr double kPdfMarginMm = 5.0;

// Whole millimetres, truncated; a hair of rounding error must not lose a millimetre.
int WholeMm(double mm) {
  // 199.9999999 becomes 200, while 199.9 still becomes 199.
  return static_cast<int>(std::floor(mm + 1e-6));
}

}  // namespace

bool IsPdfPrinter(const std::string& device) {
  return device == kPdfPrinterName;
}

std::string PdfOutputFolder(const std::string& output) {
  // A variable set to the empty string counts as unset, so the set's output is still considered.
  if (const char* env = std::getenv(kPdfFolderVariable); env && *env) return env;
  if (!output.empty()) return output;
  return platform::XdgDocumentsFolder();
}

PrinterIdentity PdfPrinterIdentity() {
  PrinterIdentity p;
  p.Driver = kPdfPrinterDriver;
  p.Device = kPdfPrinterName;
  p.Output = platform::XdgDocumentsFolder();
  DevModeFields f;
  f.printer_name = kPdfPrinterName;
  f.media = "A4";
  p.DevMode = BuildDevMode(f);
  return p;
}

QPageSize DevModePageSize(const DevModeFields& f) {
  switch (f.paper_size) {
    case kPaperA4:
      return QPageSize(QPageSize::A4);
    case kPaperA3:
      return QPageSize(QPageSize::A3);
    case kPaperLetter:
      return QPageSize(QPageSize::Letter);
    default:
      break;
  }
  // Reached only for a paper code not listed above, so a known code wins over explicit dimensions.
  // These are in tenths of a millimetre: 2100 by 2970 gives 210 by 297 mm. Both must be positive,
  // otherwise A4 is used.
  if (f.paper_width > 0 && f.paper_length > 0) {
    return QPageSize(QSizeF(f.paper_width / 10.0, f.paper_length / 10.0), QPageSize::Millimeter);
  }
  return QPageSize(QPageSize::A4);
}

QPageLayout PdfPrinterPageLayout(const std::optional<std::string>& devmode) {
  std::optional<DevModeFields> fields;
  if (devmode) fields = ParseDevMode(*devmode);
  const DevModeFields f = fields.value_or(DevModeFields{});
  const auto orientation =
      f.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  return QPageLayout(DevModePageSize(f), orientation,
                     QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                     QPageLayout::Millimeter);
}

PrintableArea PrintableAreaOf(const QPageLayout& layout) {
  const QRectF area = layout.paintRect(QPageLayout::Millimeter);
  return PrintableArea{WholeMm(area.width()), WholeMm(area.height())};
}

JobPrinter MakeJobPrinter(PrinterIdentity found, const std::string& output,
                          const std::optional<std::string>& devmode, const QPageLayout& layout) {
  JobPrinter job;
  job.identity = std::move(found);
  // The names as the set or dialog had them: the PDF printer's folder is the set's own.
  job.identity.Output = output;
  if (devmode) job.identity.DevMode = devmode;
  // Without a block from the caller, the found printer's own block is the one parsed. A block that
  // does not parse stays in the identity, and the settings keep their initial values.
  if (job.identity.DevMode) {
    if (auto f = ParseDevMode(*job.identity.DevMode)) job.settings = *f;
  }
  const QRectF full = layout.fullRect(QPageLayout::Point);
  const QRectF printable = layout.paintRect(QPageLayout::Point);
  job.paper = {full.width(),    full.height(),     printable.left(),
               printable.top(), printable.width(), printable.height()};
  return job;
}

}  // namespace folvet
