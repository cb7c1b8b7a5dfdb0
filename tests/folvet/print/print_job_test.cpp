// The display-free parts of printing: page loops, job titles, output names, the
// printer-names block and the job's page loop over a recording printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <numeric>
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

// A printer whose lanes hand their pages over as the order StartPage gave them, and
// whose lanes disagree once page `disagree_at` (in job order, from 0) has been started.
class LaneDevice : public FakeDevice {
 public:
  std::unique_ptr<PrintPageLane> NewLane() override { return std::make_unique<Lane>(*this); }
  bool LanesDisagree() const override { return disagree_; }
  std::vector<long long> committed;  // by the job's thread only
  long long disagree_at = -1;
  std::atomic<bool> disagree_{false};

 private:
  class Lane : public PrintPageLane {
   public:
    explicit Lane(LaneDevice& device) : device_(device) {}
    void StartPage(long long order) override {
      order_ = order;
      if (order == device_.disagree_at) device_.disagree_ = true;
    }
    platform::DeviceContext& Dc() override { return dc_; }
    std::function<bool()> EndPage() override {
      return [this, order = order_] {
        device_.committed.push_back(order);
        return true;
      };
    }

   private:
    LaneDevice& device_;
    platform::RecordingDc dc_;
    long long order_ = -1;
  };
};

// A client whose drawers note every page they draw and fail at `fail_at`.
class LaneClient : public FakeClient {
 public:
  std::unique_ptr<SheetDrawer> NewSheetDrawer() override { return std::make_unique<Drawer>(*this); }
  std::mutex mutex;
  std::vector<int> drawn;
  int fail_at = -1;
  int failures_reported = 0;

 private:
  class Drawer : public SheetDrawer {
   public:
    explicit Drawer(LaneClient& client) : client_(client) {}
    bool Draw(platform::DeviceContext&, const PrintInfo& info) override {
      std::lock_guard<std::mutex> lock(client_.mutex);
      client_.drawn.push_back(info.nCurPage);
      return info.nCurPage != client_.fail_at;
    }
    void ReportFailure() override { ++client_.failures_reported; }

   private:
    LaneClient& client_;
  };
};

// Lane threads for one test, whatever the environment says.
class LayoutThreadsFor {
 public:
  explicit LayoutThreadsFor(int n) {
    setenv("FOLVET_LAYOUT_THREADS", std::to_string(n).c_str(), 1);
  }
  ~LayoutThreadsFor() { unsetenv("FOLVET_LAYOUT_THREADS"); }
};

// However many lanes draw and however the pages fall into their runs, every page of the
// range is drawn once and reaches the printer once, in job order, with its progress.
TEST(PrintJob, LanesHandEveryPageOverOnceInJobOrder) {
  const struct {
    int sheets, from, to;
  } ranges[] = {{2, 1, 2},   {7, 1, 7},     {8, 1, 8},    {9, 1, 9},
                {17, 1, 17}, {100, 1, 100}, {100, 95, 3}, {40, 5, 33}};
  for (int threads : {2, 3, 8}) {
    for (const auto& r : ranges) {
      SCOPED_TRACE(std::to_string(threads) + " threads, pages " + std::to_string(r.from) + " to " +
                   std::to_string(r.to));
      LayoutThreadsFor lanes(threads);
      LaneDevice device;
      LaneClient client;
      PrintInfo info;
      SetDocumentPageRange(info, r.sheets);
      info.nFromPage = r.from;
      info.nToPage = r.to;
      ASSERT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kPrinted);
      const PageLoop loop = MakePageLoop(info);
      std::vector<long long> order(static_cast<std::size_t>(loop.count));
      std::iota(order.begin(), order.end(), 0);
      EXPECT_EQ(device.committed, order);
      std::vector<int> pages;
      for (int p = loop.first; p != loop.end; p += loop.step) pages.push_back(p);
      std::sort(pages.begin(), pages.end());
      std::sort(client.drawn.begin(), client.drawn.end());
      EXPECT_EQ(client.drawn, pages);
      std::vector<int> progress(pages.size());
      std::iota(progress.begin(), progress.end(), 1);
      EXPECT_EQ(client.progress, progress);
      EXPECT_TRUE(client.printed.empty()) << "drawn on the job's thread";
      EXPECT_EQ(device.calls.back(), "EndDoc");
    }
  }
}

// A page that cannot be drawn ends the job: the pages before it have reached the printer,
// none after it, and the client hears why once.
TEST(PrintJob, APageLaneFailsEndsTheJobAtThatPage) {
  for (int threads : {2, 3}) {
    for (int fail_at : {1, 8, 9, 30, 60}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, failing page " + std::to_string(fail_at));
      LayoutThreadsFor lanes(threads);
      LaneDevice device;
      LaneClient client;
      client.fail_at = fail_at;
      PrintInfo info;
      SetDocumentPageRange(info, 60);
      EXPECT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kAborted);
      std::vector<long long> before(static_cast<std::size_t>(fail_at - 1));
      std::iota(before.begin(), before.end(), 0);
      EXPECT_EQ(device.committed, before);
      EXPECT_EQ(client.failures_reported, 1);
      EXPECT_EQ(device.calls.back(), "AbortDoc");
    }
  }
}

// Lanes that disagree stop drawing, and the job is drawn again, whole, on one thread;
// none of the lanes' pages reaches the printer.
TEST(PrintJob, LanesThatDisagreeStopAndTheJobStartsAgainOnOneThread) {
  for (int threads : {2, 3}) {
    for (long long disagree_at : {0, 5, 40}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, disagreeing at " +
                   std::to_string(disagree_at));
      LayoutThreadsFor lanes(threads);
      LaneDevice device;
      device.disagree_at = disagree_at;
      LaneClient client;
      PrintInfo info;
      SetDocumentPageRange(info, 200);
      ASSERT_EQ(RunPrintJob(device, client, info, "t", ""), PrintJobResult::kPrinted);
      EXPECT_LT(device.committed.size(), static_cast<std::size_t>(disagree_at) + 1);
      std::vector<int> all(200);
      std::iota(all.begin(), all.end(), 1);
      EXPECT_EQ(client.printed, all);
      const std::vector<std::string> restart = {"AbortDoc", "StartDoc t"};
      EXPECT_NE(
          std::search(device.calls.begin(), device.calls.end(), restart.begin(), restart.end()),
          device.calls.end());
      EXPECT_EQ(device.calls.back(), "EndDoc");
    }
  }
}

}  // namespace
}  // namespace folvet
