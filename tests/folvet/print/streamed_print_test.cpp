// A file printed without holding its lines (a window of display lines read on as the
// job goes, sheets counted first) draws exactly the sheets the whole document draws:
// the same calls on the device context, sheet by sheet, "Page n of N" included, for
// texts in either code page, hex dumps, and files larger than one read.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "folvet/doc/folvet_doc.h"
#include "folvet/print/streamed_job.h"
#include "folvet/sheet/sheet_geometry.h"
#include "folvet/sheet/sheet_renderer.h"
#include "platform/recording_dc.h"

namespace folvet {
namespace {

using platform::DcCall;

// Few lines per column, two columns: many sheets from small files, and hex-dump headings
// at the top of each column.
CDeviceSet SmallSheets() {
  CDeviceSet s;
  s.Name = "Small";
  s.Col = 40;
  s.Row = 16;
  s.Dan = 2;
  s.Tab = 8;
  s.SpaceAbove = 1;
  s.SpaceBelow = 1;
  s.SpaceLeft = 2;
  s.SpaceRight = 2;
  s.SpaceDan = 2;
  s.HeaderLeft = "%f";
  s.FooterRight = "Page %n of %N";
  s.Font.lfHeight = -10;
  s.Font.lfFaceName = "ＭＳ ゴシック";
  s.HorzSize = 200;
  s.VertSize = 287;
  s.SizeValid = true;
  return s;
}

// Every call of the sheet, as text.
std::string Picture(const platform::RecordingDc& dc) {
  std::string out;
  for (const DcCall& c : dc.calls()) {
    out += std::to_string(static_cast<int>(c.kind)) + ' ' + std::to_string(c.rect.left) + ' ' +
           std::to_string(c.rect.top) + ' ' + std::to_string(c.rect.right) + ' ' +
           std::to_string(c.rect.bottom) + ' ' + std::to_string(c.point.x) + ' ' +
           std::to_string(c.point.y) + ' ' + c.text + '\n';
  }
  return out;
}

std::string WholeSheet(const CFolvetDoc& doc, const CDeviceSet& set, int sheet) {
  platform::RecordingDc dc;
  RenderSheet(dc, set, SheetGeometry::Compute(set), SheetSource{&doc.m_lines, &doc.m_fileStatus},
              sheet, doc.code_page());
  return Picture(dc);
}

std::string StreamedSheet(StreamedDocument& doc, int sheet) {
  platform::RecordingDc dc;
  EXPECT_TRUE(doc.DrawSheet(dc, sheet)) << doc.status().message();
  return Picture(dc);
}

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// "日本語のテキスト" in Shift-JIS.
const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67";

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

struct FileCase {
  const char* name;
  std::string bytes;
};

std::vector<FileCase> FileCases() {
  const std::size_t kMoreThanOneRead = LineStream::kPiece + LineStream::kPiece / 3;
  return {
      {"empty.txt", ""},
      {"ascii.txt", Repeat("a line of text\r\n", 2000)},
      {"tabs.txt", Repeat("a\tb\t\tc\r\n\tindented\n", 500)},
      {"sjis.txt", Repeat(kSjis + "\t" + kSjis + "\r\n", 700)},
      {"utf8.txt", "\xef\xbb\xbf" + Repeat("日本語\tのテキスト、かな ｶﾅ abc\n", 700)},
      {"wrapping.txt", Repeat(Repeat("0123456789" + kSjis, 300) + "\r\n", 40)},
      {"no-end.txt", Repeat("x", 95)},
      {"binary.bin", Repeat(AllBytes(), 40000)},
      // Pieces of the read end inside lines and characters.
      {"large-sjis.txt",
       Repeat("line " + kSjis + "\t" + Repeat(kSjis, 9) + "\r\n", kMoreThanOneRead)},
      {"large-binary.bin", Repeat(AllBytes(), kMoreThanOneRead)},
  };
}

// A case's file written into `folder` and read whole: the document whose sheets every
// way of printing the file must draw.
struct WholeCase {
  std::string path;
  CFolvetDoc doc;
  int sheets = 0;
};
void OpenWhole(const test_support::TempFolder& folder, const FileCase& c, const CDeviceSet& set,
               WholeCase* whole) {
  whole->path = folder / c.name;
  test_support::WriteText(whole->path, c.bytes);
  ASSERT_TRUE(whole->doc.OnOpenDocument(whole->path, set).ok());
  whole->sheets = std::max(whole->doc.m_nSheets, 1);
}

// The first sheet at which `got` differs from `want`, with the two calls that differ.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t line = got.rfind('\n', at) == std::string::npos ? 0 : got.rfind('\n', at) + 1;
  return got.substr(line, 80) + "\ninstead of\n" + want.substr(line, 80);
}

TEST(StreamedPrint, DrawsEverySheetAsTheWholeDocumentDoes) {
  const std::vector<FileCase> cases = FileCases();
  test_support::TempFolder folder("streamed-print");
  const CDeviceSet set = SmallSheets();
  const std::size_t lps = static_cast<std::size_t>(SheetGeometry::Compute(set).LPS());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WholeCase opened;
    ASSERT_NO_FATAL_FAILURE(OpenWhole(folder, c, set, &opened));
    const std::string& path = opened.path;
    const CFolvetDoc& whole = opened.doc;
    const int sheets = opened.sheets;

    // Every line, a sheet's window at a time.
    CFolvetDoc window_doc;
    std::unique_ptr<LineStream> stream;
    ASSERT_TRUE(window_doc.OpenStream(path, set, &stream).ok());
    EXPECT_EQ(&window_doc.code_page(), &whole.code_page());
    for (std::size_t first = 0; first < whole.m_lines.size(); first += lps) {
      stream->DropBefore(first);
      stream->FillTo(first + lps);
      ASSERT_LE(stream->first_line(), first);
      for (std::size_t i = first; i < std::min(first + lps, whole.m_lines.size()); ++i)
        ASSERT_EQ(stream->lines()[i - stream->first_line()], whole.m_lines[i]) << "line " << i;
    }
    stream->FillTo(whole.m_lines.size() + 1);
    EXPECT_TRUE(stream->done());
    EXPECT_EQ(stream->lines_made(), whole.m_lines.size());

    // The sheets as drawn: all of a small file's, a sample of a large one's.
    StreamedDocument streamed(set);
    ASSERT_TRUE(streamed.Open(path).ok());
    ASSERT_EQ(streamed.sheets(), sheets);
    std::vector<int> drawn;
    if (sheets <= 200) {
      for (int sheet = 0; sheet < sheets; ++sheet) drawn.push_back(sheet);
    } else {
      drawn = {0, 1, sheets / 2, sheets - 1};
    }
    // A second copy starts from the first sheet again.
    drawn.push_back(0);
    for (int sheet : drawn) {
      const std::string got = StreamedSheet(streamed, sheet);
      const std::string want = WholeSheet(whole, set, sheet);
      if (got == want) continue;
      FAIL() << "sheet " << sheet << " of " << sheets << " differs at\n"
             << FirstDifference(got, want);
    }
  }
}

