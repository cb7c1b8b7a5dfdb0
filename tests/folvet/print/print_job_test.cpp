// The display-free parts of printing: page loops, job titles, output names, the
// printer-names block and the job's page loop over a recording printer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "folvet/print/print_job.h"
#include "platform/recording_dc.h"

namespace folvet {
namespace {

// A printer that records the calls of a job and fails where it is told to.
class FakeDevice : public PrintJobDevice {
 public:
  bool StartDoc(const std::string& title, const std::string& file) override {
    calls.push_back("StartDoc " + title + (file.empty() ? "" : " > " + file));
    return !fail_start_doc;
  }
  bool StartPage() override {
    calls.push_back("StartPage");
    return ++pages_started != fail_start_page_at;
  }
  bool EndPage() override {
    calls.push_back("EndPage");
    return true;
  }
  bool EndDoc() override {
    calls.push_back("EndDoc");
    return !fail_end_doc;
  }
  void AbortDoc() override { calls.push_back("AbortDoc"); }
  platform::DeviceContext& Dc() override { return dc; }

  platform::RecordingDc dc;
  std::vector<std::string> calls;
  bool fail_start_doc = false;
  bool fail_end_doc = false;
  int fail_start_page_at = -1;
  int pages_started = 0;
};

class FakeClient : public PrintJobClient {
 public:
  void OnPrepareDC(platform::DeviceContext&, PrintInfo& info) override {
    if (stop_before_page == info.nCurPage) info.m_bContinuePrinting = false;
  }
  void OnPrint(platform::DeviceContext&, const PrintInfo& info) override {
    printed.push_back(info.nCurPage);
  }
  void OnPagePrinted(int n) override { progress.push_back(n); }
  bool ContinueJob() override { return ++asked != abort_after; }

