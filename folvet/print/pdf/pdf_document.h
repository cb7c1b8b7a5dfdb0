// A PDF file written front to back: every object goes to the file as soon as it is
// made and only its offset stays in memory, so a job of thousands of pages keeps a flat
// footprint. Pages hang off one page tree; the cross-reference table, the page tree,
// the catalogue and the document information are written by Finish, a few kilobytes at
// a time. The offsets take about three bytes an object and the page list a few bytes
// for each break in its numbering, so a job of millions of sheets stays small too.
//
// Page contents are deflated on worker threads while the caller lays out the next
// pages; the pages still reach the file in order, and at most a few pages per worker
// wait for their turn. A PdfDocument is used by one thread (its workers are its own).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace folvet::pdf {

// `value` as a PDF number: at most three decimals, no exponent, no trailing zeros.
std::string Num(double value);
// The same appended to `out`, without a string of its own.
void AppendNum(std::string& out, double value);
// llround(value * 1000): the thousandths Num writes. Worked out without a library call
// for the values pages hold (the library rounds the rest), halves away from zero.
inline long long Thousandths(double value) {
  const double x = value * 1000.0;
  if (!(x > -4.0e15 && x < 4.0e15)) return std::llround(x);
  long long whole = static_cast<long long>(x);         // toward zero
  const double rest = x - static_cast<double>(whole);  // exact at this size
  if (rest >= 0.5) {
    ++whole;
  } else if (rest <= -0.5) {
    --whole;
  }
  return whole;
}
// The number Num writes, read back: what a reader of the file will use.
inline double Rounded(double value) {
  return static_cast<double>(Thousandths(value)) / 1000.0;
}
// A PDF literal string "(...)" with ( ) \ and CR escaped; any bytes may be inside.
void AppendLiteral(std::string& out, const std::string& bytes);
// A text string for the document information: "(...)" for plain ASCII, otherwise
// UTF-16BE with a byte-order mark, as hexadecimal "<FEFF...>".
std::string TextString(const std::string& utf8);
// `data` deflated in zlib's format (the FlateDecode filter), by libdeflate at `level`
// (1-12; 6 is its default, about zlib's 6 in size).
std::string Deflate(const std::string& data, int level = 6);

// The level page contents are deflated with: libdeflate's fastest whose pages stay within
// 1.1 x the size zlib's level 6 made them (the PDF a print made before the writer
// deflated on worker threads). Measured on 100 MB of text on one thread (processor time
// for all pages, best of 5; zlib 6 and 4 in brackets):
//   ASCII, 31,718 pages:     level 1 1.43 s, 85.7 MB (1.17 x: too large); 2 2.15 s,
//                            81.2 MB (1.11 x: too large); 3 2.50 s, 77.5 MB (1.06 x);
//                            4 2.63 s, 75.8 MB [6.39 s, 73.0 MB; 3.88 s, 77.0 MB]
//   Shift-JIS, 33,343 pages: level 1 0.91 s, 60.1 MB; 2 1.39 s, 59.6 MB; 3 1.49 s,
//                            59.1 MB (1.02 x); 4 1.51 s, 59.0 MB [3.48 s, 57.9 MB;
//                            2.48 s, 58.9 MB]
// Level 3 takes about two fifths of zlib 6's time and two thirds of zlib 4's.
inline constexpr int kPageDeflateLevel = 3;
// The level for a PDF that only has to be made fast and stay smaller than the plain-text
// PDFs other print filters make (see bench/README.md): level 1 deflates in about three
// fifths of level 3's time, and its pages are about a tenth larger.
inline constexpr int kFastPageDeflateLevel = 1;

class DeflateWorkers;

