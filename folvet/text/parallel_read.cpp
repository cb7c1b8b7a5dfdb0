#include "folvet/text/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "folvet/text/big_buffer.h"

namespace folvet {

namespace {

// Feeds what `source` gives into `builder`, `buf` (of `cap` bytes) holding `have` bytes
// already read; `eof` says the source has nothing more. A read error ends the text where
// it happened: what was read still becomes lines.
void FeedText(ByteSource& source, TextLineBuilder& builder, char* buf, std::size_t cap,
              std::size_t have, bool eof, platform::Status& status) {
  for (;;) {
    const std::size_t used = builder.Feed(std::string_view(buf, have), !eof);
    // At most one incomplete character is left over; it goes first in the next read.
    std::memmove(buf, buf + used, have - used);
    have -= used;
    if (eof) break;
    std::size_t got = 0;
    status = source.Read(buf + have, cap - have, got);
    if (!status.ok()) {
      builder.Feed(std::string_view(buf, have), false);
      break;
    }
    if (got == 0) eof = true;
    have += got;
  }
  builder.Finish();
}

// Where a large text is cut into parts for threads: right behind a line feed at about
// each 1/n of what is left to read. A line feed always ends a line in either code page
// (no character has one inside), so each part starts a line as the whole text would.
// Returns the sources of the later parts in order; `source` keeps the first.
std::vector<std::unique_ptr<ByteSource>> SplitAtLineEnds(ByteSource& source, std::size_t parts) {
  std::vector<std::unique_ptr<ByteSource>> later;
  std::uint64_t next = 0;
  std::uint64_t end = 0;
  if (parts < 2 || !source.Span(next, end) || end <= next) return later;
  constexpr std::size_t kProbe = 4096;
  constexpr std::uint64_t kLongestLook = 1u << 20;  // a part starts within this of its mark
  std::vector<std::uint64_t> cuts;
  char probe[kProbe];
  for (std::size_t k = 1; k < parts; ++k) {
    std::uint64_t at = next + (end - next) / parts * k;
    const std::uint64_t give_up = std::min(end, at + kLongestLook);
    std::uint64_t cut = 0;
    while (at < give_up && cut == 0) {
      std::size_t got = 0;
      if (!source.ReadAt(at, probe, kProbe, got).ok() || got == 0) break;
      const void* lf = std::memchr(probe, '\n', got);
      if (lf != nullptr)
        cut = at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - probe) + 1;
      at += got;
    }
    if (cut != 0 && cut < end && (cuts.empty() || cut > cuts.back())) cuts.push_back(cut);
  }
  // Split from the back: each split takes the tail off what is left.
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    std::unique_ptr<ByteSource> part = source.SplitAt(*it);
    if (!part) return {};
    later.push_back(std::move(part));
  }
  std::reverse(later.begin(), later.end());
  return later;
}

}  // namespace

void ReadTextLines(ByteSource& source, const ByteKinds& kinds, int tab, int cpl,
                   const ParallelRead& parallel, char* buf, std::size_t cap, std::size_t have,
                   bool eof, DisplayLines& lines, platform::Status& status) {
  // A large file is cut into one part per processor, taken by as many threads; each part
  // builds lines of its own, joined in order afterwards without copying their text. (More
  // parts than threads measured slower: each part's lines start a block of their own.)
  struct Part {
    std::unique_ptr<ByteSource> source;
    DisplayLines lines;
    platform::Status status;
    std::exception_ptr out_of_memory;  // thrown on the part's thread, thrown again here
  };
  std::vector<Part> parts;
  std::size_t threads = 1;
  std::uint64_t next = 0;
  std::uint64_t end = 0;
  if (!eof && status.ok() && source.Span(next, end) && end - next >= parallel.threshold) {
    threads = std::clamp<std::size_t>(
        parallel.threads != 0 ? parallel.threads : std::thread::hardware_concurrency(), 1,
        ParallelRead::kMaxThreads);
    constexpr std::size_t kPartsPerThread = 1;
    constexpr std::uint64_t kSmallestPart = 64 << 10;
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(threads * kPartsPerThread, (end - next) / kSmallestPart));
    if (threads > 1) {
      for (auto& later : SplitAtLineEnds(source, count)) {
        parts.push_back(Part{std::move(later), DisplayLines(), platform::Status::Ok(), nullptr});
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        if (parts.back().source->Span(from, to)) {
          parts.back().lines.ExpectBytes(static_cast<std::size_t>(to - from));
        }
      }
    }
  }
  std::atomic<std::size_t> next_part{0};
  // Takes parts until none is left.
  const auto read_parts = [&parts, &next_part, &kinds, cap, tab, cpl] {
    BigBuffer part_buf;
    for (std::size_t i = next_part++; i < parts.size(); i = next_part++) {
      Part& part = parts[i];
      try {
        if (part_buf.get() == nullptr) part_buf = BigBuffer(cap);
        TextLineBuilder builder(kinds, tab, cpl, part.lines);
        FeedText(*part.source, builder, part_buf.get(), cap, 0, false, part.status);
      } catch (const std::bad_alloc&) {
        part.out_of_memory = std::current_exception();
      } catch (const std::length_error&) {
        part.out_of_memory = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  // The threads are joined whatever happens here, before the parts go away.
  struct Joiner {
    std::vector<std::thread>& threads;
    ~Joiner() {
      for (std::thread& t : threads) {
        if (t.joinable()) t.join();
      }
    }
  } joiner{helpers};
  for (std::size_t t = 1; t < threads && !parts.empty(); ++t) {
    try {
      helpers.emplace_back(read_parts);
    } catch (const std::system_error&) {
      break;  // fewer threads: the parts are still all taken
    }
  }
  {
    if (source.Span(next, end)) lines.ExpectBytes(static_cast<std::size_t>(end - next + have));
    TextLineBuilder builder(kinds, tab, cpl, lines);
    FeedText(source, builder, buf, cap, have, eof, status);
  }
  read_parts();
  for (std::thread& t : helpers) t.join();
  // A part that failed ends the text where it failed, as one reader would have.
  for (Part& part : parts) {
    if (!status.ok()) break;
    lines.Append(std::move(part.lines));
    if (part.out_of_memory) std::rethrow_exception(part.out_of_memory);
    status = part.status;
  }
}

}  // namespace folvet
