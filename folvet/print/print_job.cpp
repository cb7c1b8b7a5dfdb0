#include "folvet/print/print_job.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

namespace folvet {

void SetDocumentPageRange(PrintInfo& info, int sheets) {
  info.nMinPage = 1;
  info.nMaxPage = std::max(sheets, 1);
  info.nFromPage = info.nMinPage;
  info.nToPage = info.nMaxPage;
}

PageLoop MakePageLoop(const PrintInfo& info) {
  auto bring_in = [&info](int page) { return std::clamp(page, info.nMinPage, info.nMaxPage); };
  const int to = bring_in(info.nToPage);
  const int from = bring_in(info.nFromPage);
  PageLoop loop;
  loop.first = from;
  loop.step = to < from ? -1 : 1;
  loop.end = to == kLastPageUnknown ? kLastPageUnknown : to + loop.step;
  loop.count = std::abs(loop.end - loop.first);
  return loop;
}

std::string CutJobTitle(const std::string& title, std::size_t max_bytes) {
  if (title.size() <= max_bytes) return title;
  std::size_t cut = max_bytes;
  // Step back over continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
  return title.substr(0, cut);
}

std::string ProgressDocumentLine(const std::string& title) {
  return res::FormatString(res::LoadString(res::IDS_PRINTING_DOCUMENT), title);
}
std::string ProgressPrinterLine(const std::string& port) {
  return res::FormatString(res::LoadString(res::IDS_PRINTING_ON), port);
}

std::string UniqueOutputPath(const std::string& folder, const std::string& name,
                             const std::string& ext,
                             const std::function<bool(const std::string&)>& exists) {
  std::string base = name;
  for (char& c : base) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (base.empty() || base == "." || base == "..") base = "Folvet";
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string path = dir + base + ext;
  for (int n = 2; exists(path) && n < 100000; ++n) {
    path = dir + base + " (" + std::to_string(n) + ")" + ext;
  }
  return path;
}

namespace {

void PutWord(std::string& block, std::size_t at, std::size_t value) {
  block[at] = static_cast<char>(value & 0xFF);
  block[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::size_t GetWord(const std::string& block, std::size_t at) {
  return static_cast<unsigned char>(block[at]) |
         (static_cast<std::size_t>(static_cast<unsigned char>(block[at + 1])) << 8);
}

}  // namespace

std::optional<std::string> BuildDevNames(const std::string& driver, const std::string& device,
                                         const std::string& output) {
  if (driver.empty() || device.empty() || output.empty()) return std::nullopt;
  const std::size_t driver_at = 8;
  const std::size_t device_at = driver_at + driver.size() + 1;
  const std::size_t output_at = device_at + device.size() + 1;
  const std::size_t size = output_at + output.size() + 1;
  if (output_at > 0xFFFF) return std::nullopt;
  std::string block(size, '\0');
  PutWord(block, 0, driver_at);
  PutWord(block, 2, device_at);
  PutWord(block, 4, output_at);
  PutWord(block, 6, 0);
  block.replace(driver_at, driver.size(), driver);
  block.replace(device_at, device.size(), device);
  block.replace(output_at, output.size(), output);
  return block;
}

std::optional<DevNames> ParseDevNames(const std::string& block) {
  if (block.size() < 8) return std::nullopt;
  auto name_at = [&block](std::size_t at) -> std::optional<std::string> {
    if (at < 8 || at >= block.size()) return std::nullopt;
    const std::size_t nul = block.find('\0', at);
    if (nul == std::string::npos) return std::nullopt;
    return block.substr(at, nul - at);
  };
  auto driver = name_at(GetWord(block, 0));
  auto device = name_at(GetWord(block, 2));
  auto output = name_at(GetWord(block, 4));
  if (!driver || !device || !output) return std::nullopt;
  return DevNames{*driver, *device, *output};
}

int LayoutThreads() {
  if (const char* wanted = std::getenv("FOLVET_LAYOUT_THREADS")) {
    const int n = std::atoi(wanted);
    if (n > 0) return std::min(n, 64);
  }
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

namespace {

PrintJobResult RunOnOneThread(PrintJobDevice& device, PrintJobClient& client, PrintInfo& info) {
  const PageLoop loop = MakePageLoop(info);
  bool error = false;
  int printed = 0;
  for (int page = loop.first; page != loop.end; page += loop.step) {
    info.nCurPage = page;
    client.OnPrepareDC(device.Dc(), info);
    if (!info.m_bContinuePrinting) {
      error = info.nMaxPage != kLastPageUnknown;
      break;
    }
    if (!device.StartPage()) {
      error = true;
      break;
    }
    client.OnPrepareDC(device.Dc(), info);
    client.OnPrint(device.Dc(), info);
    client.OnPagePrinted(++printed);
    if (!device.EndPage() || !client.ContinueJob()) {
      error = true;
      break;
    }
  }
  if (error) {
    device.AbortDoc();
    return PrintJobResult::kAborted;
  }
  return device.EndDoc() ? PrintJobResult::kPrinted : PrintJobResult::kEndFailed;
}

// The pages of a job drawn on lanes in runs of pages in a row: lane k draws runs k,
// k + n, k + 2n... of the loop and keeps at most two runs ahead of the job's thread.
// Runs rather than single pages: the job's thread and a lane wait for each other (and
// wake each other up) about once a run instead of once a page; the job's thread waits
// for the rest of a run at once. A short job has runs of one page, so that every lane
// gets some. The lanes stop drawing as soon as `give_up` says their pages are of no use.
class LaneJob {
 public:
  // The longest run.
  static constexpr long long kMaxRun = 8;

  struct Lane {
    std::unique_ptr<PrintPageLane> lane;
    std::unique_ptr<SheetDrawer> drawer;
    struct Done {
      bool drawn;
      std::function<bool()> commit;
    };
    std::deque<Done> done;
    std::thread thread;
    // The lane waits for room here (a thread is woken only when someone waits).
    std::unique_ptr<std::condition_variable> room = std::make_unique<std::condition_variable>();
    bool waiting_for_room = false;
    bool finished = false;  // the lane draws no more pages
  };

  LaneJob(std::vector<Lane> lanes, const PrintInfo& info, std::function<bool()> give_up)
      : lanes_(std::move(lanes)),
        info_(info),
        loop_(MakePageLoop(info)),
        give_up_(std::move(give_up)),
        run_(std::clamp<long long>(loop_.count / (4 * static_cast<long long>(lanes_.size())), 1,
                                   kMaxRun)),
        ahead_(static_cast<std::size_t>(2 * run_)) {}
  ~LaneJob() { Stop(); }

  bool Start() {
    try {
      for (std::size_t k = 0; k < lanes_.size(); ++k) {
        lanes_[k].thread = std::thread([this, k] { Draw(k); });
      }
    } catch (const std::system_error&) {
      Stop();
      return false;
    }
    return true;
  }

  // The next page in job order, once drawn: what hands it to the printer; nullopt when
  // it could not be drawn (its drawer was told to report why); an empty function when
  // the lanes gave up before drawing it.
  std::optional<std::function<bool()>> Next(long long index) {
    Lane& lane =
        lanes_[static_cast<std::size_t>(index / run_ % static_cast<long long>(lanes_.size()))];
    std::unique_lock<std::mutex> lock(mutex_);
    if (lane.done.empty()) {
      waiting_on_ = &lane;
      waiting_for_ = static_cast<std::size_t>(
          std::min<long long>((index / run_ + 1) * run_, loop_.count) - index);
      ready_.wait(lock, [&] { return lane.done.size() >= waiting_for_ || lane.finished; });
      waiting_on_ = nullptr;
      if (lane.done.empty()) return std::function<bool()>();
    }
    Lane::Done done = std::move(lane.done.front());
    lane.done.pop_front();
    // A lane waiting for room goes on once a whole run fits again.
    const bool wake = lane.waiting_for_room && lane.done.size() + run_ <= ahead_;
    lock.unlock();
    if (wake) lane.room->notify_one();
    if (!done.drawn) {
      lane.drawer->ReportFailure();
      return std::nullopt;
    }
    return std::move(done.commit);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    for (Lane& lane : lanes_) lane.room->notify_all();
    for (Lane& lane : lanes_) {
      if (lane.thread.joinable()) lane.thread.join();
    }
  }

 private:
  void Draw(std::size_t k) {
    DrawRuns(lanes_[k], static_cast<long long>(k) * run_);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lanes_[k].finished = true;
      wake = waiting_on_ == &lanes_[k];
    }
    if (wake) ready_.notify_one();
  }

  // Draws the runs from the one starting at page `first` until the job ends, stops or a
  // page cannot be drawn.
  void DrawRuns(Lane& lane, long long first) {
    const long long step = static_cast<long long>(lanes_.size()) * run_;
    for (long long run = first; run < loop_.count; run += step) {
      for (long long i = run; i < std::min<long long>(run + run_, loop_.count); ++i) {
        if (!DrawPage(lane, i)) return;
      }
    }
  }

  // Draws page `i` of the loop once there is room for it; false when the job stopped,
  // the lanes gave up or the page could not be drawn.
  bool DrawPage(Lane& lane, long long i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stop_ && lane.done.size() >= ahead_) {
        lane.waiting_for_room = true;
        lane.room->wait(lock, [&] { return stop_ || lane.done.size() + run_ <= ahead_; });
        lane.waiting_for_room = false;
      }
      if (stop_) return false;
    }
    if (give_up_()) return false;
    PrintInfo info = info_;
    info.nCurPage = loop_.first + static_cast<int>(i) * loop_.step;
    lane.lane->StartPage(i);
    const bool drawn = lane.drawer->Draw(lane.lane->Dc(), info);
    std::function<bool()> commit = lane.lane->EndPage();
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lane.done.push_back({drawn, std::move(commit)});
      wake = waiting_on_ == &lane && lane.done.size() >= waiting_for_;
    }
    if (wake) ready_.notify_one();
    return drawn;
  }

