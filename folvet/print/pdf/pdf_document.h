// A PDF file written front to back: every object goes to the file as soon as it is
// made and only its offset stays in memory, so a job of thousands of pages keeps a flat
// footprint. Pages hang off one page tree; the cross-reference table, the page tree,
// the catalogue and the document information are written by Finish.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/status.h"

namespace folvet::pdf {

// `value` as a PDF number: at most three decimals, no exponent, no trailing zeros.
std::string Num(double value);
// The number Num writes, read back: what a reader of the file will use.
double Rounded(double value);
// A PDF literal string "(...)" with ( ) \ and CR escaped; any bytes may be inside.
void AppendLiteral(std::string& out, const std::string& bytes);
// A text string for the document information: "(...)" for plain ASCII, otherwise
// UTF-16BE with a byte-order mark, as hexadecimal "<FEFF...>".
std::string TextString(const std::string& utf8);
// zlib's deflate of `data` (the FlateDecode filter).
std::string Deflate(const std::string& data, int level = 6);

class PdfDocument {
 public:
  PdfDocument() = default;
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

  // One page of `width` x `height` points whose content is `content` (deflated here) and
  // whose resources are the dictionary object `resources_id`.
  void AddPage(double width, double height, const std::string& content, int resources_id);
  int page_count() const { return static_cast<int>(pages_.size()); }

  // Writes the page tree, catalogue, information, cross-reference table and trailer,
  // and closes the file. An error of any earlier write is reported here.
  platform::Status Finish(const std::string& title, const std::string& creator);
  // Closes the file without finishing it (the caller removes it).
  void Close();

 private:
  void Write(const std::string& bytes);
  void BeginObject(int id);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t offset_ = 0;
  bool write_failed_ = false;
  std::vector<std::uint64_t> offsets_;  // by object number - 1; 0 = not written yet
  std::vector<int> pages_;
  int pages_id_ = 0;
};

}  // namespace folvet::pdf
