// folvettopdf: the CUPS filter from text/plain to application/pdf with Folvet's layout.
//
//   folvettopdf job-id user title copies options [file]
//
// Reads the file (standard input without one), lays it out with an output set (job option
// folvet-set=NAME; otherwise "A4Port") on the job's paper and writes the PDF to standard
// output. Messages are "ERROR:" and "INFO:" lines on standard error; the exit status is 0
// when the whole PDF was written, 1 otherwise. It needs no display (Qt's offscreen
// platform measures and embeds the fonts), no home folder and no writable registry: the
// server's own sets (read-only) are copied into the job's temporary folder together with
// the factory sets.
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "folvet/app/app_settings.h"
#include "folvet/cups/filter_job.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/print/print_job.h"
#include "folvet/print/qt/pdf_job_device.h"
#include "folvet/print/qt/pdf_printer.h"
#include "folvet/print/qt/standard_streams.h"
#include "folvet/print/streamed_job.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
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

// Qt's own diagnostics are for the server's debug log only.
void QtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  Message("DEBUG", text.toStdString());
}

std::optional<PaperMm> QueuePaper() {
  const char* ppd = std::getenv("PPD");
  if (!ppd || !*ppd) return std::nullopt;
  QFile file(QString::fromLocal8Bit(ppd));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return PpdDefaultPaper(file.readAll().toStdString());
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
int RunFilter(const FilterJob& job, const QString& folder) {
  // The server's sets, read-only: the job works on a copy.
  QDir(folder).mkdir("registry");
  const char* server = std::getenv(kServerRegistryVariable);
  const QDir server_dir(QString::fromLocal8Bit(server && *server ? server : kServerRegistryFolder));
  for (const QFileInfo& reg : server_dir.entryInfoList({"*.reg"}, QDir::Files | QDir::Readable))
    QFile::copy(reg.absoluteFilePath(), folder + "/registry/" + reg.fileName());
  // The job works in memory on what the copy holds: the factory sets it installs never
  // need to be made durable, one write at a time, for a job of a few seconds.
  std::unique_ptr<platform::Registry> registry = platform::NewMemoryRegistry();
  {
    const std::unique_ptr<platform::Registry> copy =
        platform::NewFileRegistry((folder + "/registry").toStdString());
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
  std::string title = QFileInfo(QString::fromStdString(job.title)).fileName().toStdString();
  if (title.empty()) title = "stdin";
  std::string path = job.file;
  if (path.empty()) {
    path = (folder + "/input").toStdString();
    const std::string error = SaveStandardInput(path);
    if (!error.empty()) return Fail(res::IDS_FILTER_READ_FAILED, error);
  }
  // The text is read a window of lines at a time: a file of any size prints in little
  // memory.
  StreamedDocument doc(set);
  const platform::Status opened = doc.Open(path);
  if (!opened) return Fail(res::IDS_FILTER_READ_FAILED, opened.message());
  doc.file_status().path = (folder + "/").toStdString() + title;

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
  const std::string pdf_path = (folder + "/job.pdf").toStdString();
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

  // No display on a print server: fonts are measured and embedded offscreen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QtMessage);
  // Everything the job makes goes into one folder of its own in the server's TMPDIR,
  // Qt's runtime folder too when the filter user has none.
  QTemporaryDir work(QDir::tempPath() + "/folvettopdf-XXXXXX");
  if (!work.isValid()) return Fail(res::IDS_FILTER_NO_TEMP, work.errorString().toStdString());
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) setenv("XDG_RUNTIME_DIR", work.path().toLocal8Bit().constData(), 1);
  QGuiApplication app(argc, argv);
  return RunFilter(*job, work.path());
}