// Where each object starts in the file, by object number. Objects reach the file mostly
// in the order of their numbers, so each one after the highest number so far is kept as
// two variable-length differences to the one before it (object number and offset: 2-4
// bytes); an object written after a higher number (a font or resource dictionary
// reserved early and written at the end) goes to a small map instead.
class ObjectOffsets {
 public:
  // Reserves the next object number.
  int Add() { return ++count_; }
  int count() const { return count_; }
  // `id` starts at `offset`; offsets only grow, as the file is written front to back.
  void Set(int id, std::uint64_t offset);
  // Calls `entry(id, offset)` for every object from 1 to count() in order, with offset
  // 0 for an object reserved but never written.
  template <typename Entry>
  void ForEach(Entry entry) const {
    auto at = in_order_.begin();
    int next_id = 0;
    std::uint64_t next_offset = 0;
    auto next = [&] {
      if (at == in_order_.end()) {
        next_id = 0;
        return;
      }
      next_id += static_cast<int>(Get(at));
      next_offset += Get(at);
    };
    next();
    auto other = out_of_order_.begin();
    for (int id = 1; id <= count_; ++id) {
      if (id == next_id) {
        entry(id, next_offset);
        next();
      } else if (other != out_of_order_.end() && other->first == id) {
        entry(id, other->second);
        ++other;
      } else {
        entry(id, std::uint64_t{0});
      }
    }
  }
  void Clear();

 private:
  void Put(std::uint64_t value);
  static std::uint64_t Get(std::deque<unsigned char>::const_iterator& at) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char byte = *at++;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
  }

  int count_ = 0;
  int last_id_ = 0;
  std::uint64_t last_offset_ = 0;
  std::deque<unsigned char> in_order_;  // pairs of differences, see above
  std::map<int, std::uint64_t> out_of_order_;
};

// The object numbers of the pages in order, kept as runs of evenly spaced numbers (a
// page and its content take two numbers, so pages in a row make one run).
class PageIds {
 public:
  void push_back(int id);
  std::size_t size() const { return size_; }
  template <typename Page>
  void ForEach(Page page) const {
    for (const Run& run : runs_) {
      for (int i = 0; i < run.count; ++i) page(run.first + i * run.step);
    }
  }
  void clear() {
    runs_.clear();
    size_ = 0;
  }

 private:
  struct Run {
    int first;
    int step;
    int count;
  };
  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Creates (or truncates) the file and writes the header.
  platform::Status Open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }

  // Reserves an object number; the object itself may be written later.
  int NewObject();
  // Writes "id 0 obj <body> endobj".
  void WriteObject(int id, const std::string& body);
  // Writes a stream object; `dict` holds the dictionary's own entries without << >>
  // and without /Length or /Filter. Deflated when `deflate` is true.
  void WriteStream(int id, const std::string& dict, const std::string& data, bool deflate = true);

  // One page of `width` x `height` points whose content is `content` (deflated on a
  // worker thread) and whose resources are the dictionary object `resources_id`.
  void AddPage(double width, double height, std::string content, int resources_id);
  int page_count() const { return static_cast<int>(pages_.size()); }
  // The level page contents are deflated with (kPageDeflateLevel unless set); set it
  // before the first page.
  void set_page_deflate_level(int level) { page_level_ = level; }
  // Whether Finish waits until the file is on the disk (by default it does: a file
  // renamed into place must be whole after a crash). A scratch file that is read once
  // and removed right away need not wait.
  void set_sync_on_finish(bool sync) { sync_ = sync; }

  // Writes the page tree, catalogue, information, cross-reference table and trailer,
  // and closes the file. An error of any earlier write is reported here.
  platform::Status Finish(const std::string& title, const std::string& creator);
  // Closes the file without finishing it (the caller removes it).
  void Close();

 private:
  struct PendingPage {
    int content_id;
    int page_id;
    std::string page;  // the page object's body
    std::future<std::string> packed;
  };
  void Write(const std::string& bytes);
  void BeginObject(int id);
  // Writes the page tree's root: the page list in pieces of a few kilobytes.
  void WritePageTree();
  // Writes the cross-reference table in the same way.
  void WriteCrossReference();
  void WriteStreamBody(const std::string& dict, const std::string& packed);
  // Writes the waiting pages whose contents are deflated, in order, waiting for the
  // first ones while more than `most_left` wait.
  void WritePendingPages(std::size_t most_left);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t offset_ = 0;
  bool write_failed_ = false;
  ObjectOffsets offsets_;
  PageIds pages_;
  int pages_id_ = 0;
  int page_level_ = kPageDeflateLevel;
  bool sync_ = true;
  std::unique_ptr<DeflateWorkers> workers_;
  std::deque<PendingPage> pending_;
};

}  // namespace folvet::pdf
