#include "folvet/print/pdf_job_device.h"

#include "folvet/print/pdf/pdf_dc.h"
#include "folvet/print/pdf_printer.h"
#include "platform/files.h"
#include "platform/xdg.h"

namespace folvet {

PdfJobDevice::PdfJobDevice(JobPrinter printer) : printer_(std::move(printer)) {}

PdfJobDevice::~PdfJobDevice() {
  if (doc_) AbortDoc();
}

std::string PdfJobDevice::QueueFolder(std::string* error) {
  *error = "not a PDF printer: " + printer_.identity.Device;
  return std::string();
}

std::string PdfJobDevice::SubmitToQueue(const std::string&, const std::string&) {
  return "not a PDF printer: " + printer_.identity.Device;
}

bool PdfJobDevice::StartDoc(const std::string& title, const std::string& output_file) {
  title_ = title;
  const std::string& device = printer_.identity.Device;
  std::string folder;
  if (!output_file.empty()) {
    print_file_ = output_file;
    folder = platform::AbsoluteFolderOf(output_file);
  } else if (IsPdfPrinter(device)) {
    pdf_folder_ = PdfOutputFolder(printer_.identity.Output);
    platform::MakePath(pdf_folder_);
    folder = pdf_folder_;
  } else {
    folder = QueueFolder(&error_);
    if (folder.empty()) return false;
    to_queue_ = true;
  }
  pending_ = std::make_unique<pdf::PendingFile>(folder);
  if (!pending_->status()) {
    error_ = pending_->status().message();
    pending_.reset();
    return false;
  }
  doc_ = std::make_unique<pdf::PdfDocument>();
  const platform::Status opened = doc_->Open(pending_->path());
  if (!opened) {
    error_ = opened.message();
    doc_.reset();
    pending_.reset();
    return false;
  }
  if (scratch_) {
    doc_->set_page_deflate_level(pdf::kFastPageDeflateLevel);
    doc_->set_sync_on_finish(false);
  }
  // The paper's full size and, from its corner, the printable area the device's origin
  // and clip box stand for.
  dc_ = std::make_unique<PdfDc>(doc_.get(), printer_.paper);
  return true;
}

namespace {

// A context of the job's PDF for another thread; its pages go to the document when the
// job's thread runs what EndPage returns.
class PdfPageLane : public PrintPageLane {
 public:
  PdfPageLane(PdfDc* document_dc, std::unique_ptr<PdfDc> dc)
      : document_dc_(document_dc), dc_(std::move(dc)) {}
  void StartPage(long long order) override { dc_->StartPage(order); }
  platform::DeviceContext& Dc() override { return *dc_; }
  std::function<bool()> EndPage() override {
    dc_->EndPage();
    auto page = std::make_shared<PdfDc::FinishedPage>(dc_->TakePage());
    PdfDc* to = document_dc_;
    return [to, page] {
      to->AddPage(std::move(*page));
      return true;
    };
  }

 private:
  PdfDc* document_dc_;
  std::unique_ptr<PdfDc> dc_;
};

}  // namespace

platform::DeviceContext& PdfJobDevice::Dc() {
  return *dc_;
}

bool PdfJobDevice::LanesDisagree() const {
  return dc_ && dc_->needs_one_thread();
}

std::unique_ptr<PrintPageLane> PdfJobDevice::NewLane() {
  if (!dc_) return nullptr;
  return std::make_unique<PdfPageLane>(dc_.get(), dc_->NewLane());
}

bool PdfJobDevice::StartPage() {
  if (!dc_) return false;
  dc_->StartPage();
  return true;
}

bool PdfJobDevice::EndPage() {
  if (!dc_) return false;
  // Out to the file now, so that a long job keeps only the page being drawn in memory.
  dc_->EndPage();
  return true;
}

bool PdfJobDevice::EndDoc() {
  if (!dc_) return false;
  const platform::Status written = dc_->Finish(title_);
  dc_.reset();
  doc_.reset();
  // The temporary file goes on every way out but a commit.
  std::unique_ptr<pdf::PendingFile> pending = std::move(pending_);
  if (!written) {
    error_ = written.message();
    return false;
  }
  if (to_queue_) {
    error_ = SubmitToQueue(pending->path(), title_);
    return error_.empty();
  }
  platform::Status moved;
  if (!print_file_.empty()) {
    moved = pending->CommitReplacing(print_file_);
    if (moved) written_file_ = print_file_;
  } else {
    moved = pending->CommitAsNew(
        [this] { return UniqueOutputPath(pdf_folder_, title_, ".pdf", platform::FileExists); },
        &written_file_);
  }
  if (!moved) error_ = moved.message();
  return moved.ok();
}

void PdfJobDevice::AbortDoc() {
  // Nothing of an aborted job stays behind or reaches a queue.
  dc_.reset();
  doc_.reset();
  pending_.reset();
}

}  // namespace folvet
