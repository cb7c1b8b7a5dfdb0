#include "folvet/doc/folvet_doc.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "folvet/outputset/page_layout.h"
#include "folvet/res/resource.h"
#include "folvet/text/big_buffer.h"
#include "folvet/text/parallel_read.h"
#include "platform/files.h"

namespace folvet {

namespace {

// Large enough that a read costs little per byte, small beside any document's lines.
// One huge page: a single page fault.
constexpr std::size_t kReadBuffer = BigBuffer::kHugePage;
// The text test looks at this many bytes from the start of the file.
constexpr std::size_t kTextTestBytes = 256;

// Why `path` cannot be opened: the user's text `text_id` of the string table, which
// names the file first.
platform::Status CannotOpen(platform::StatusCode code, int text_id, const std::string& path,
                            const std::string& why, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {path};
  args.insert(args.end(), more.begin(), more.end());
  return platform::Status::Error(code, text_id, std::move(args),
                                 "cannot open " + path + ": " + why);
}

// The kind of failure decides which words the user gets.
platform::Status CannotOpenErrno(const std::string& path, int err) {
  const platform::StatusCode code = platform::CodeFromErrno(err);
  const std::string why = std::strerror(err);
  if (code == platform::StatusCode::kNotFound) {
    return CannotOpen(code, res::IDS_OPEN_NOT_FOUND, path, why);
  }
  if (code == platform::StatusCode::kAccessDenied) {
    return CannotOpen(code, res::IDS_OPEN_ACCESS_DENIED, path, why);
  }
  return CannotOpen(code, res::IDS_OPEN_SYSTEM_ERROR, path, why, {why});
}

platform::Status NotRegular(const std::string& path) {
  return CannotOpen(platform::StatusCode::kInvalid, res::IDS_OPEN_NOT_REGULAR, path,
                    "not a regular file");
}

platform::Status OutOfMemory() {
  return platform::Status::Error(platform::StatusCode::kNoMemory, res::IDS_OUT_OF_MEMORY, {},
                                 "out of memory");
}

std::string AbsolutePath(platform::Env& env, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string dir = env.CurrentFolder();
  if (dir.empty()) return path;
  if (dir.back() != '/') dir += '/';
  return dir + path;
}

FileStatus StatusOf(const std::string& path, const platform::FileInfo& info) {
  FileStatus fs;
  fs.path = path;
  constexpr std::int64_t kNs = 1000000000;
  // Whole seconds, rounded down as the kernel's own seconds are before 1970 too.
  fs.mtime = info.mtime_ns / kNs - (info.mtime_ns % kNs < 0 ? 1 : 0);
  fs.size = info.size;
  return fs;
}

// Opens a regular file for reading; FIFOs, devices and folders are refused, and the open
// itself never waits for a FIFO's writer.
platform::Status OpenRegular(platform::Env& env, const std::string& path, OpenFile& file,
                             platform::FileInfo& info) {
  file = OpenFile(env.OpenForReading(path, platform::Links::kFollow, &info));
  if (file.fd() < 0) return CannotOpenErrno(path, errno);
  if (!info.regular) return NotRegular(path);
  return platform::Status::Ok();
}
// Byte classes of the text test. Shift-JIS has its lead, trail and kana classes from
// the code page module; another code page gives its lead bytes, takes any byte from
// 0x80 up as the second byte of a character, and has no one-byte kana.
struct TextTestClasses {
  bool shift_jis;
  const platform::CodePage* cp;
  bool Lead(unsigned char b) const {
    return shift_jis ? platform::cp932::IsLeadByte(b) : cp->IsLeadByte(b);
  }
  bool Trail(unsigned char b) const {
    return shift_jis ? platform::cp932::IsTrailByte(b) : b >= 0x80;
  }
  bool Kana(unsigned char b) const { return shift_jis && platform::cp932::IsSingleByteKana(b); }
};

platform::Status TooLarge(const std::string& path, std::uint64_t need, std::uint64_t limit) {
  constexpr std::uint64_t kMb = 1 << 20;
  const std::string need_mb = std::to_string((need + kMb - 1) / kMb);
  const std::string limit_mb = std::to_string(limit / kMb);
  return CannotOpen(
      platform::StatusCode::kTooLarge, res::IDS_OPEN_TOO_LARGE, path,
      "too large: about " + need_mb + " MB needed, about " + limit_mb + " MB available",
      {need_mb, limit_mb});
}

// The offset of the first byte of `s` that is not ASCII; s.size() when there is none.
std::size_t FirstNonAscii(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t i = 0;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  for (; i + 32 <= n; i += 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + i, sizeof w);
    if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0) break;
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
  }
  return n;
}

