#include "folvet/quiet/quiet_print.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "folvet/app/app_settings.h"
#include "folvet/app/message_text.h"
#include "folvet/app/recent_file_list.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/print/cups_queue.h"
#include "folvet/print/pdf_job_device.h"
#include "folvet/print/pdf_printer.h"
#include "folvet/print/standard_streams.h"
#include "folvet/print/streamed_job.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace folvet {
namespace {

// The printers of a quiet run: the built-in PDF printer, and CUPS's default destination
// by name only (a set without a printer of its own takes it). No queue is looked into.
// The server is asked once a run: the plan and the print see the same default, and a
// run pays for one round trip, not one for each set it loads.
class QuietPrinterSystem : public PrinterSystem {
 public:
  std::optional<PrinterIdentity> DefaultPrinter() override {
    if (!default_queue_) default_queue_ = CupsDefaultQueue();
    if (default_queue_->empty()) return PdfPrinterIdentity();
    PrinterIdentity p;
    p.Driver = "CUPS";
    p.Device = *default_queue_;
    return p;
  }
  std::optional<PrintableArea> MeasurePrintableArea(
      const std::string& device, const std::optional<std::string>& devmode) override {
    if (!IsPdfPrinter(device)) return std::nullopt;
    return PdfPrinterPage(devmode).area;
  }

 private:
  std::optional<std::string> default_queue_;
};

// Only what says that something failed goes to standard error: a cron job has no
// runtime folder, and nobody needs to read that.
bool IsFileNotFolder(const std::string& path) {
  return platform::FileExists(path) && !platform::DirectoryExists(path);
}

// Goes through the line without opening or printing anything: finds out whether every
// job would go to the built-in printer or a file.
class PlanHost : public CommandLineHost {
 public:
  PlanHost(CDeviceSetDlg& sets, const ProgramOptions& options) : sets_(sets), options_(options) {}
  bool needs_window() const { return needs_window_; }

  void LoadSet(const std::string& name) override { sets_.LoadSet(name); }
  void* OpenDocument(const std::string&) override { return this; }
  bool PrintFirstView(void*, bool) override {
    if (!options_.printer.empty() || !IsPdfPrinter(sets_.Set().Device)) needs_window_ = true;
    return true;
  }
  void CloseDocument(void*) override {}
  bool IsExistingFile(const std::string& path) override { return IsFileNotFolder(path); }
  void* OpenStandardInput(const std::string&) override { return this; }

 private:
  CDeviceSetDlg& sets_;
  const ProgramOptions& options_;
  bool needs_window_ = false;
};

// Opens, prints and closes the documents of the line one at a time, as the window's
// quiet print does, with the messages of its boxes on standard error.
class QuietHost : public CommandLineHost {
 public:
  QuietHost(CDeviceSetDlg& sets, RecentFileList& recent, const ProgramOptions& options)
      : sets_(sets), recent_(recent), options_(options) {}

  void LoadSet(const std::string& name) override { sets_.LoadSet(name); }

  void* OpenDocument(const std::string& path_in) override {
    const std::string path = platform::AbsoluteFilePath(path_in);
    if (!platform::FileExists(path)) {
      Error(res::FormatString(res::LoadString(res::IDS_FILE_NOT_FOUND), path));
      return nullptr;
    }
    if (!Open(path)) return nullptr;
    recent_.Add(path);
    recent_.WriteList();
    return doc_.get();
  }

  void* OpenStandardInput(const std::string& title) override {
    // The text goes into a file named after the title, so that the job and the header's
    // file name say "stdin" (or the --title).
    const std::string folder = RunFolder();
    std::string name = title.empty() ? std::string("stdin") : title;
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string error = folder.empty() ? std::string("no temporary folder")
                                             : SaveStandardInput(folder + "/" + name);
    if (!error.empty()) {
      Error(res::FormatString(res::LoadString(res::IDS_CLI_STDIN_FAILED), error));
      return nullptr;
    }
    return Open(folder + "/" + name) ? doc_.get() : nullptr;
  }

