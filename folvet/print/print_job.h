// The display-free half of printing: page ranges, the job title and the progress texts,
// output file names that never overwrite, the printer-names block handed to print
// dialogs, and the page loop of a print job over an abstract printer device. The Qt
// layer supplies the device (a QPrinter) and draws the pages; nothing here owns either.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class DeviceContext;
}

namespace folvet {

// nMaxPage of a job whose length is not known: it prints its first page only. As
// nToPage it means "to the end". No document sheet count ever reaches it.
inline constexpr int kLastPageUnknown = std::numeric_limits<int>::max();

// What a print job knows about its pages and how it was started. Page numbers count
// from 1 over the whole int range: a document of 65,536 sheets or more prints every one
// of them (the 16-bit page numbers of print dialogs do not limit a job).
struct PrintInfo {
  int nMinPage = 1;
  int nMaxPage = kLastPageUnknown;
  int nFromPage = 1;
  int nToPage = kLastPageUnknown;
  int nCurPage = 1;
  bool m_bPreview = false;
  bool m_bDirect = false;
  bool m_bContinuePrinting = true;
  bool m_bPrintToFile = false;
};

// Longest job title in bytes; a longer one is cut on a character boundary.
inline constexpr std::size_t kMaxJobTitleBytes = 31;

// nMinPage = 1, nMaxPage = the sheet count (1 for a document without lines, which still
// prints one sheet with its header and footer), from/to covering every page.
void SetDocumentPageRange(PrintInfo& info, int sheets);

// The loop of a job: the first page, the page after the last (the loop runs while
// page != end), the step (+1 or -1) and how many pages that is. Both ends are first
// brought into nMinPage..nMaxPage (nToPage first); kLastPageUnknown stays "to the end".
struct PageLoop {
  int first = 1;
  int end = 1;
  int step = 1;
  int count = 0;
};
PageLoop MakePageLoop(const PrintInfo& info);

// The first `max_bytes` bytes of a UTF-8 title, ending on a character boundary.
std::string CutJobTitle(const std::string& title, std::size_t max_bytes = kMaxJobTitleBytes);
// The two lines of the progress dialog, from the string table.
std::string ProgressDocumentLine(const std::string& title);
std::string ProgressPrinterLine(const std::string& port);

// "<folder>/<name><ext>", or "<folder>/<name> (2)<ext>", " (3)"... for the first name
// that `exists` says is free. Characters that cannot stand in a file name ("/", NUL)
// become "_"; an empty name becomes "Folvet".
std::string UniqueOutputPath(const std::string& folder, const std::string& name,
                             const std::string& ext,
                             const std::function<bool(const std::string&)>& exists);

// The printer-names block (DEVNAMES) of a printer: four little-endian 16-bit words (the
// offsets of driver, device and output name, and a default flag of 0) followed by the
// three names, each NUL-terminated. nullopt when any name is empty or the block would
// not fit 16-bit offsets.
std::optional<std::string> BuildDevNames(const std::string& driver, const std::string& device,
                                         const std::string& output);
struct DevNames {
  std::string driver, device, output;
};
// Reads a block made by BuildDevNames; nullopt when an offset or name runs past its end.
std::optional<DevNames> ParseDevNames(const std::string& block);

// A context of its own for pages drawn on another thread than the job's (see
// PrintJobDevice::NewLane). Used by that thread, but for the commit EndPage returns.
class PrintPageLane {
 public:
  virtual ~PrintPageLane() = default;
  // Starts the page that is `order`th of the job (from 0).
  virtual void StartPage(long long order) = 0;
  // Valid between StartPage and EndPage; set up by the drawer.
  virtual platform::DeviceContext& Dc() = 0;
  // Ends the page; what it returns hands the page to the printer, on the job's thread,
  // pages in job order (false: the printer failed).
  virtual std::function<bool()> EndPage() = 0;
};

// Draws sheets of a job on a thread of its own, beside the client's and other drawers'.
class SheetDrawer {
 public:
  virtual ~SheetDrawer() = default;
  // Sets up `dc` as OnPrepareDC does and draws page info.nCurPage. False when the page
  // could not be drawn.
  virtual bool Draw(platform::DeviceContext& dc, const PrintInfo& info) = 0;
  // After a failed Draw, tells the client why (on the job's thread).
  virtual void ReportFailure() {}
};

// A printer as a print job sees it. Each call maps onto the document and page calls
// of the printer; a false result is the printer's error.
class PrintJobDevice {
 public:
  virtual ~PrintJobDevice() = default;
  // Opens the job; `output_file` is empty unless the job is printed to a file.
  virtual bool StartDoc(const std::string& title, const std::string& output_file) = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  // Ends the job: the printer gets it. False when it could not be handed over.
  virtual bool EndDoc() = 0;
  // Throws the job away: nothing of it reaches the printer or the output file.
  virtual void AbortDoc() = 0;
  // Set up in MM_LOMETRIC with its origin at the printable area's top-left corner;
  // valid between StartPage and EndPage.
  virtual platform::DeviceContext& Dc() = 0;
  // After StartDoc: a context for pages drawn on another thread, or null when the
  // device takes its pages from one thread only.
  virtual std::unique_ptr<PrintPageLane> NewLane() { return nullptr; }
  // Pages drawn on lanes could come out differently than when drawn in order on one
  // thread: the job must be drawn again on one thread. Asked by the lanes' threads too.
  virtual bool LanesDisagree() const { return false; }
};

// The pages and the progress of a job, supplied by the view that prints.
class PrintJobClient {
 public:
  virtual ~PrintJobClient() = default;
  // May clear info.m_bContinuePrinting to end the job early (without error).
  virtual void OnPrepareDC(platform::DeviceContext& dc, PrintInfo& info) = 0;
  // Draws page info.nCurPage.
  virtual void OnPrint(platform::DeviceContext& dc, const PrintInfo& info) = 0;
  // `printed` pages are done.
  virtual void OnPagePrinted(int printed) = 0;
  // The abort procedure: false ends the job with AbortDoc.
  virtual bool ContinueJob() = 0;
  // A drawer for another thread, or null when pages can only be drawn by OnPrint.
  virtual std::unique_ptr<SheetDrawer> NewSheetDrawer() { return nullptr; }
};

// Threads that lay out the pages of a job: the processors' count, or
// $FOLVET_LAYOUT_THREADS (for tests and measurements); at least 1.
int LayoutThreads();

enum class PrintJobResult {
  kPrinted,      // EndDoc handed the job over
  kStartFailed,  // StartDoc failed: nothing printed
  kAborted,      // a page failed or the user cancelled: AbortDoc
  kEndFailed,    // every page was drawn but the printer did not take the job
};

// StartDoc, then for each page of MakePageLoop: OnPrepareDC, StartPage, OnPrepareDC,
// OnPrint, progress, EndPage and the abort procedure; then EndDoc, or AbortDoc after
// an error. A job of known length whose device has lanes and whose client has drawers
// is drawn on LayoutThreads() threads instead, each drawing every n-th run of a few
// pages in a row on a lane of its own, while this thread hands the pages to the device
// in order and calls the progress and abort procedure after each; should the lanes disagree, the
// job starts again on this thread alone. A job of known length that ends before its last page
// (OnPrepareDC stopped it) is an error too: a job that cannot print everything fails
// rather than hand a part of the document over as printed.
PrintJobResult RunPrintJob(PrintJobDevice& device, PrintJobClient& client, PrintInfo& info,
                           const std::string& title, const std::string& output_file);

}  // namespace folvet