// The code-page sample at the first byte that is not ASCII among the bytes `source` has
// still to give, found by position (Read's place is left alone); empty when there is no
// such byte or the source cannot be read by position.
std::string SampleAfterAscii(ByteSource& source) {
  std::uint64_t next = 0;
  std::uint64_t end = 0;
  if (!source.Span(next, end) || next >= end) return std::string();
  // No larger than what is left: a short file's probe costs no megabyte of fresh pages.
  const std::size_t kProbe =
      static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 20, end - next));
  std::string probe(kProbe, '\0');
  for (std::uint64_t at = next; at < end;) {
    std::size_t got = 0;
    if (!source.ReadAt(at, &probe[0], kProbe, got).ok() || got == 0) break;
    const std::size_t high = FirstNonAscii(std::string_view(probe.data(), got));
    if (high < got) {
      std::string sample(platform::kCodePageSampleBytes, '\0');
      if (!source.ReadAt(at + high, &sample[0], sample.size(), got).ok()) return std::string();
      sample.resize(got);
      return sample;
    }
    at += got;
  }
  return std::string();
}

}  // namespace

platform::Status ReadErrorStatus(const platform::Status& read) {
  return platform::Status::Error(read.code(), res::IDS_READ_ERROR, {read.message()},
                                 "read error: " + read.message());
}

std::uint64_t EstimateLinesMemory(std::uint64_t size, bool text, int cpl, int lpc) {
  constexpr std::uint64_t kStart = 4;  // bytes per display line beside its text
  if (text) return size + size / 4;    // the text and its tabs, and the line starts
  // A hex dump: a row of 79 characters per 16 bytes, cut into display lines of `cpl`, and a
  // heading and an empty line per column of `lpc` lines.
  const std::uint64_t rows = size / 16 + 1;
  const std::uint64_t pieces = (79 + static_cast<std::uint64_t>(cpl) - 1) / cpl;
  const std::uint64_t row_bytes = 79 + kStart * pieces;
  const std::uint64_t per_column = std::max<std::uint64_t>(1, lpc / pieces);
  return rows * row_bytes + (rows / per_column + 1) * (row_bytes + kStart);
}

CFolvetDoc::CFolvetDoc(const platform::CodePage& cp, platform::Env& env)
    : env_(env), other_(&cp), kinds_(cp), hex_(cp) {}