  bool PrintFirstView(void* document, bool) override {
    if (!document || document != doc_.get()) return false;
    StreamedDocument& doc = *doc_;
    // The set's printer (the built-in one) with the set's own settings block.
    const CDeviceSet& set = sets_.Set();
    std::optional<std::string> devmode;
    if (set.DevMode) {
      const std::optional<std::size_t> length = DevModeLength(*set.DevMode);
      if (length && *length) devmode = set.DevMode->substr(0, *length);
    }
    PdfJobDevice device(
        MakeJobPrinter(PdfPrinterIdentity(), set.Output, devmode, PdfPrinterPage(devmode).points));
    const bool to_stdout = options_.output == "-";
    std::string output = options_.output;
    if (to_stdout) output = RunFolder().empty() ? "" : RunFolder() + "/stdout.pdf";

    StreamedJobClient client(doc, nullptr, nullptr);
    PrintInfo info;
    SetDocumentPageRange(info, doc.sheets());
    const PrintJobResult result =
        RunPrintJob(device, client, info, CutJobTitle(doc.GetTitle()), output);
    if (result != PrintJobResult::kPrinted) {
      std::string why = device.error();
      if (why.empty() && !doc.status().ok()) why = doc.status().message();
      if (!why.empty()) std::fprintf(stderr, "Folvet: %s\n", why.c_str());
      // A job that had started failed, and says so rather than that it never began.
      Error(res::LoadString(result == PrintJobResult::kStartFailed ? res::IDS_PRINT_START_FAILED
                                                                   : res::IDS_PRINT_FAILED));
      return false;
    }
    if (!to_stdout || device.written_file().empty()) return true;
    // The PDF is complete on disk: only now does it go to standard output, whole.
    const std::string error = CopyToStandardOutput(device.written_file());
    std::remove(device.written_file().c_str());
    if (!error.empty()) {
      Error(res::FormatString(res::LoadString(res::IDS_CLI_STDOUT_FAILED), error));
      return false;
    }
    return true;
  }

  void CloseDocument(void*) override { doc_.reset(); }
  bool IsExistingFile(const std::string& path) override { return IsFileNotFolder(path); }

 private:
  bool Open(const std::string& path) {
    sets_.UpdatePageSize();
    doc_ = std::make_unique<StreamedDocument>(sets_.Set());
    const platform::Status status = doc_->Open(path);
    if (status.ok()) return true;
    doc_.reset();
    const std::string text = res::StatusText(status);
    Error(text.empty() ? res::FormatString(res::LoadString(res::IDS_FILE_OPEN_FAILED), path)
                       : text);
    return false;
  }

  static void Error(const std::string& text) { EchoMessageBox(ErrorBox(text)); }

  const std::string& RunFolder() { return run_folder_.path(); }

  CDeviceSetDlg& sets_;
  RecentFileList& recent_;
  const ProgramOptions& options_;
  std::unique_ptr<StreamedDocument> doc_;
  ScratchFolder run_folder_{"Folvet-"};
};

}  // namespace

std::optional<int> RunQuietPrint(const ProgramOptions& options, platform::Registry& registry) {
  platform::AppProfile profile(registry, ProfileKeyPath());
  QuietPrinterSystem printers;
  CDeviceSetDlg sets(profile, printers);
  // As every start does: the factory sets (and a readable "Default" the first time).
  const bool first_start = !sets.FactorySetsInstalled();
  sets.InstallFactorySets();
  if (first_start) sets.InstallReadableDefault();
  {
    PlanHost plan(sets, options);
    RunProgramOptions(options, plan);
    if (plan.needs_window()) return std::nullopt;
  }
  RecentFileList recent(profile);
  recent.ReadList();
  QuietHost host(sets, recent, options);
  return RunProgramOptions(options, host).failed ? 1 : 0;
}

}  // namespace folvet