  std::vector<int> printed;
  std::vector<int> progress;
  int abort_after = -1;
  int asked = 0;
  int stop_before_page = -1;
};

TEST(PageRange, EmptyDocumentStillPrintsOneSheet) {
  // No 16-bit limit: a document of 65,535 sheets or more keeps its last page.
  const struct {
    int sheets, max;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {65535, 65535}, {65536, 65536}, {4200000, 4200000}};
  for (const auto& c : cases) {
    PrintInfo info;
    SetDocumentPageRange(info, c.sheets);
    EXPECT_EQ(info.nMinPage, 1) << c.sheets;
    EXPECT_EQ(info.nMaxPage, c.max) << c.sheets;
    EXPECT_EQ(info.nFromPage, 1) << c.sheets;
    EXPECT_EQ(info.nToPage, c.max) << c.sheets;
  }
}

TEST(PageRange, LoopClampsBothEndsAndRunsBackwardsWhenAsked) {
  const struct {
    int min, max, from, to;
    int first, end, step, count;
  } cases[] = {
      {1, 3, 1, 3, 1, 4, 1, 3},                  // all pages
      {1, 3, 0, 9, 1, 4, 1, 3},                  // both ends brought into the range
      {1, 5, 4, 2, 4, 1, -1, 3},                 // backwards
      {1, 5, 2, 2, 2, 3, 1, 1},                  // one page
      {1, 65535, 1, 65535, 1, 65536, 1, 65535},  // 16-bit page numbers are no limit
      {1, 70000, 1, 70000, 1, 70001, 1, 70000},
      {1, kLastPageUnknown, 1, kLastPageUnknown,  // to the end: stays open
       1, kLastPageUnknown, 1, kLastPageUnknown - 1},
  };
  for (const auto& c : cases) {
    PrintInfo info;
    info.nMinPage = c.min;
    info.nMaxPage = c.max;
    info.nFromPage = c.from;
    info.nToPage = c.to;
    const PageLoop loop = MakePageLoop(info);
    EXPECT_EQ(loop.first, c.first) << c.from << ".." << c.to;
    EXPECT_EQ(loop.end, c.end) << c.from << ".." << c.to;
    EXPECT_EQ(loop.step, c.step) << c.from << ".." << c.to;
    EXPECT_EQ(loop.count, c.count) << c.from << ".." << c.to;
  }
}

TEST(JobTitle, CutTo31BytesOnACharacterBoundary) {
  EXPECT_EQ(CutJobTitle(std::string(40, 'a')), std::string(31, 'a'));
  EXPECT_EQ(CutJobTitle("short.txt"), "short.txt");
  // "あ" is 3 bytes: ten of them are 30 bytes, the eleventh would end at byte 33.
  std::string kana;
  for (int i = 0; i < 12; ++i) kana += "あ";
  EXPECT_EQ(CutJobTitle(kana), kana.substr(0, 30));
  EXPECT_EQ(CutJobTitle("a" + kana), "a" + kana.substr(0, 30));
  EXPECT_EQ(ProgressDocumentLine("memo.txt"), "memo.txt を");
  EXPECT_EQ(ProgressPrinterLine("/tmp/Output.prn"), "/tmp/Output.prn で印刷中");
}

TEST(OutputPath, NeverOverwritesAndKeepsNamesUsable) {
  std::set<std::string> taken = {"/out/memo.txt.pdf", "/out/memo.txt (2).pdf"};
  auto exists = [&taken](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(UniqueOutputPath("/out", "memo.txt", ".pdf", exists), "/out/memo.txt (3).pdf");
  EXPECT_EQ(UniqueOutputPath("/out/", "new", ".pdf", exists), "/out/new.pdf");
  EXPECT_EQ(UniqueOutputPath("/out", "a/b", ".pdf", exists), "/out/a_b.pdf");
  EXPECT_EQ(UniqueOutputPath("/out", "", ".pdf", exists), "/out/Folvet.pdf");
  EXPECT_EQ(UniqueOutputPath("/out", "..", ".pdf", exists), "/out/Folvet.pdf");
}

TEST(DevNames, OffsetsFollowTheNamesAndReadBack) {
  auto block = BuildDevNames("12345678", "abc", "vwxyz");
  ASSERT_TRUE(block);
  ASSERT_EQ(block->size(), 27u);
  auto word = [&](int at) {
    return static_cast<unsigned char>((*block)[at]) |
           (static_cast<unsigned char>((*block)[at + 1]) << 8);
  };
  EXPECT_EQ(word(0), 8);
  EXPECT_EQ(word(2), 17);
  EXPECT_EQ(word(4), 21);
  EXPECT_EQ(word(6), 0);
  auto names = ParseDevNames(*block);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->driver, "12345678");
  EXPECT_EQ(names->device, "abc");
  EXPECT_EQ(names->output, "vwxyz");

  EXPECT_FALSE(BuildDevNames("", "abc", "x"));
  EXPECT_FALSE(BuildDevNames("d", "", "x"));
  EXPECT_FALSE(BuildDevNames("d", "abc", ""));
  // A damaged block is refused instead of read past its end.
  EXPECT_FALSE(ParseDevNames(block->substr(0, 20)));
  std::string bad = *block;
  bad[2] = static_cast<char>(200);
  EXPECT_FALSE(ParseDevNames(bad));
}

TEST(PrintJob, PrintsEveryPageInOrderThenEndsTheJob) {
  FakeDevice device;
  FakeClient client;
  PrintInfo info;
  SetDocumentPageRange(info, 3);
  EXPECT_EQ(RunPrintJob(device, client, info, "memo", ""), PrintJobResult::kPrinted);
  EXPECT_EQ(client.printed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(client.progress, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(device.calls,
            (std::vector<std::string>{"StartDoc memo", "StartPage", "EndPage", "StartPage",
                                      "EndPage", "StartPage", "EndPage", "EndDoc"}));
}

TEST(PrintJob, FailuresEndTheJobTheRightWay) {
  {  // the user aborts after the first page: the job is thrown away
    FakeDevice device;
    FakeClient client;
    client.abort_after = 1;
    PrintInfo info;
    SetDocumentPageRange(info, 3);
    EXPECT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kAborted);
    EXPECT_EQ(client.printed, std::vector<int>{1});
    EXPECT_EQ(device.calls.back(), "AbortDoc");
  }
  {  // the job does not start: no page, no end
    FakeDevice device;
    device.fail_start_doc = true;
    FakeClient client;
    PrintInfo info;
    SetDocumentPageRange(info, 3);
    EXPECT_EQ(RunPrintJob(device, client, info, "t", "/x/Output.prn"),
              PrintJobResult::kStartFailed);
    EXPECT_EQ(device.calls, std::vector<std::string>{"StartDoc t > /x/Output.prn"});
    EXPECT_TRUE(client.printed.empty());
  }
  {  // a page cannot start
    FakeDevice device;
    device.fail_start_page_at = 2;
    FakeClient client;
    PrintInfo info;
    SetDocumentPageRange(info, 3);
    EXPECT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kAborted);
    EXPECT_EQ(client.printed, std::vector<int>{1});
    EXPECT_EQ(device.calls.back(), "AbortDoc");
  }
  {  // the printer does not take the finished job
    FakeDevice device;
    device.fail_end_doc = true;
    FakeClient client;
    PrintInfo info;
    SetDocumentPageRange(info, 2);
    EXPECT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kEndFailed);
  }
  {  // a document of known length stopped early: part of it would be missing, so the job
     // fails and nothing is handed over
    FakeDevice device;
    FakeClient client;
    client.stop_before_page = 2;
    PrintInfo info;
    SetDocumentPageRange(info, 3);
    EXPECT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kAborted);
    EXPECT_EQ(client.printed, std::vector<int>{1});
    EXPECT_EQ(device.calls.back(), "AbortDoc");
  }
  {  // a job of unknown length ends where the view says, without error
    FakeDevice device;
    FakeClient client;
    client.stop_before_page = 2;
    PrintInfo info;
    EXPECT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kPrinted);
    EXPECT_EQ(client.printed, std::vector<int>{1});
    EXPECT_EQ(device.calls.back(), "EndDoc");
  }
}

}  // namespace
}  // namespace folvet
