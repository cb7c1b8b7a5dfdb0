#include "folvet/print/pdf/pdf_document.h"

#include <unistd.h>

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace folvet::pdf {

void AppendNum(std::string& out, double value) {
  const long long thousandths = Thousandths(value);
  const bool negative = thousandths < 0;
  unsigned long long rest =
      negative ? 0ULL - static_cast<unsigned long long>(thousandths) : thousandths;
  char digits[32];
  char* const end = digits + sizeof digits;
  char* p = end;
  unsigned frac = static_cast<unsigned>(rest % 1000);
  rest /= 1000;
  if (frac != 0) {
    int places = 3;
    for (; frac % 10 == 0; frac /= 10) --places;  // no trailing zeros
    for (; places > 0; --places, frac /= 10) *--p = static_cast<char>('0' + frac % 10);
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

std::string Num(double value) {
  std::string out;
  AppendNum(out, value);
  return out;
}

void AppendLiteral(std::string& out, const std::string& bytes) {
  out += '(';
  for (char c : bytes) {
    switch (c) {
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += c;
        break;
      case '\r':  // a bare CR inside a string would be read as a line end
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  out += ')';
}

std::string TextString(const std::string& utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c >= 0x20 && c < 0x7F;
  if (ascii) {
    std::string out;
    AppendLiteral(out, utf8);
    return out;
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  auto unit = [&](unsigned u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
           (utf8[i + 3] & 0x3F);
      len = 4;
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp > 0xFFFF ? 0xFFFD : cp);
    }
    i += static_cast<std::size_t>(len);
  }
  return out + ">";
}

// One compressor used again and again: setting one up for every page costs more than
// deflating the page (its tables are allocated and cleared). Its streams are in zlib's
// format, which the FlateDecode filter reads.
class Deflater {
 public:
  explicit Deflater(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (!compressor_) throw std::bad_alloc();
  }
  ~Deflater() { libdeflate_free_compressor(compressor_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::string Pack(const std::string& data) {
    std::string out(libdeflate_zlib_compress_bound(compressor_, data.size()), '\0');
    // Never 0: the buffer holds the bound for this input.
    out.resize(
        libdeflate_zlib_compress(compressor_, data.data(), data.size(), out.data(), out.size()));
    return out;
  }

 private:
  libdeflate_compressor* const compressor_;
};

std::string Deflate(const std::string& data, int level) {
  return Deflater(level).Pack(data);
}

// Threads that deflate page contents in the order they are handed over, each with its
// own stream. A worker is woken when a few pages wait (or when the caller needs one of
// them: Hurry), not for every page: a page takes less time to deflate than a thread
// takes to wake. Without threads (none could be started) the work is done at once on the
// caller's thread.
class DeflateWorkers {
 public:
  // Pages that wait before a worker is woken for them.
  static constexpr std::size_t kBatch = 4;

  explicit DeflateWorkers(int level) : level_(level), inline_(level) {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    try {
      for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
      // Fewer threads (perhaps none) than the processors; the rest is done inline.
    }
  }
  ~DeflateWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  std::size_t threads() const { return threads_.size(); }

  std::future<std::string> Deflate(std::string data) {
    Job job([data = std::move(data)](Deflater& deflater) { return deflater.Pack(data); });
    std::future<std::string> result = job.get_future();
    if (threads_.empty()) {
      job(inline_);
      return result;
    }
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
      wake = jobs_.size() >= kBatch;
    }
    if (wake) wake_.notify_one();
    return result;
  }

  // Wakes the workers for the pages still waiting: the caller is about to wait for one.
  void Hurry() {
    bool waiting = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting = !jobs_.empty();
    }
    if (waiting) wake_.notify_all();
  }

 private:
  using Job = std::packaged_task<std::string(Deflater&)>;

  void Run() {
    Deflater deflater(level_);
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job(deflater);
    }
  }

  const int level_;
  Deflater inline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

void ObjectOffsets::Put(std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) in_order_.push_back(static_cast<unsigned char>(value | 0x80));
  in_order_.push_back(static_cast<unsigned char>(value));
}

void ObjectOffsets::Set(int id, std::uint64_t offset) {
  if (id > last_id_ && offset >= last_offset_) {
    Put(static_cast<std::uint64_t>(id - last_id_));
    Put(offset - last_offset_);
    last_id_ = id;
    last_offset_ = offset;
  } else {
    out_of_order_[id] = offset;
  }
}

void ObjectOffsets::Clear() {
  count_ = 0;
  last_id_ = 0;
  last_offset_ = 0;
  in_order_.clear();
  in_order_.shrink_to_fit();
  out_of_order_.clear();
}

void PageIds::push_back(int id) {
  ++size_;
  if (!runs_.empty()) {
    Run& run = runs_.back();
    if (run.count == 1 && id > run.first) {
      run.step = id - run.first;
      run.count = 2;
      return;
    }
    if (id == run.first + run.count * run.step) {
      ++run.count;
      return;
    }
  }
  runs_.push_back({id, 1, 1});
}

PdfDocument::PdfDocument() = default;

PdfDocument::~PdfDocument() {
  Close();
}

platform::Status PdfDocument::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return platform::Status::Error("cannot write " + path + ": " + std::strerror(errno));
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  path_ = path;
  offset_ = 0;
  write_failed_ = false;
  offsets_.Clear();
  pages_.clear();
  // The binary comment tells transfer programs that the file is not plain text.
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  pages_id_ = NewObject();
  return platform::Status::Ok();
}

void PdfDocument::Close() {
  // Pages still being deflated are dropped; the workers own what they work on.
  pending_.clear();
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void PdfDocument::Write(const std::string& bytes) {
  if (!file_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) write_failed_ = true;
  offset_ += bytes.size();
}

int PdfDocument::NewObject() {
  return offsets_.Add();
}

void PdfDocument::BeginObject(int id) {
  offsets_.Set(id, offset_);
  Write(std::to_string(id) + " 0 obj\n");
}

void PdfDocument::WriteObject(int id, const std::string& body) {
  BeginObject(id);
  Write(body);
  Write("\nendobj\n");
}

void PdfDocument::WriteStreamBody(const std::string& dict, const std::string& packed) {
  Write("<<" + dict + "/Filter/FlateDecode/Length " + std::to_string(packed.size()) +
        ">>\nstream\n");
  Write(packed);
  Write("\nendstream\nendobj\n");
}

void PdfDocument::WriteStream(int id, const std::string& dict, const std::string& data,
                              bool deflate) {
  BeginObject(id);
  if (deflate) {
    WriteStreamBody(dict, Deflate(data));
    return;
  }
  Write("<<" + dict + "/Length " + std::to_string(data.size()) + ">>\nstream\n");
  Write(data);
  Write("\nendstream\nendobj\n");
}

void PdfDocument::AddPage(double width, double height, std::string content, int resources_id) {
  if (!workers_) workers_ = std::make_unique<DeflateWorkers>(page_level_);
  PendingPage page;
  page.content_id = NewObject();
  page.page_id = NewObject();
  page.page = "<</Type/Page/Parent " + std::to_string(pages_id_) + " 0 R/MediaBox[0 0 " +
              Num(width) + " " + Num(height) + "]/Resources " + std::to_string(resources_id) +
              " 0 R/Contents " + std::to_string(page.content_id) + " 0 R>>";
  page.packed = workers_->Deflate(std::move(content));
  pages_.push_back(page.page_id);
  pending_.push_back(std::move(page));
  // Enough pages in flight to keep every worker busy while this thread lays out more, and
  // a batch more to wake a worker for.
  const std::size_t threads = std::max<std::size_t>(workers_->threads(), 1);
  WritePendingPages(std::max(2 * threads, DeflateWorkers::kBatch + threads));
}

void PdfDocument::WritePendingPages(std::size_t most_left) {
  bool wrote = false;
  while (!pending_.empty()) {
    PendingPage& page = pending_.front();
    if (page.packed.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (pending_.size() <= most_left) break;
      workers_->Hurry();
    }
    BeginObject(page.content_id);
    WriteStreamBody("", page.packed.get());
    WriteObject(page.page_id, page.page);
    pending_.pop_front();
    wrote = true;
  }
  // Finished pages go to the file now, not when the buffer happens to fill.
  if (wrote && file_ && std::fflush(file_) != 0) write_failed_ = true;
}

// Pieces of the page tree and the cross-reference table go to the file at this size.
constexpr std::size_t kPieceBytes = 4096;

void PdfDocument::WritePageTree() {
  BeginObject(pages_id_);
  std::string piece = "<</Type/Pages/Count " + std::to_string(pages_.size()) + "/Kids[";
  pages_.ForEach([&](int id) {
    piece += std::to_string(id);
    piece += " 0 R ";
    if (piece.size() >= kPieceBytes) {
      Write(piece);
      piece.clear();
    }
  });
  piece += "]>>\nendobj\n";
  Write(piece);
}

void PdfDocument::WriteCrossReference() {
  std::string piece = "xref\n0 " + std::to_string(offsets_.count() + 1) + "\n0000000000 65535 f \n";
  offsets_.ForEach([&](int, std::uint64_t at) {
    char entry[32];
    // An object reserved but never written reads as free.
    if (at == 0) {
      std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
    } else {
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    }
    piece += entry;
    if (piece.size() >= kPieceBytes) {
      Write(piece);
      piece.clear();
    }
  });
  Write(piece);
}

platform::Status PdfDocument::Finish(const std::string& title, const std::string& creator) {
  if (!file_) return platform::Status::Error("no PDF file is open");
  WritePendingPages(0);
  WritePageTree();
  const int catalog = NewObject();
  WriteObject(catalog, "<</Type/Catalog/Pages " + std::to_string(pages_id_) + " 0 R>>");
  const int info = NewObject();
  WriteObject(info, "<</Title " + TextString(title) + "/Creator " + TextString(creator) +
                        "/Producer " + TextString(creator) + ">>");
  const std::uint64_t xref = offset_;
  WriteCrossReference();
  Write("trailer\n<</Size " + std::to_string(offsets_.count() + 1) + "/Root " +
        std::to_string(catalog) + " 0 R/Info " + std::to_string(info) + " 0 R>>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
  // On the disk before anyone renames it into place.
  const bool flushed =
      std::fflush(file_) == 0 && !std::ferror(file_) && (!sync_ || fsync(fileno(file_)) == 0);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (write_failed_ || !flushed || !closed) {
    return platform::Status::Error("cannot write " + path_ + " (disk full?)");
  }
  return platform::Status::Ok();
}

}  // namespace folvet::pdf
