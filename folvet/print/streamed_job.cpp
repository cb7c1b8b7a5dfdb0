/*
 * Counts a file's lines once to fix the number of sheets, then draws each sheet from the kept
 * lines or from a window that moves along the stream. Open must succeed before Reader or DrawSheet
 * is used, since both rely on its path and counts. Each sheet drawer draws through its own Reader,
 * and a read failure there is passed back to the original document, where ContinueJob sees it and
 * stops the job.
 */
#include "folvet/print/streamed_job.h"

#include <algorithm>

#include "folvet/outputset/page_layout.h"
#include "folvet/sheet/sheet_renderer.h"

namespace folvet {

StreamedDocument::StreamedDocument(const CDeviceSet& set, const platform::CodePage& cp)
    : set_(set), cp_(cp), geometry_(SheetGeometry::Compute(set)), doc_(cp) {}

platform::Status StreamedDocument::Open(const std::string& path) {
  path_ = path;
  std::unique_ptr<LineStream> counting;
  platform::Status opened = doc_.OpenStream(path, set_, &counting);
  if (!opened.ok()) return opened;
  all_lines_.reset();
  std::unique_ptr<DisplayLines> kept;
  lines_ = CountRemainingLines(*counting, keep_bytes_, &kept);
  if (!counting->status().ok()) return ReadErrorStatus(counting->status());
  // Kept lines are taken over only after the stream's status is checked, so a failed count leaves
  // all_lines_ null.
  all_lines_ = std::move(kept);
  lines_cp_ = &doc_.code_page();
  // The minimum of 1 also keeps the page-to-sheet remainder in the drawing calls from dividing by
  // zero.
  sheets_ = std::max(SheetCount(lines_, EffectiveLayout(set_).LPS), 1);
  return platform::Status::Ok();
}

std::unique_ptr<StreamedDocument> StreamedDocument::Reader() const {
  auto reader = std::make_unique<StreamedDocument>(set_, cp_);
  reader->path_ = path_;
  reader->lines_ = lines_;
  reader->all_lines_ = all_lines_;
  // The reader's own document has opened nothing, so when it draws from shared lines their code
  // page has to come from here.
  reader->lines_cp_ = lines_cp_;
  reader->sheets_ = sheets_;
  reader->doc_.m_fileStatus = doc_.m_fileStatus;
  return reader;
}

bool StreamedDocument::DrawSheet(platform::DeviceContext& dc, int sheet) {
  const std::size_t lps = static_cast<std::size_t>(std::max(geometry_.LPS(), 0));
  const std::size_t first = static_cast<std::size_t>(sheet) * lps;
  if (all_lines_) {
    RenderSheet(dc, set_, geometry_, SheetSource{all_lines_.get(), &doc_.m_fileStatus, 0, lines_},
                sheet, *lines_cp_);
    return true;
  }
  // Dropped lines cannot be had back from the stream, so an earlier sheet needs a new one. This
  // happens when a second copy returns to sheet 0.
  if (!stream_ || first < stream_->first_line()) {
    // The status of the first pass stays the header's: the path may have been renamed.
    const FileStatus header = doc_.m_fileStatus;
    status_ = doc_.OpenStream(path_, set_, &stream_);
    doc_.m_fileStatus = header;
    if (!status_.ok()) return false;
  }
  stream_->DropBefore(first);
  stream_->FillTo(first + lps);
  if (!stream_->status().ok()) {
    status_ = ReadErrorStatus(stream_->status());
    return false;
  }
  RenderSheet(dc, set_, geometry_,
              SheetSource{&stream_->lines(), &doc_.m_fileStatus, stream_->first_line(), lines_},
              sheet, doc_.code_page());
  return true;
}

namespace {

class StreamedSheetDrawer : public SheetDrawer {
 public:
  explicit StreamedSheetDrawer(StreamedDocument& doc) : doc_(doc), reader_(doc.Reader()) {}
  bool Draw(platform::DeviceContext& dc, const PrintInfo& info) override {
    dc.SetMapMode(platform::MapMode::kLoMetric);
    dc.SetViewportOrg({0, 0});
    // Pages count from 1 and run on through the copies: with 3 sheets, page 4 gives (4 - 1) % 3 =
    // 0, the first sheet again.
    return reader_->DrawSheet(dc, (info.nCurPage - 1) % reader_->sheets());
  }
  void ReportFailure() override { doc_.Fail(reader_->status()); }

 private:
  StreamedDocument& doc_;
  std::unique_ptr<StreamedDocument> reader_;
};

}  // namespace

std::unique_ptr<SheetDrawer> StreamedJobClient::NewSheetDrawer() {
  return std::make_unique<StreamedSheetDrawer>(doc_);
}

void StreamedJobClient::OnPrepareDC(platform::DeviceContext& dc, PrintInfo&) {
  dc.SetMapMode(platform::MapMode::kLoMetric);
  dc.SetViewportOrg({0, 0});
}

void StreamedJobClient::OnPrint(platform::DeviceContext& dc, const PrintInfo& info) {
  // The result is not needed here: a failed read is left in the document's status, which
  // ContinueJob checks.
  doc_.DrawSheet(dc, (info.nCurPage - 1) % doc_.sheets());
}

}  // namespace folvet
