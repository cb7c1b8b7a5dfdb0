#include "folvet/ui/print/printers.h"

#include <dlfcn.h>

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <cstdlib>

#include "platform/xdg.h"

namespace folvet {

namespace {

// The few libcups calls Qt PrintSupport does not expose (the device URI, whether a queue
// takes jobs, and handing over a finished file with an error we can see). Loaded at run
// time: the library is there wherever Qt's CUPS support is, and no headers are needed.
struct CupsOption {
  char* name;
  char* value;
};
struct CupsDest {
  char* name;
  char* instance;
  int is_default;
  int num_options;
  CupsOption* options;
};

class CupsLibrary {
 public:
  static CupsLibrary& Get() {
    static CupsLibrary lib;
    return lib;
  }
  bool ok() const {
    return print_file_ && last_error_ && get_named_dest_ && free_dests_ && get_option_;
  }

  int (*print_file_)(const char*, const char*, const char*, int, CupsOption*) = nullptr;
  const char* (*last_error_)() = nullptr;
  CupsDest* (*get_named_dest_)(void*, const char*, const char*) = nullptr;
  void (*free_dests_)(int, CupsDest*) = nullptr;
  const char* (*get_option_)(const char*, int, CupsOption*) = nullptr;

 private:
  CupsLibrary() {
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    print_file_ = reinterpret_cast<decltype(print_file_)>(dlsym(lib, "cupsPrintFile"));
    last_error_ = reinterpret_cast<decltype(last_error_)>(dlsym(lib, "cupsLastErrorString"));
    get_named_dest_ = reinterpret_cast<decltype(get_named_dest_)>(dlsym(lib, "cupsGetNamedDest"));
    free_dests_ = reinterpret_cast<decltype(free_dests_)>(dlsym(lib, "cupsFreeDests"));
    get_option_ = reinterpret_cast<decltype(get_option_)>(dlsym(lib, "cupsGetOption"));
  }
};

// Options of a named destination; an empty result with ok = false when it is not there.
struct DestOptions {
  bool found = false;
  std::string device_uri;
  std::string accepting;
  std::string state;
  std::string error;
};

DestOptions ReadDest(const std::string& queue) {
  DestOptions out;
  CupsLibrary& cups = CupsLibrary::Get();
  if (!cups.ok()) {
    out.error = "libcups is not available";
    return out;
  }
  CupsDest* dest = cups.get_named_dest_(nullptr, queue.c_str(), nullptr);
  if (!dest) {
    const char* why = cups.last_error_();
    out.error = why && *why ? why : "no such printer";
    return out;
  }
  out.found = true;
  auto option = [&](const char* name) {
    const char* v = cups.get_option_(name, dest->num_options, dest->options);
    return std::string(v ? v : "");
  };
  out.device_uri = option("device-uri");
  out.accepting = option("printer-is-accepting-jobs");
  out.state = option("printer-state");
  cups.free_dests_(1, dest);
  return out;
}

constexpr double kPdfMarginMm = 5.0;

QPageSize PageSizeOf(const DevModeFields& f) {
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

// Whole millimetres, truncated; a hair of rounding error must not lose a millimetre.
int WholeMm(double mm) {
  return static_cast<int>(std::floor(mm + 1e-6));
}

}  // namespace

bool IsPdfPrinter(const std::string& device) {
  return device == kPdfPrinterName;
}

std::string PdfOutputFolder(const std::string& output) {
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

std::optional<PrinterIdentity> QtPrinterSystem::FindPrinter(const std::string& device) {
  if (IsPdfPrinter(device)) return PdfPrinterIdentity();
  if (device.empty()) return std::nullopt;
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(device));
  if (info.isNull()) return std::nullopt;
  PrinterIdentity p;
  p.Device = device;
  p.Driver = info.makeAndModel().toStdString();
  if (p.Driver.empty()) p.Driver = "CUPS";
  p.Output = ReadDest(device).device_uri;
  if (p.Output.empty()) p.Output = "ipp:/" + device;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(device));
  p.DevMode = BuildDevMode(DevModeFromPrinter(printer));
  return p;
}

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
    if (auto p = FindPrinter(name.toStdString()); p && !IsPdfPrinter(p->Device)) all.push_back(*p);
  }
  return all;
}

