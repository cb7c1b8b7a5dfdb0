// A read-only document: one file turned into display lines already cut to the width of
// one text column of the output set that was current when it was read, and the number
// of sheets they fill. Text files are read line by line with tabs expanded; any other
// file becomes a hex dump. The document owns its lines; views only place them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "folvet/doc/file_status.h"
#include "folvet/outputset/device_set.h"
#include "folvet/text/byte_source.h"
#include "folvet/text/display_lines.h"
#include "folvet/text/hex_dump.h"
#include "folvet/text/line_builder.h"
#include "folvet/text/line_stream.h"
#include "folvet/text/parallel_read.h"
#include "platform/codepage.h"
#include "platform/env.h"
#include "platform/status.h"

namespace folvet {

// About how many bytes the display lines of a file of `size` bytes take with `layout`
// (measured by bench_doc_load: a text takes about 1.25-1.3 x its size, a hex dump about
// 5.3 x at 80 cells per line, more when narrower lines cut each row in several).
std::uint64_t EstimateLinesMemory(std::uint64_t size, bool text, int cpl, int lpc);

// A read that failed part way, in the user's words: the text engine gives the system's
// reason as its message.
platform::Status ReadErrorStatus(const platform::Status& read);

class CFolvetDoc {
 public:
  // `cp` is the code page of files that are not UTF-8 (it must outlive the document). A
  // UTF-8 file is recognised at each read by its byte order mark or by the first bytes
  // that are not ASCII, wherever they are (platform::IsUtf8Document on the sample that
  // starts there); a file that fails the text test is dumped in `cp` whatever its start.
  // Files are examined and opened through `env` (borrowed: it must outlive the document).
  explicit CFolvetDoc(const platform::CodePage& cp = platform::Cp932CodePage(),
                      platform::Env& env = platform::DefaultEnv());

  // Opens `path` with writers shut out (refused while another program writes it) and
  // reads it with the layout of `set`. On failure the status says why in a sentence for
  // the user and the caller drops the document.
  platform::Status OnOpenDocument(const std::string& path, const CDeviceSet& set);

  // Opens `path` as OnOpenDocument does and decides its code page and kind as a read
  // does, but makes no lines: `stream` makes them a window at a time with the layout of
  // `set`, so that a file of any size prints in little memory (no memory limit applies).
  // The document keeps the path, the file's status and the code page; its own lines stay
  // empty. The stream uses the document's code page tables: the document must outlive
  // it. On failure the status says why, as OnOpenDocument's does.
  platform::Status OpenStream(const std::string& path, const CDeviceSet& set,
                              std::unique_ptr<LineStream>* stream);

  enum class ReloadResult {
    kReread,      // read again: tell the views
    kNotOpened,   // gone, or another program has it open: the document is left empty
    kReadFailed,  // a read error ended the read; the lines read so far stay (tell the views)
  };
  // Discards the lines and reads the file again with `set`, but only when it can be opened
  // with sharing shut out entirely. The status of a failed read goes to `error`.
  ReloadResult Reload(const CDeviceSet& set, platform::Status* error = nullptr);

  // Appends the lines of the file behind `source` (its code page decided from the 4096
  // bytes from its first byte that is not ASCII, text or binary from its first 256 bytes)
  // and sets the sheet count; `status` is
  // recorded as the file's status. A UTF-8 byte order mark is no part of the text.
  platform::Status ReadDocument(ByteSource& source, const FileStatus& status,
                                const CDeviceSet& set);

  // The text test of the document's code page on the first bytes of a file (at most 256
  // are looked at).
  bool IsTextFile(std::string_view head) const;
  // One line with its tabs replaced by spaces up to the next stop of width `tab`.
  std::string ExpandTabs(std::string_view line, int tab) const;
  // Appends the display lines of one line cut at `cpl` cells.
  void AddWrappedLine(std::string_view line, int cpl);

  // Texts with at least `bytes` left to read after their first bytes are cut into lines
  // on `threads` threads (0: one per processor); by default 8 MB. Tests lower it to reach
  // that path; UINT64_MAX keeps every read on one thread.
  void SetParallelRead(std::uint64_t bytes, std::size_t threads = 0);

  // What the display lines of one file may take at most, in bytes. By default (0) the
  // memory the system has available when the file is read (Env::AvailableMemory); tests give
  // a fake limit. A file whose lines would take more is refused before it is read.
  void SetMemoryLimit(std::uint64_t bytes) { memory_limit_ = bytes; }

  const std::string& GetPathName() const { return m_strPathName; }
  void SetPathName(const std::string& path) { m_strPathName = path; }
  std::string GetTitle() const;  // the file name, for captions and print jobs
  // The code page of the lines: the one the file was read in (a hex dump's is always
  // the non-UTF-8 one). Views draw the lines with it.
  const platform::CodePage& code_page() const { return kinds_.code_page(); }

  DisplayLines m_lines;
  int m_nSheets = 0;        // sheets the lines fill; 0 without lines
  FileStatus m_fileStatus;  // the file as it was last read

 private:
  // What a file's first bytes decide: read into `buf` (kReadBuffer bytes) until they
  // decide the code page (set in kinds_) and whether the file is text; `have` bytes are
  // read (a UTF-8 text's byte order mark already dropped), `eof` says there is no more,
  // `size` is about the whole file's. The status is the reading's: a read error ends
  // the file there.
  struct Head {
    std::size_t have = 0;
    bool eof = false;
    bool text = true;
    std::uint64_t size = 0;
  };
  platform::Status ReadHead(ByteSource& source, char* buf, Head& head);
  // Opens `path` for reading with writers shut out; on success the document takes its
  // absolute path and drops its lines.
  platform::Status OpenShutOut(const std::string& path, OpenFile& file, platform::FileInfo& info);
  void ReadHexDump(ByteSource& source, char* buf, std::size_t cap, std::size_t have, bool eof,
                   int lpc, int cpl, platform::Status& status);

  platform::Env& env_;
  const platform::CodePage* other_;  // the code page of files that are not UTF-8
  std::uint64_t memory_limit_ = 0;
  ParallelRead parallel_;
  ByteKinds kinds_;
  HexDumpFormatter hex_;
  std::string m_strPathName;
};

}  // namespace folvet
