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

TEST(StreamedPrint, DrawsEverySheetAsTheWholeDocumentDoes) {
  const std::size_t kMoreThanOneRead = LineStream::kPiece + LineStream::kPiece / 3;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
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
  test_support::TempFolder folder("streamed-print");
  const CDeviceSet set = SmallSheets();
  const std::size_t lps = static_cast<std::size_t>(SheetGeometry::Compute(set).LPS());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    test_support::WriteText(path, c.bytes);
    CFolvetDoc whole;
    ASSERT_TRUE(whole.OnOpenDocument(path, set).ok());
    const int sheets = std::max(whole.m_nSheets, 1);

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
      std::size_t at = 0;
      while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
      const std::size_t line =
          got.rfind('\n', at) == std::string::npos ? 0 : got.rfind('\n', at) + 1;
      FAIL() << "sheet " << sheet << " of " << sheets << " differs at\n"
             << got.substr(line, 80) << "\ninstead of\n"
             << want.substr(line, 80);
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