std::string CFolvetDoc::GetTitle() const {
  const std::size_t slash = m_strPathName.find_last_of('/');
  return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

bool CFolvetDoc::IsTextFile(std::string_view head) const {
  if (&code_page() == &platform::Utf8CodePage()) {
    return platform::IsUtf8Text(head.substr(0, std::min(head.size(), kTextTestBytes)));
  }
  const TextTestClasses c{std::strcmp(code_page().Name(), "CP932") == 0, &code_page()};
  enum { kSingle, kLead, kPair } state = kSingle;
  const std::size_t n = std::min(head.size(), kTextTestBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(head[i]);
    switch (state) {
      case kSingle:
        if (c.Lead(b)) {
          state = kLead;
        } else if (!(platform::cp932::IsPrintableAscii(b) || c.Kana(b) || b == 0x09 || b == 0x0A ||
                     b == 0x0D || b == 0x1A)) {
          return false;
        }
        break;
      case kLead:
        if (!c.Trail(b)) return false;
        state = kPair;
        break;
      case kPair:
        // The byte after a pair is taken as it is unless it starts another pair.
        if (c.Lead(b)) {
          state = kLead;
        } else {
          state = kSingle;
        }
        break;
    }
  }
  return true;
}

std::string CFolvetDoc::ExpandTabs(std::string_view line, int tab) const {
  std::string out;
  out.resize(ExpandTabsInLine(kinds_, line, tab, out));
  return out;
}

void CFolvetDoc::AddWrappedLine(std::string_view line, int cpl) {
  LineCutter cutter(kinds_, cpl, m_lines);
  cutter.AddLine(line);
}

platform::Status CFolvetDoc::ReadHead(ByteSource& source, char* buf, Head& head) {
  platform::Status result;
  head = Head{};
  // Gather the bytes that decide the code page and the text test; the same bytes are
  // then read as the document, so nothing needs to seek back. ASCII reads the same in
  // either code page, so the first bytes that are not ASCII decide, wherever they are:
  // the reading goes on until they and the sample behind them are in (or the buffer is
  // full), and looks further ahead by position when they lie beyond it.
  std::size_t& have = head.have;
  std::size_t first_high = 0;
  for (;;) {
    first_high += FirstNonAscii(std::string_view(buf + first_high, have - first_high));
    const bool sampled = first_high < have && have - first_high >= platform::kCodePageSampleBytes;
    if (sampled || head.eof || !result.ok() || have == kReadBuffer) break;
    std::size_t got = 0;
    result = source.Read(buf + have, kReadBuffer - have, got);
    if (result.ok() && got == 0) head.eof = true;
    have += got;
  }
  // A read error ends the file where it happened: what was read still becomes lines.
  if (!result.ok()) head.eof = true;
  const std::string_view bytes(buf, have);
  std::string later;
  std::string_view sample = bytes;
  const bool bom = bytes.substr(0, platform::kUtf8Bom.size()) == platform::kUtf8Bom;
  if (!bom) {
    if (first_high < have) {
      sample = bytes.substr(first_high);
    } else {
      later = SampleAfterAscii(source);
      sample = later;
    }
  }
  kinds_ = ByteKinds(platform::DetectDocumentCodePage(sample, *other_));
  head.text = IsTextFile(bytes);
  std::uint64_t next = 0;
  std::uint64_t end = 0;
  head.size = source.Span(next, end) ? end - next + have : m_fileStatus.size;
  if (!head.text) {
    kinds_ = ByteKinds(*other_);  // the dump shows bytes, in the usual code page
  } else if (&code_page() == &platform::Utf8CodePage() && bom) {
    // The mark only names the encoding: the first line (and its tab stops) starts
    // behind it.
    have -= platform::kUtf8Bom.size();
    std::memmove(buf, buf + platform::kUtf8Bom.size(), have);
  }
  return result;
}

platform::Status CFolvetDoc::ReadDocument(ByteSource& source, const FileStatus& status,
                                          const CDeviceSet& set) {
  const PageLayout layout = EffectiveLayout(set);
  m_fileStatus = status;
  platform::Status result;
  try {
    BigBuffer buf(kReadBuffer);
    Head head;
    result = ReadHead(source, buf.get(), head);
    const std::uint64_t need = EstimateLinesMemory(head.size, head.text, layout.CPL, layout.LPC);
    const std::uint64_t limit = memory_limit_ != 0 ? memory_limit_ : env_.AvailableMemory();
    if (need > limit) {
      m_nSheets = 0;
      return TooLarge(status.path, need, limit);
    }
    if (head.text) {
      ReadTextLines(source, kinds_, layout.Tab, layout.CPL, parallel_, buf.get(), kReadBuffer,
                    head.have, head.eof, m_lines, result);
    } else {
      ReadHexDump(source, buf.get(), kReadBuffer, head.have, head.eof, layout.LPC, layout.CPL,
                  result);
    }
  } catch (const std::bad_alloc&) {
    result = OutOfMemory();
  } catch (const std::length_error&) {
    result = OutOfMemory();
  }
  if (!result.ok() && result.text_id() == 0) result = ReadErrorStatus(result);
  m_nSheets = SheetCount(m_lines.size(), layout.LPS);
  return result;
}

void CFolvetDoc::SetParallelRead(std::uint64_t bytes, std::size_t threads) {
  parallel_.threshold = bytes;
  parallel_.threads = threads;
}

void CFolvetDoc::ReadHexDump(ByteSource& source, char* buf, std::size_t cap, std::size_t have,
                             bool eof, int lpc, int cpl, platform::Status& status) {
  HexDumpWriter writer(hex_, kinds_, lpc, cpl, m_lines);
  for (;;) {
    const std::size_t used = writer.Feed(std::string_view(buf, have), !eof);
    std::memmove(buf, buf + used, have - used);
    have -= used;
    if (eof) break;
    std::size_t got = 0;
    status = source.Read(buf + have, cap - have, got);
    if (!status.ok()) break;  // a partial row of bytes read before the error is dropped
    if (got == 0) eof = true;
    have += got;
  }
}

platform::Status CFolvetDoc::OpenShutOut(const std::string& path, OpenFile& file,
                                         platform::FileInfo& info) {
  const std::string full = AbsolutePath(env_, path);
  const std::optional<platform::FileInfo> found = env_.Stat(full, platform::Links::kFollow);
  if (!found) return CannotOpenErrno(full, errno);
  if (!found->regular) return NotRegular(full);
  if (!env_.CanShutOutWriters(full)) {
    // Tell an unreadable file apart from one that another program is writing.
    OpenFile probe;
    platform::FileInfo ignored;
    platform::Status why = OpenRegular(env_, full, probe, ignored);
    if (!why.ok()) return why;
    return CannotOpen(platform::StatusCode::kBusy, res::IDS_OPEN_BEING_WRITTEN, full,
                      "another program is writing it");
  }
  platform::Status opened = OpenRegular(env_, full, file, info);
  if (!opened.ok()) return opened;
  m_strPathName = full;
  m_lines.clear();
  return opened;
}

platform::Status CFolvetDoc::OnOpenDocument(const std::string& path, const CDeviceSet& set) {
  OpenFile file;
  platform::FileInfo info;
  platform::Status opened = OpenShutOut(path, file, info);
  if (!opened.ok()) return opened;
  FdSource source(file.fd(), info.size);
  return ReadDocument(source, StatusOf(m_strPathName, info), set);
}

namespace {
// A file's bytes for a stream that owns the open file.
class OwnedFileSource : public FdSource {
 public:
  OwnedFileSource(OpenFile file, std::uint64_t size)
      : FdSource(file.fd(), size), file_(std::move(file)) {}

 private:
  OpenFile file_;
};
}  // namespace

platform::Status CFolvetDoc::OpenStream(const std::string& path, const CDeviceSet& set,
                                        std::unique_ptr<LineStream>* stream) {
  stream->reset();
  OpenFile file;
  platform::FileInfo info;
  platform::Status result = OpenShutOut(path, file, info);
  if (!result.ok()) return result;
  m_nSheets = 0;
  m_fileStatus = StatusOf(m_strPathName, info);
  const PageLayout layout = EffectiveLayout(set);
  try {
    auto source = std::make_unique<OwnedFileSource>(std::move(file), info.size);
    BigBuffer buf(kReadBuffer);
    Head head;
    result = ReadHead(*source, buf.get(), head);
    const std::string_view bytes(buf.get(), head.have);
    *stream = head.text ? LineStream::Text(std::move(source), kinds_, layout.Tab, layout.CPL, bytes,
                                           head.eof)
                        : LineStream::HexDump(std::move(source), hex_, kinds_, layout.LPC,
                                              layout.CPL, bytes, head.eof);
  } catch (const std::bad_alloc&) {
    result = OutOfMemory();
  }
  if (!result.ok() && result.text_id() == 0) result = ReadErrorStatus(result);
  if (!result.ok()) stream->reset();
  return result;
}

CFolvetDoc::ReloadResult CFolvetDoc::Reload(const CDeviceSet& set, platform::Status* error) {
  m_lines.clear();
  // Without lines there is nothing to page through; the file's status stays as it was.
  m_nSheets = 0;
  if (m_strPathName.empty()) return ReloadResult::kNotOpened;
  const std::optional<platform::FileInfo> found =
      env_.Stat(m_strPathName, platform::Links::kFollow);
  if (!found || !found->regular || !env_.CanOpenExclusive(m_strPathName)) {
    return ReloadResult::kNotOpened;
  }
  OpenFile file;
  platform::FileInfo info;
  if (!OpenRegular(env_, m_strPathName, file, info).ok()) return ReloadResult::kNotOpened;
  const FileStatus fs = StatusOf(m_strPathName, info);
  FdSource source(file.fd(), fs.size);
  platform::Status read = ReadDocument(source, fs, set);
  if (read.ok()) return ReloadResult::kReread;
  if (error != nullptr) *error = read;
  return ReloadResult::kReadFailed;
}

}  // namespace folvet
