// Reading a text into display lines, on several threads when it is large: the text is
// cut right behind line feeds into one part per thread, each part builds lines of its
// own, and the parts are joined in order afterwards without copying their text.
//
// Threads: ReadTextLines is called on one thread and returns only after every helper
// thread it started has ended. The helpers read their parts through sources split off
// `source` (ByteSource::SplitAt, each used by one thread only), build into lines of their
// own and only read `kinds`, which nobody may change meanwhile; `lines` and `buf` are
// touched by the calling thread alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "folvet/text/byte_source.h"
#include "folvet/text/display_lines.h"
#include "folvet/text/line_builder.h"
#include "platform/status.h"

namespace folvet {

struct ParallelRead {
  // Texts with at least this many bytes left to read are cut into parts; UINT64_MAX
  // keeps every read on one thread.
  std::uint64_t threshold = std::uint64_t{8} << 20;
  // Threads (0: one per processor), never more than kMaxThreads.
  std::size_t threads = 0;
  static constexpr std::size_t kMaxThreads = 8;
};

// Appends the display lines (tabs of width `tab` expanded, cut at `cpl` cells) of the
// text behind `source` to `lines`. `buf` (of `cap` bytes) holds `have` bytes already read
// from it; `eof` says the source has nothing more. `status` is the reading so far on
// entry and the first failure on return: a read error ends the text where it happened
// (what was read still becomes lines); running out of memory in a helper thread gives
// StatusCode::kNoMemory. Running out of memory on the calling thread throws, as
// TextLineBuilder does.
void ReadTextLines(ByteSource& source, const ByteKinds& kinds, int tab, int cpl,
                   const ParallelRead& parallel, char* buf, std::size_t cap, std::size_t have,
                   bool eof, DisplayLines& lines, platform::Status& status);

}  // namespace folvet
