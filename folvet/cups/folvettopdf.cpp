// folvettopdf: the CUPS filter from text/plain to application/pdf with Folvet's layout.
//
//   folvettopdf job-id user title copies options [file]
//
// Reads the file (standard input without one), lays it out with an output set (job option
// folvet-set=NAME; otherwise "A4Port") on the job's paper and writes the PDF to standard
// output. Messages are "ERROR:" and "INFO:" lines on standard error; the exit status is 0
// when the whole PDF was written, 1 otherwise. It needs no display, no home folder and
// no writable registry: the server's own sets (read-only) are read into memory together
// with the factory sets.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "folvet/app/app_settings.h"
#include "folvet/cups/filter_job.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/print/pdf_job_device.h"
#include "folvet/print/pdf_printer.h"
#include "folvet/print/print_job.h"
#include "folvet/print/standard_streams.h"
#include "folvet/print/streamed_job.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace folvet {
namespace {

// Where a print server keeps its own output sets: a registry folder as REGISTRY_HOME
// holds one (copy a user's HKEY_CURRENT_USER.reg there). Never written.
constexpr char kServerRegistryVariable[] = "FOLVET_SERVER_REGISTRY";
constexpr char kServerRegistryFolder[] = "/etc/folvet/registry";

std::atomic<bool> g_cancelled{false};

void OnCancel(int) {
  g_cancelled = true;
}

void Message(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", level, text.c_str());
}

int Fail(int id, const std::string& arg) {
  Message("ERROR", res::FormatString(res::LoadString(id), arg));
  return 1;
}

// The font system's own diagnostics are for the server's debug log only.
std::optional<PaperMm> QueuePaper() {
  const char* ppd = std::getenv("PPD");
  if (!ppd || !*ppd) return std::nullopt;
  const std::optional<std::string> text = platform::ReadWholeFile(ppd);
  if (!text) return std::nullopt;
  return PpdDefaultPaper(*text);
}

// Copies the readable "*.reg" files of `from` into the folder `to`; what cannot be read
// or copied is left out.
void CopyRegistryFiles(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    if (file.extension() != ".reg" || !it->is_regular_file(error)) continue;
    if (access(file.c_str(), R_OK) != 0) continue;
    std::error_code ignored;
    fs::copy_file(file, fs::path(to) / file.filename(), ignored);
  }
}

// Copies the keys and values below `path` of `root` from one registry into another.
void CopyKeys(platform::Registry& from, platform::Registry& to, platform::RegRoot root,
              const std::string& path) {
  to.CreateKey(root, path);
  platform::RegValue value;
  for (std::size_t i = 0; from.EnumValue(root, path, i, &value) == platform::RegStatus::kOk; ++i)
    to.SetValue(root, path, value);
  std::string name;
  for (std::size_t i = 0; from.EnumKey(root, path, i, &name) == platform::RegStatus::kOk; ++i)
    CopyKeys(from, to, root, path.empty() ? name : path + "\\" + name);
}

// Progress for the server's job state, every 100 sheets.
void ReportProgress(int printed) {
  if (printed % 100 == 0)
    Message("INFO",
            res::FormatString(res::LoadString(res::IDS_FILTER_DONE), std::to_string(printed)));
}

