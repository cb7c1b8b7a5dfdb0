// Printing a file without holding its lines: the sheets are counted first (so "Page n of
// N" is exact), then each sheet is drawn from a window of display lines read on as the
// job goes. A file whose lines fit in a few megabytes keeps the lines of the count
// instead, and every sheet is drawn from them: the file is read once, however many
// threads draw. The sheets are the ones the document of the window draws: the same
// lines, code page, geometry and header and footer.
// StreamedDocument owns its document, stream and a copy of the set; it shares the kept
// lines (read-only) with its Readers. One thread; a Reader of it draws its sheets on
// another.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "folvet/doc/folvet_doc.h"
#include "folvet/outputset/device_set.h"
#include "folvet/print/print_job.h"
#include "folvet/sheet/sheet_geometry.h"
#include "platform/codepage.h"
#include "platform/dc.h"
#include "platform/status.h"

namespace folvet {

class StreamedDocument {
 public:
  // The lines of a file are kept from the count when they take at most this much.
  static constexpr std::size_t kKeepLinesBytes = std::size_t{32} << 20;

  explicit StreamedDocument(const CDeviceSet& set,
                            const platform::CodePage& cp = platform::Cp932CodePage());

  // How much the lines of the count may take to be kept (before Open; 0: never kept).
  void set_keep_limit(std::size_t bytes) { keep_bytes_ = bytes; }
  // Open kept every line of the file: sheets are drawn without reading it again.
  bool holds_lines() const { return all_lines_ != nullptr; }

  // Opens the file and counts its sheets. On failure the status says why in a sentence
  // for the user, as CFolvetDoc::OnOpenDocument's does.
  platform::Status Open(const std::string& path);

  // Sheets to print: at least 1 (a file without lines prints one sheet with its header).
  int sheets() const { return sheets_; }
  // The file's name, for the job's title.
  std::string GetTitle() const { return doc_.GetTitle(); }
  // The file as the header and footer name it; the caller may give another path.
  FileStatus& file_status() { return doc_.m_fileStatus; }

  // Draws sheet `sheet` (from 0) with the DC prepared as for RenderSheet. Sheets are
  // read on in order; an earlier sheet than the last one drawn reads the file again from
  // its start. False when the file could not be read (status() says why).
  bool DrawSheet(platform::DeviceContext& dc, int sheet);
  const platform::Status& status() const { return status_; }

  // A document of the same file, set and sheets with a stream of its own, for another
  // thread (the file is not counted again).
  std::unique_ptr<StreamedDocument> Reader() const;
  // A reader could not read the file: the job fails for this reason.
  void Fail(platform::Status status) { status_ = std::move(status); }

 private:
  const CDeviceSet set_;
  const platform::CodePage& cp_;
  SheetGeometry geometry_;
  CFolvetDoc doc_;
  std::string path_;
  std::unique_ptr<LineStream> stream_;
  std::size_t keep_bytes_ = kKeepLinesBytes;
  std::shared_ptr<const DisplayLines> all_lines_;  // null: read a window at a time
  // The code page the file was read in (a Reader that shares the lines reads nothing).
  const platform::CodePage* lines_cp_ = nullptr;
  std::size_t lines_ = 0;
  int sheets_ = 1;
  platform::Status status_;
};

// The job of a streamed document: its sheets `copies` times over, each copy in order;
// `printed` hears of every finished page, `carry_on` is the job's abort procedure.
class StreamedJobClient : public PrintJobClient {
 public:
  StreamedJobClient(StreamedDocument& doc, std::function<void(int)> printed,
                    std::function<bool()> carry_on)
      : doc_(doc), printed_(std::move(printed)), carry_on_(std::move(carry_on)) {}

  void OnPrepareDC(platform::DeviceContext& dc, PrintInfo& info) override;
  void OnPrint(platform::DeviceContext& dc, const PrintInfo& info) override;
  void OnPagePrinted(int printed) override {
    if (printed_) printed_(printed);
  }
  bool ContinueJob() override { return doc_.status().ok() && (!carry_on_ || carry_on_()); }
  // Each drawer reads the file through a Reader of its own.
  std::unique_ptr<SheetDrawer> NewSheetDrawer() override;

 private:
  StreamedDocument& doc_;
  std::function<void(int)> printed_;
  std::function<bool()> carry_on_;
};

}  // namespace folvet