// The lines kept from the count (when they fit the limit) and the lines read a window at
// a time (when they do not, or once the count outgrew the limit) draw the same sheets,
// whichever Reader draws them and in whatever order.
TEST(StreamedPrint, KeptLinesDrawTheSheetsTheWindowDraws) {
  const struct {
    const char* name;
    std::size_t limit;
  } limits[] = {
      {"never kept", 0},
      {"outgrown during the count", 256 * 1024},
      {"kept when they fit", StreamedDocument::kKeepLinesBytes},
  };
  test_support::TempFolder folder("streamed-print");
  const CDeviceSet set = SmallSheets();
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    WholeCase whole;
    ASSERT_NO_FATAL_FAILURE(OpenWhole(folder, c, set, &whole));
    const int sheets = whole.sheets;
    // Backwards, so that the window reads the file again for each sheet, and the first
    // again at the end.
    const std::vector<int> drawn = sheets <= 60
                                       ? std::vector<int>{sheets - 1, sheets / 2, 0, sheets / 2}
                                       : std::vector<int>{sheets - 1, sheets - 2, 1, 0};
    for (const auto& l : limits) {
      SCOPED_TRACE(l.name);
      StreamedDocument doc(set);
      doc.set_keep_limit(l.limit);
      ASSERT_TRUE(doc.Open(whole.path).ok());
      ASSERT_EQ(doc.sheets(), sheets);
      // Every file here makes lines of less than 32 MB; the large ones more than 256 KB.
      if (l.limit == 0 || c.bytes.size() > 2 * l.limit) {
        EXPECT_FALSE(doc.holds_lines());
      } else if (l.limit == StreamedDocument::kKeepLinesBytes) {
        EXPECT_TRUE(doc.holds_lines());
      }
      std::unique_ptr<StreamedDocument> reader = doc.Reader();
      for (int sheet : drawn) {
        for (StreamedDocument* d : {&doc, reader.get()}) {
          const std::string got = StreamedSheet(*d, sheet);
          const std::string want = WholeSheet(whole.doc, set, sheet);
          ASSERT_TRUE(got == want) << "sheet " << sheet << " of " << sheets << " differs at\n"
                                   << FirstDifference(got, want);
        }
      }
    }
  }
}

TEST(StreamedPrint, CountsTheSheetsBeforeTheFirstIsDrawn) {
  test_support::TempFolder folder("streamed-print");
  const std::string path = folder / "pages.txt";
  // 16 lines per column, 2 columns: 65 lines fill two sheets and one line of a third.
  std::string text;
  for (int i = 0; i < 65; ++i) text += "line " + std::to_string(i) + "\n";
  test_support::WriteText(path, text);
  StreamedDocument doc(SmallSheets());
  ASSERT_TRUE(doc.Open(path).ok());
  ASSERT_EQ(doc.sheets(), 3);
  platform::RecordingDc first;
  ASSERT_TRUE(doc.DrawSheet(first, 0));
  bool footer = false;
  for (const DcCall& c : first.CallsOf(DcCall::Kind::kDrawText))
    footer = footer || c.text == "Page 1 of 3";
  EXPECT_TRUE(footer) << Picture(first);
}

TEST(StreamedPrint, OpenFailsAsTheDocumentDoes) {
  test_support::TempFolder folder("streamed-print");
  StreamedDocument doc(SmallSheets());
  const platform::Status missing = doc.Open(folder / "none.txt");
  EXPECT_FALSE(missing.ok());
  CFolvetDoc whole;
  EXPECT_EQ(missing.text_id(), whole.OnOpenDocument(folder / "none.txt", SmallSheets()).text_id());
  EXPECT_FALSE(doc.Open(folder.path()).ok()) << "a folder is no file";
}

}  // namespace
}  // namespace folvet