// `folder`: the job's own temporary folder, removed by the caller.
int RunFilter(const FilterJob& job, const std::string& folder) {
  // The server's sets, read-only: the job works on a copy.
  const std::string registry_folder = folder + "/registry";
  mkdir(registry_folder.c_str(), 0700);
  const char* server = std::getenv(kServerRegistryVariable);
  CopyRegistryFiles(server && *server ? server : kServerRegistryFolder, registry_folder);
  // The job works in memory on what the copy holds: the factory sets it installs never
  // need to be made durable, one write at a time, for a job of a few seconds.
  std::unique_ptr<platform::Registry> registry = platform::NewMemoryRegistry();
  {
    const std::unique_ptr<platform::Registry> copy = platform::NewFileRegistry(registry_folder);
    CopyKeys(*copy, *registry, platform::RegRoot::kCurrentUser, "");
  }

  const PaperMm paper = job.paper ? *job.paper : QueuePaper().value_or(kDefaultJobPaper);
  JobPaperPrinters printers(paper, PdfPrinterIdentity());
  platform::AppProfile profile(*registry, ProfileKeyPath());
  CDeviceSetDlg sets(profile, printers);
  sets.InstallFactorySets();
  const std::string name = job.set_name.empty() ? std::string("A4Port") : job.set_name;
  bool known = false;
  for (const std::string& stored : sets.ListSets()) known = known || SameSetName(stored, name);
  if (!known) return Fail(res::IDS_FILTER_NO_SUCH_SET, name);
  sets.LoadSet(name);
  CDeviceSet set = sets.Set();
  // Every set prints on the job's paper, whatever printer it names.
  const std::optional<PrintableArea> area = printers.MeasurePrintableArea("", std::nullopt);
  set.HorzSize = area->HorzSize;
  set.VertSize = area->VertSize;
  set.SizeValid = true;

  // The header's file name is the job's title: standard input and the server's spool
  // file have no name of their own.
  std::string title = job.title.substr(job.title.rfind('/') + 1);
  if (title.empty()) title = "stdin";
  std::string path = job.file;
  if (path.empty()) {
    path = folder + "/input";
    const std::string error = SaveStandardInput(path);
    if (!error.empty()) return Fail(res::IDS_FILTER_READ_FAILED, error);
  }
  // The text is read a window of lines at a time: a file of any size prints in little
  // memory.
  StreamedDocument doc(set);
  const platform::Status opened = doc.Open(path);
  if (!opened) return Fail(res::IDS_FILTER_READ_FAILED, opened.message());
  doc.file_status().path = folder + "/" + title;

  // A later filter (pdftopdf) makes the copies when the PDF is not what the printer takes.
  const char* final_type = std::getenv("FINAL_CONTENT_TYPE");
  const bool make_copies = !final_type || std::strcmp(final_type, "application/pdf") == 0;
  const int copies = make_copies ? job.copies : 1;
  const int sheets = doc.sheets();

  constexpr double kPointsPerMm = 72 / 25.4;
  JobPrinter printer;
  printer.identity = PdfPrinterIdentity();
  printer.paper = {paper.width * kPointsPerMm,
                   paper.height * kPointsPerMm,
                   kJobPaperEdgeMm * kPointsPerMm,
                   kJobPaperEdgeMm * kPointsPerMm,
                   (paper.width - 2 * kJobPaperEdgeMm) * kPointsPerMm,
                   (paper.height - 2 * kJobPaperEdgeMm) * kPointsPerMm};
  PdfJobDevice device(printer);
  // The job's PDF is copied to standard output and removed: made fast, not made durable.
  device.set_scratch_output(true);
  StreamedJobClient client(doc, ReportProgress, [] { return !g_cancelled; });
  PrintInfo info;
  SetDocumentPageRange(info, sheets * copies);
  const std::string pdf_path = folder + "/job.pdf";
  const PrintJobResult result = RunPrintJob(device, client, info, title, pdf_path);
  if (g_cancelled) return Fail(res::IDS_FILTER_CANCELLED, "");
  if (!doc.status().ok()) return Fail(res::IDS_FILTER_READ_FAILED, doc.status().message());
  if (result != PrintJobResult::kPrinted) return Fail(res::IDS_FILTER_WRITE_FAILED, device.error());

  const std::string written = CopyToStandardOutput(pdf_path);
  if (!written.empty()) return Fail(res::IDS_FILTER_WRITE_FAILED, written);
  Message("INFO", res::FormatString(res::LoadString(res::IDS_FILTER_DONE),
                                    std::to_string(sheets * copies)));
  return 0;
}

}  // namespace
}  // namespace folvet

int main(int argc, char** argv) {
  using namespace folvet;
  std::string error;
  const std::optional<FilterJob> job =
      ParseFilterArguments(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!job) {
    Message("ERROR", error);
    return 1;
  }
  // The server cancels a job with SIGTERM: the job stops between sheets and cleans up.
  struct sigaction cancel = {};
  cancel.sa_handler = OnCancel;
  sigaction(SIGTERM, &cancel, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Everything the job makes goes into one folder of its own in the server's TMPDIR.
  ScratchFolder work("folvettopdf-");
  if (work.path().empty()) return Fail(res::IDS_FILTER_NO_TEMP, work.error());
  return RunFilter(*job, work.path());
}