  std::vector<Lane> lanes_;
  const PrintInfo info_;
  const PageLoop loop_;
  const std::function<bool()> give_up_;
  const long long run_;      // pages in a row on one lane
  const std::size_t ahead_;  // pages a lane may have drawn that the job has not taken
  std::mutex mutex_;
  std::condition_variable ready_;  // the job's thread waits here for lane *waiting_on_
  Lane* waiting_on_ = nullptr;
  std::size_t waiting_for_ = 0;  // until it has drawn this many pages
  bool stop_ = false;
};

enum class LaneOutcome { kDone, kFailed, kAgainOnOneThread, kNoLanes };

LaneOutcome RunOnLanes(PrintJobDevice& device, PrintJobClient& client, PrintInfo& info) {
  const PageLoop loop = MakePageLoop(info);
  const int threads = std::min(LayoutThreads(), loop.count);
  if (threads < 2 || info.nMaxPage == kLastPageUnknown) return LaneOutcome::kNoLanes;
  std::vector<LaneJob::Lane> lanes(static_cast<std::size_t>(threads));
  for (LaneJob::Lane& lane : lanes) {
    lane.lane = device.NewLane();
    lane.drawer = client.NewSheetDrawer();
    if (!lane.lane || !lane.drawer) return LaneOutcome::kNoLanes;
  }
  // Once the lanes disagree, none of their pages can be used: they stop at once.
  LaneJob job(std::move(lanes), info, [&device] { return device.LanesDisagree(); });
  if (!job.Start()) return LaneOutcome::kNoLanes;
  int printed = 0;
  for (long long i = 0; i < loop.count; ++i) {
    std::optional<std::function<bool()>> commit = job.Next(i);
    if (!commit) return LaneOutcome::kFailed;
    // A page laid out with what an earlier page decided otherwise never reaches the file.
    if (device.LanesDisagree()) return LaneOutcome::kAgainOnOneThread;
    if (!*commit) return LaneOutcome::kFailed;  // the lanes gave up, yet agree: cannot be
    info.nCurPage = loop.first + static_cast<int>(i) * loop.step;
    if (!(*commit)()) return LaneOutcome::kFailed;
    client.OnPagePrinted(++printed);
    if (!client.ContinueJob()) return LaneOutcome::kFailed;
  }
  return LaneOutcome::kDone;
}

}  // namespace

PrintJobResult RunPrintJob(PrintJobDevice& device, PrintJobClient& client, PrintInfo& info,
                           const std::string& title, const std::string& output_file) {
  if (!device.StartDoc(title, output_file)) return PrintJobResult::kStartFailed;
  switch (RunOnLanes(device, client, info)) {
    case LaneOutcome::kNoLanes:
      break;
    case LaneOutcome::kDone:
      return device.EndDoc() ? PrintJobResult::kPrinted : PrintJobResult::kEndFailed;
    case LaneOutcome::kFailed:
      device.AbortDoc();
      return PrintJobResult::kAborted;
    case LaneOutcome::kAgainOnOneThread:
      device.AbortDoc();
      if (!device.StartDoc(title, output_file)) return PrintJobResult::kAborted;
      break;
  }
  return RunOnOneThread(device, client, info);
}

}  // namespace folvet