std::optional<PrintableArea> QtPrinterSystem::MeasurePrintableArea(
    const std::string& device, const std::optional<std::string>& devmode) {
  std::optional<QPageLayout> layout = PrinterPageLayout(device, devmode);
  if (!layout) return std::nullopt;
  const QRectF area = layout->paintRect(QPageLayout::Millimeter);
  return PrintableArea{WholeMm(area.width()), WholeMm(area.height())};
}

std::optional<QPageLayout> PrinterPageLayout(const std::string& device,
                                             const std::optional<std::string>& devmode) {
  std::optional<DevModeFields> fields;
  if (devmode) fields = ParseDevMode(*devmode);
  if (IsPdfPrinter(device)) {
    DevModeFields f = fields.value_or(DevModeFields{});
    const auto orientation =
        f.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(PageSizeOf(f), orientation,
                       QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                       QPageLayout::Millimeter);
  }
  if (device.empty() || QPrinterInfo::printerInfo(QString::fromStdString(device)).isNull())
    return std::nullopt;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(device));
  if (fields) ApplyDevMode(printer, *fields);
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  return layout;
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
    default:
      f.duplex = kSimplex;
      break;
  }
  f.color = printer.colorMode() == QPrinter::Color ? kColor : kMonochrome;
  f.media = size.key().toStdString();
  return f;
}

void ApplyDevMode(QPrinter& printer, const DevModeFields& f) {
  printer.setPageSize(PageSizeOf(f));
  printer.setPageOrientation(f.orientation == kLandscape ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
  printer.setCopyCount(std::max<int>(1, f.copies));
  switch (f.duplex) {
    case kDuplexLongEdge:
      printer.setDuplex(QPrinter::DuplexLongSide);
      break;
    case kDuplexShortEdge:
      printer.setDuplex(QPrinter::DuplexShortSide);
      break;
    default:
      printer.setDuplex(QPrinter::DuplexNone);
      break;
  }
  printer.setColorMode(f.color == kColor ? QPrinter::Color : QPrinter::GrayScale);
}

std::string CheckCupsQueue(const std::string& queue) {
  DestOptions dest = ReadDest(queue);
  if (!dest.found) return dest.error;
  if (dest.accepting == "false") return "the printer does not accept jobs";
  return std::string();
}

std::string SubmitToCups(const std::string& queue, const std::string& pdf_path,
                         const std::string& title, const DevModeFields& settings) {
  CupsLibrary& cups = CupsLibrary::Get();
  if (!cups.ok()) return "libcups is not available";
  // The pages are drawn already turned and sized; the queue gets the count, the sides
  // and the options stored with the printer's settings.
  std::vector<std::pair<std::string, std::string>> options = settings.options;
  options.emplace_back("copies", std::to_string(std::max<int>(1, settings.copies)));
  if (settings.duplex == kDuplexLongEdge) options.emplace_back("sides", "two-sided-long-edge");
  if (settings.duplex == kDuplexShortEdge) options.emplace_back("sides", "two-sided-short-edge");
  if (!settings.media.empty()) options.emplace_back("media", settings.media);
  std::vector<CupsOption> raw;
  for (auto& [name, value] : options) raw.push_back(CupsOption{name.data(), value.data()});
  const int job =
      cups.print_file_(queue.c_str(), pdf_path.c_str(), title.c_str(), static_cast<int>(raw.size()),
                       raw.empty() ? nullptr : raw.data());
  if (job > 0) return std::string();
  const char* why = cups.last_error_();
  return why && *why ? why : "the printer did not take the job";
}

}  // namespace folvet
