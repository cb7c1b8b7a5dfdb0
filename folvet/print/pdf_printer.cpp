#include "folvet/print/pdf_printer.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/xdg.h"

namespace folvet {
namespace {

constexpr double kPdfMarginMm = 5.0;
constexpr double kPointsPerMm = 72 / 25.4;

// Millimetres to whole points, as a PDF page box gets them.
int RoundedPoints(double mm) {
  return static_cast<int>(std::lround(mm * kPointsPerMm));
}

// The standard papers the print dialogs offer (ISO A and B, JIS B, the American sizes,
// envelopes, postcards...), upright, in the order a size is matched against them. Their
// sizes in points are the standards' own, not always their millimetres rounded (A6 is
// 297 x 420 points).
constexpr PaperSize kStandardPapers[] = {
    {215.90, 279.40, 612, 792},      // Letter
    {215.90, 355.60, 612, 1008},     // Legal
    {190.50, 254.00, 540, 720},      // Executive.7.5x10in
    {841.00, 1189.00, 2384, 3370},   // A0
    {594.00, 841.00, 1684, 2384},    // A1
    {420.00, 594.00, 1191, 1684},    // A2
    {297.00, 420.00, 842, 1191},     // A3
    {210.00, 297.00, 595, 842},      // A4
    {148.00, 210.00, 420, 595},      // A5
    {105.00, 148.00, 297, 420},      // A6
    {74.00, 105.00, 210, 297},       // A7
    {52.00, 74.00, 148, 210},        // A8
    {37.00, 52.00, 105, 148},        // A9
    {26.00, 37.00, 73, 105},         // A10
    {1000.00, 1414.00, 2835, 4008},  // ISOB0
    {707.00, 1000.00, 2004, 2835},   // ISOB1
    {500.00, 707.00, 1417, 2004},    // ISOB2
    {353.00, 500.00, 1001, 1417},    // ISOB3
    {250.00, 353.00, 709, 1001},     // ISOB4
    {176.00, 250.00, 499, 709},      // ISOB5
    {125.00, 176.00, 354, 499},      // ISOB6
    {88.00, 125.00, 249, 354},       // ISOB7
    {62.00, 88.00, 176, 249},        // ISOB8
    {44.00, 62.00, 125, 176},        // ISOB9
    {31.00, 44.00, 88, 125},         // ISOB10
    {162.00, 229.00, 459, 649},      // EnvC5
    {104.80, 241.30, 297, 684},      // Env10
    {110.00, 220.00, 312, 624},      // EnvDL
    {210.00, 330.00, 595, 935},      // Folio
    {431.80, 279.40, 1224, 792},     // Ledger
    {279.40, 431.80, 792, 1224},     // Tabloid
    {322.00, 445.00, 913, 1262},     // A3Extra
    {235.50, 322.30, 667, 914},      // A4Extra
    {210.00, 330.00, 595, 936},      // A4Plus
    {210.00, 297.00, 595, 842},      // A4Small
    {174.00, 235.00, 492, 668},      // A5Extra
    {201.00, 276.00, 570, 782},      // ISOB5Extra
    {1030.00, 1456.00, 2920, 4127},  // B0
    {728.00, 1030.00, 2064, 2920},   // B1
    {515.00, 728.00, 1460, 2064},    // B2
    {364.00, 515.00, 1032, 1460},    // B3
    {257.00, 364.00, 729, 1032},     // B4
    {182.00, 257.00, 516, 729},      // B5
    {128.00, 182.00, 363, 516},      // B6
    {91.00, 128.00, 258, 363},       // B7
    {64.00, 91.00, 181, 258},        // B8
    {45.00, 64.00, 127, 181},        // B9
    {32.00, 45.00, 91, 127},         // B10
    {431.80, 558.80, 1224, 1584},    // AnsiC
    {558.80, 863.60, 1584, 2448},    // AnsiD
    {863.60, 1118.00, 2448, 3168},   // AnsiE
    {241.30, 381.00, 684, 1080},     // LegalExtra
    {241.30, 304.80, 684, 864},      // LetterExtra
    {215.90, 322.30, 612, 914},      // LetterPlus
    {215.90, 279.40, 612, 792},      // LetterSmall
    {304.80, 457.20, 864, 1296},     // TabloidExtra
    {228.60, 304.80, 648, 864},      // ARCHA
    {304.80, 457.20, 864, 1296},     // ARCHB
    {457.20, 609.60, 1296, 1728},    // ARCHC
    {609.60, 914.40, 1728, 2592},    // ARCHD
    {914.40, 1219.00, 2592, 3456},   // ARCHE
    {177.80, 228.60, 504, 648},      // 7x9
    {203.20, 254.00, 576, 720},      // 8x10
    {228.60, 279.40, 648, 792},      // 9x11
    {228.60, 304.80, 648, 864},      // 9x12
    {254.00, 279.40, 720, 792},      // 10x11
    {254.00, 330.20, 720, 936},      // 10x13
    {254.00, 355.60, 720, 1008},     // 10x14
    {304.80, 279.40, 864, 792},      // 12x11
    {381.00, 279.40, 1080, 792},     // 15x11
    {184.20, 266.70, 522, 756},      // Executive
    {215.90, 279.40, 612, 792},      // Note
    {215.90, 275.10, 610, 780},      // Quarto
    {139.70, 215.90, 396, 612},      // Statement
    {227.00, 356.00, 643, 1009},     // SuperA
    {305.00, 487.00, 864, 1380},     // SuperB
    {100.00, 148.00, 284, 419},      // Postcard
    {200.00, 148.00, 567, 419},      // DoublePostcard
    {146.00, 215.00, 414, 610},      // PRC16K
    {97.00, 151.00, 275, 428},       // PRC32K
    {97.00, 151.00, 275, 428},       // PRC32KBig
    {377.80, 279.40, 1071, 792},     // FanFoldUS
    {215.90, 304.80, 612, 864},      // FanFoldGerman
    {215.90, 330.00, 612, 936},      // FanFoldGermanLegal
    {250.00, 353.00, 708, 1001},     // EnvISOB4
    {176.00, 250.00, 499, 709},      // EnvISOB5
    {176.00, 125.00, 499, 354},      // EnvISOB6
    {917.00, 1297.00, 2599, 3676},   // EnvC0
    {648.00, 917.00, 1837, 2599},    // EnvC1
    {458.00, 648.00, 1298, 1837},    // EnvC2
    {324.00, 458.00, 918, 1296},     // EnvC3
    {229.00, 324.00, 649, 918},      // EnvC4
    {114.00, 162.00, 323, 459},      // EnvC6
    {114.00, 229.00, 324, 648},      // EnvC65
    {81.00, 114.00, 230, 323},       // EnvC7
    {98.40, 225.40, 279, 639},       // Env9
    {114.30, 263.50, 324, 747},      // Env11
    {120.70, 279.40, 342, 792},      // Env12
    {127.00, 292.10, 360, 828},      // Env14
    {98.43, 190.50, 279, 540},       // EnvMonarch
    {92.08, 165.10, 261, 468},       // EnvPersonal
    {120.00, 235.00, 340, 666},      // EnvChou3
    {90.00, 205.00, 255, 581},       // EnvChou4
    {220.00, 220.00, 624, 624},      // EnvInvite
    {110.00, 230.00, 312, 652},      // EnvItalian
    {240.00, 332.00, 680, 941},      // EnvKaku2
    {216.00, 277.00, 612, 785},      // EnvKaku3
    {102.00, 165.00, 289, 468},      // EnvPRC1
    {102.00, 176.00, 289, 499},      // EnvPRC2
    {125.00, 176.00, 354, 499},      // EnvPRC3
    {110.00, 208.00, 312, 590},      // EnvPRC4
    {110.00, 220.00, 312, 624},      // EnvPRC5
    {120.00, 230.00, 340, 652},      // EnvPRC6
    {160.00, 230.00, 454, 652},      // EnvPRC7
    {120.00, 309.00, 340, 876},      // EnvPRC8
    {229.00, 324.00, 649, 918},      // EnvPRC9
    {324.00, 458.00, 918, 1298},     // EnvPRC10
    {105.00, 235.00, 298, 666},      // EnvYou4
};

// A paper of its own size is the standard paper it names: the one of the same size in
// millimetres, else the first whose size in points differs by at most 3 points on each
// side. A settings block keeps sizes to 0.1 mm, so a standard paper read back from it
// comes out exactly as the dialog chose it.
PaperSize PaperOfSize(double width_mm, double height_mm) {
  for (const PaperSize& paper : kStandardPapers) {
    if (paper.width_mm == width_mm && paper.height_mm == height_mm) return paper;
  }
  const int width_pt = RoundedPoints(width_mm);
  const int height_pt = RoundedPoints(height_mm);
  for (const PaperSize& paper : kStandardPapers) {
    if (paper.width_pt == width_pt && paper.height_pt == height_pt) return paper;
  }
  constexpr int kTolerancePt = 3;
  for (const PaperSize& paper : kStandardPapers) {
    if (std::abs(paper.width_pt - width_pt) <= kTolerancePt &&
        std::abs(paper.height_pt - height_pt) <= kTolerancePt)
      return paper;
  }
  return {width_mm, height_mm, width_pt, height_pt};
}

}  // namespace

int WholeMm(double mm) {
  return static_cast<int>(std::floor(mm + 1e-6));
}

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

PaperSize DevModePaperSize(const DevModeFields& f) {
  // The named papers have their sizes in points defined by the standards they come from,
  // not rounded from millimetres (Letter is 8.5 x 11 inches).
  switch (f.paper_size) {
    case kPaperA4:
      return {210, 297, 595, 842};
    case kPaperA3:
      return {297, 420, 842, 1191};
    case kPaperLetter:
      return {215.9, 279.4, 612, 792};
    default:
      break;
  }
  if (f.paper_width > 0 && f.paper_length > 0)
    return PaperOfSize(f.paper_width / 10.0, f.paper_length / 10.0);
  return DevModePaperSize(DevModeFields{});
}

PrinterPage PdfPrinterPage(const std::optional<std::string>& devmode) {
  std::optional<DevModeFields> fields;
  if (devmode) fields = ParseDevMode(*devmode);
  const DevModeFields f = fields.value_or(DevModeFields{});
  PaperSize paper = DevModePaperSize(f);
  if (f.orientation == kLandscape) {
    std::swap(paper.width_mm, paper.height_mm);
    std::swap(paper.width_pt, paper.height_pt);
  }
  // The edge in points is whole too, so that the printable area of a named paper stays
  // on whole points.
  const int edge_pt = RoundedPoints(kPdfMarginMm);
  PrinterPage page;
  page.points = {static_cast<double>(paper.width_pt),
                 static_cast<double>(paper.height_pt),
                 static_cast<double>(edge_pt),
                 static_cast<double>(edge_pt),
                 static_cast<double>(paper.width_pt - 2 * edge_pt),
                 static_cast<double>(paper.height_pt - 2 * edge_pt)};
  page.area = {WholeMm(paper.width_mm - 2 * kPdfMarginMm),
               WholeMm(paper.height_mm - 2 * kPdfMarginMm)};
  return page;
}

JobPrinter MakeJobPrinter(PrinterIdentity found, const std::string& output,
                          const std::optional<std::string>& devmode, const PaperPoints& paper) {
  JobPrinter job;
  job.identity = std::move(found);
  // The names as the set or dialog had them: the PDF printer's folder is the set's own.
  job.identity.Output = output;
  if (devmode) job.identity.DevMode = devmode;
  if (job.identity.DevMode) {
    if (auto f = ParseDevMode(*job.identity.DevMode)) job.settings = *f;
  }
  job.paper = paper;
  return job;
}

}  // namespace folvet
