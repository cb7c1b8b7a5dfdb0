/*
 * Translates both ways between Qt's printer objects and the settings blocks stored with a
 * printer's names. Lookups start from a destination name: the built-in PDF printer is recognised
 * first and answered without Qt, and other names must be known to QPrinterInfo. DevModeFromPrinter
 * and ApplyDevMode are the two directions of the translation, and both page measuring and printer
 * lookup go through them on a temporary QPrinter.
 */
#include "folvet/ui/print/printers.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <cstdlib>

#include "platform/xdg.h"

namespace folvet {

namespace {

// Sizes without an id here are still kept, because DevModeFromPrinter stores the measurements
// beside the id.
std::int16_t PaperIdOf(const QPageSize& size) {
  switch (size.id()) {
    case QPageSize::A4:
      return kPaperA4;
    case QPageSize::A3:
      return kPaperA3;
    case QPageSize::Letter:
      return kPaperLetter;
    default:
      return kPaperCustom;
  }
}

}  // namespace

// A known id wins over the measurements, which count only when both are positive. They are tenths
// of a millimetre: 1820 by 2570 gives paper of 182 by 257 mm.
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
  if (f.paper_width > 0 && f.paper_length > 0) {
    return QPageSize(QSizeF(f.paper_width / 10.0, f.paper_length / 10.0), QPageSize::Millimeter);
  }
  return QPageSize(QPageSize::A4);
}

std::optional<PrinterIdentity> QtPrinterSystem::FindPrinter(const std::string& device) {
  if (IsPdfPrinter(device)) return PdfPrinterIdentity();
  if (device.empty()) return std::nullopt;
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(device));
  if (info.isNull()) return std::nullopt;
  PrinterIdentity p;
  p.Device = device;
  p.Driver = info.makeAndModel().toStdString();
  // Driver and output are never left empty; a queue "office" without a device URI gets
  // "ipp:/office".
  if (p.Driver.empty()) p.Driver = "CUPS";
  p.Output = CupsDeviceUri(device);
  if (p.Output.empty()) p.Output = "ipp:/" + device;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(device));
  p.DevMode = BuildDevMode(DevModeFromPrinter(printer));
  return p;
}

// A default queue that FindPrinter cannot find also falls through to the built-in printer, so the
// result always holds a value.
std::optional<PrinterIdentity> QtPrinterSystem::DefaultPrinter() {
  const QString name = QPrinterInfo::defaultPrinterName();
  if (!name.isEmpty()) {
    if (auto p = FindPrinter(name.toStdString())) return p;
  }
  return PdfPrinterIdentity();
}

std::vector<PrinterIdentity> QtPrinterSystem::ListPrinters() {
  std::vector<PrinterIdentity> all{PdfPrinterIdentity()};
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    // A queue bearing the built-in printer's name would come back as that printer and be listed
    // twice; queues that are gone by now are skipped.
    if (auto p = FindPrinter(name.toStdString()); p && !IsPdfPrinter(p->Device)) all.push_back(*p);
  }
  return all;
}

std::optional<PrintableArea> QtPrinterSystem::MeasurePrintableArea(
    const std::string& device, const std::optional<std::string>& devmode) {
  std::optional<PrinterPage> page = PrinterPageOf(device, devmode);
  if (!page) return std::nullopt;
  return page->area;
}

std::optional<PrinterPage> PrinterPageOf(const std::string& device,
                                         const std::optional<std::string>& devmode) {
  if (IsPdfPrinter(device)) return PdfPrinterPage(devmode);
  std::optional<DevModeFields> fields;
  if (devmode) fields = ParseDevMode(*devmode);
  // Qt ignores an unknown name in setPrinterName, so without this check the page measured would be
  // another printer's.
  if (device.empty() || QPrinterInfo::printerInfo(QString::fromStdString(device)).isNull())
    return std::nullopt;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(device));
  // Must come before pageLayout(), which returns a copy: paper and orientation set later would not
  // reach the rectangles below. Without fields the queue's own layout stands.
  if (fields) ApplyDevMode(printer, *fields);
  const QPageLayout layout = printer.pageLayout();
  const QRectF full = layout.fullRect(QPageLayout::Point);
  const QRectF printable = layout.paintRect(QPageLayout::Point);
  const QRectF printable_mm = layout.paintRect(QPageLayout::Millimeter);
  PrinterPage page;
  page.points = {full.width(),    full.height(),     printable.left(),
                 printable.top(), printable.width(), printable.height()};
  page.area = {WholeMm(printable_mm.width()), WholeMm(printable_mm.height())};
  return page;
}

DevModeFields DevModeFromPrinter(const QPrinter& printer) {
  DevModeFields f;
  f.printer_name = printer.outputFormat() == QPrinter::PdfFormat
                       ? std::string(kPdfPrinterName)
                       : printer.printerName().toStdString();
  const QPageLayout layout = printer.pageLayout();
  const QPageSize size = layout.pageSize();
  f.paper_size = PaperIdOf(size);
  const QSizeF mm = size.size(QPageSize::Millimeter);
  // Rounded, not truncated, since a product such as 215.9 * 10 may fall just below 2159. The page
  // size ignores orientation, so landscape paper keeps its portrait measurements and only the
  // orientation field tells them apart.
  f.paper_width = static_cast<std::int16_t>(std::lround(mm.width() * 10));
  f.paper_length = static_cast<std::int16_t>(std::lround(mm.height() * 10));
  f.orientation = layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
  f.copies = static_cast<std::int16_t>(std::max(1, printer.copyCount()));
  switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
      f.duplex = kDuplexLongEdge;
      break;
    case QPrinter::DuplexShortSide:
      f.duplex = kDuplexShortEdge;
      break;
    // Automatic duplex has no value of its own here and is recorded as simplex.
    default:
      f.duplex = kSimplex;
      break;
  }
  f.color = printer.colorMode() == QPrinter::Color ? kColor : kMonochrome;
  f.media = size.key().toStdString();
  return f;
}

void ApplyDevMode(QPrinter& printer, const DevModeFields& f) {
  printer.setPageSize(DevModePageSize(f));
  printer.setPageOrientation(f.orientation == kLandscape ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
  // A block with zero or negative copies still prints one.
  printer.setCopyCount(std::max<int>(1, f.copies));
  switch (f.duplex) {
    case kDuplexLongEdge:
      printer.setDuplex(QPrinter::DuplexLongSide);
      break;
    case kDuplexShortEdge:
      printer.setDuplex(QPrinter::DuplexShortSide);
      break;
    // Any unrecognised duplex value means single-sided, just as any colour value but kColor means
    // greyscale below.
    default:
      printer.setDuplex(QPrinter::DuplexNone);
      break;
  }
  printer.setColorMode(f.color == kColor ? QPrinter::Color : QPrinter::GrayScale);
}

}  // namespace folvet
