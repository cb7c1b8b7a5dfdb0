// The PDF file's own structure: numbers and strings as readers parse them, and a
// cross-reference table whose every offset lands on its object.
#include <gtest/gtest.h>

#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "folvet/print/pdf/pdf_document.h"

namespace folvet::pdf {
namespace {

std::string TempPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + std::to_string(getpid());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PdfSyntax, NumbersAndStrings) {
  const struct {
    double value;
    const char* text;
  } numbers[] = {{0, "0"},          {1.5, "1.5"},     {-3.25, "-3.25"},      {-0.0004, "0"},
                 {2.0006, "2.001"}, {1e6, "1000000"}, {694.4881, "694.488"}, {0.1 + 0.2, "0.3"}};
  for (const auto& n : numbers) EXPECT_EQ(Num(n.value), n.text) << n.value;
  EXPECT_EQ(Rounded(1.23456), 1.235);

  std::string literal;
  AppendLiteral(literal, std::string("a(b)\\c\rd\0e", 10));
  EXPECT_EQ(literal, std::string("(a\\(b\\)\\\\c\\rd\0e)", 16));

  EXPECT_EQ(TextString("memo.txt"), "(memo.txt)");
  EXPECT_EQ(TextString("日本 ｶ"), "<FEFF65E5672C0020FF76>");
  EXPECT_EQ(TextString("\xF0\x9F\x98\x80"), "<FEFFD83DDE00>") << "a surrogate pair";
  EXPECT_EQ(TextString("\xE6\x97"), "<FEFFFFFDFFFD>") << "a cut sequence: one mark a byte";
}

// Every stream the writer deflates is read by zlib's inflate, as PDF readers do, back to
// the very bytes given: at the pages' level and at the level of the other streams.
TEST(PdfDeflate, StreamsInflateWithZlibToTheirData) {
  std::string binary(300000, '\0');
  unsigned state = 12345;
  for (char& c : binary) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 23);
  std::string page;
  for (int i = 0; page.size() < 2000000; ++i)
    page += "BT 1 0 0 1 " + std::to_string(i) + " 700 Tm <0041> Tj ET\n";
  const struct {
    const char* name;
    std::string data;
  } cases[] = {{"empty", ""},
               {"short", "q Q"},
               {"large page", page},
               {"binary", binary},
               {"zeros", std::string(1 << 20, '\0')}};
  for (const auto& c : cases) {
    for (int level : {kPageDeflateLevel, 6}) {
      const std::string packed = level == 6 ? Deflate(c.data) : Deflate(c.data, level);
      ASSERT_FALSE(packed.empty()) << c.name;
      std::string out(c.data.size() + 1, '\0');
      uLongf size = out.size();
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                Z_OK)
          << c.name << " at level " << level;
      out.resize(size);
      EXPECT_TRUE(out == c.data) << c.name << " at level " << level;
    }
  }
}

// Reads the finished file at `path` into *pdf (and removes it), then checks its end:
// startxref points at a table from object 0 whose every entry
// in use lands on "id 0 obj"; gives the table's size in *count (0 on failure) and the
// numbers of its free entries after object 0 (objects never written) in *free.
void ReadCrossReference(const std::string& path, std::string* file, int* count,
                        std::vector<int>* free) {
  *file = ReadAll(path);
  std::remove(path.c_str());
  const std::string& pdf = *file;
  *count = 0;
  free->clear();
  ASSERT_EQ(pdf.rfind("%%EOF\n"), pdf.size() - 6);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\n(\\d+)\n")));
  const std::size_t xref = std::stoul(m[1]);
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::istringstream table(pdf.substr(xref + 5));
  int first = -1, size = 0;
  table >> first >> size;
  ASSERT_EQ(first, 0);
  std::string line;
  std::getline(table, line);
  for (int id = 0; id < size; ++id) {
    char entry[21];
    table.read(entry, 20);
    const std::string e(entry, 20);
    if (id == 0 || e == "0000000000 65535 f \n") {
      EXPECT_EQ(e, "0000000000 65535 f \n") << "object " << id;
      if (id != 0) free->push_back(id);
      continue;
    }
    ASSERT_EQ(e.substr(10), " 00000 n \n") << "object " << id;
    const std::size_t at = std::stoul(e.substr(0, 10));
    const std::string head = std::to_string(id) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(at, head.size(), head), 0) << "object " << id << " at " << at;
  }
  *count = size;
}

TEST(PdfDocumentFile, CrossReferenceOffsetsLandOnTheirObjects) {
  const std::string path = TempPath("xref.pdf");
  {
    PdfDocument doc;
    ASSERT_TRUE(doc.Open(path).ok());
    const int resources = doc.NewObject();  // written after the pages that use it
    const int font = doc.NewObject();
    doc.AddPage(595.3, 841.9, "BT /F1 12 Tf 10 10 Td (a) Tj ET", resources);
    doc.AddPage(841.9, 595.3, std::string(5000, 'x'), resources);
    doc.WriteObject(font, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    doc.WriteObject(resources, "<</Font<</F1 " + std::to_string(font) + " 0 R>>>>");
    EXPECT_EQ(doc.page_count(), 2);
    ASSERT_TRUE(doc.Finish("メモ (1).txt", "Folvet").ok());
  }
  std::string pdf;
  int count = 0;
  std::vector<int> free;
  ASSERT_NO_FATAL_FAILURE(ReadCrossReference(path, &pdf, &count, &free));
  ASSERT_GT(count, 6);
  EXPECT_TRUE(free.empty());
  EXPECT_NE(pdf.find("/Size " + std::to_string(count)), std::string::npos);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/Title <FEFF"), std::string::npos);
  EXPECT_NE(pdf.find("/Creator (Folvet)"), std::string::npos);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pages deflated on worker threads still reach the file in their order, while the job
// runs (a few pages behind at most), each content stream inflating to what was given.
TEST(PdfDocumentFile, PagesDeflatedOnWorkersArriveInOrderWhileTheJobRuns) {
  const std::string path = TempPath("pages.pdf");
  constexpr int kPages = 300;
  {
    PdfDocument doc;
    ASSERT_TRUE(doc.Open(path).ok());
    const int resources = doc.NewObject();
    for (int i = 0; i < kPages; ++i) {
      // Pages of very different sizes finish out of order on the workers.
      const std::string body(i % 7 == 0 ? 200000 : 10, static_cast<char>('a' + i % 26));
      doc.AddPage(100, 100, "% page " + std::to_string(i) + "\n" + body, resources);
    }
    // At most two pages per worker (and never more than eight workers) wait.
    EXPECT_GE(Count(ReadAll(path), "/Type/Page/"), std::size_t{kPages - 16});
    doc.WriteObject(resources, "<<>>");
    ASSERT_TRUE(doc.Finish("t", "Folvet").ok());
  }
  const std::string pdf = ReadAll(path);
  std::remove(path.c_str());
  const std::regex stream("<</Filter/FlateDecode/Length (\\d+)>>\nstream\n");
  int expected = 0;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream); it != std::sregex_iterator();
       ++it) {
    const std::size_t at = static_cast<std::size_t>(it->position() + it->length());
    std::string out(300000, '\0');
    uLongf out_size = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                         reinterpret_cast<const Bytef*>(pdf.data() + at), std::stoul((*it)[1])),
              Z_OK);
    out.resize(out_size);
    const std::string head = "% page " + std::to_string(expected) + "\n";
    ASSERT_EQ(out.compare(0, head.size(), head), 0) << "stream " << expected;
    EXPECT_EQ(out.size(), head.size() + (expected % 7 == 0 ? 200000 : 10));
    ++expected;
  }
  EXPECT_EQ(expected, kPages);
  EXPECT_NE(pdf.find("/Count " + std::to_string(kPages)), std::string::npos);
}

// The deflated streams of a PDF, inflated.
std::vector<std::string> InflatedStreams(const std::string& pdf) {
  std::vector<std::string> streams;
  const std::regex stream("/Filter/FlateDecode/Length (\\d+)>>\nstream\n");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream); it != std::sregex_iterator();
       ++it) {
    const std::size_t at = static_cast<std::size_t>(it->position() + it->length());
    std::string out(1 << 20, '\0');
    uLongf out_size = out.size();
    const int inflated =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                   reinterpret_cast<const Bytef*>(pdf.data() + at), std::stoul((*it)[1]));
    out.resize(inflated == Z_OK ? out_size : 0);
    streams.push_back(out);
  }
  return streams;
}

// Pages written at the fast level read back as they were given, deflated otherwise than
// at the usual level.
TEST(PdfDocumentFile, PagesAtTheFastLevelReadBackTheSame) {
  std::vector<std::string> pages;
  for (int i = 0; i < 40; ++i) {
    std::string page = "BT\n1 0 0 -1 699.094 " + std::to_string(700 + i * 193.7) + " Tm[(";
    // Words repeated in a varied order, as lines of text are.
    static const char* const kWords[] = {"print", "the",    "sheet", "of",   "text", "cells",
                                         "page",  "number", "line",  "file", "grid", "font"};
    for (int k = 0; k < 600; ++k) page += std::string(kWords[(i * 7 + k * k) % 12]) + " ";
    pages.push_back(page + ")]TJ\nET\n");
  }
  std::map<int, std::size_t> sizes;
  for (int level : {kPageDeflateLevel, kFastPageDeflateLevel}) {
    SCOPED_TRACE(level);
    const std::string path = TempPath("level.pdf");
    {
      PdfDocument doc;
      ASSERT_TRUE(doc.Open(path).ok());
      doc.set_page_deflate_level(level);
      const int resources = doc.NewObject();
      for (const std::string& page : pages) doc.AddPage(100, 100, page, resources);
      doc.WriteObject(resources, "<<>>");
      ASSERT_TRUE(doc.Finish("t", "Folvet").ok());
    }
    const std::string pdf = ReadAll(path);
    std::remove(path.c_str());
    EXPECT_EQ(InflatedStreams(pdf), pages);
    sizes[level] = pdf.size();
  }
  EXPECT_NE(sizes[kFastPageDeflateLevel], sizes[kPageDeflateLevel]) << "the level was not used";
}

// The index the end of the file is written from: offsets past 4 GB, objects written
// after higher numbers, numbers never written; page numbers with breaks in their step.
TEST(PdfDocumentIndex, OffsetsAndPageNumbersComeBackAsGiven) {
  const std::pair<int, std::uint64_t> sets[] = {{2, 15},
                                                {3, 200},
                                                {4, 70000},
                                                {7, 4294967290ULL},
                                                {8, 4294967296ULL + 9},
                                                {1, 5000000000ULL},
                                                {5, 6000000000ULL},
                                                {10, 9999999999ULL},
                                                {9, 9999999990ULL}};
  ObjectOffsets offsets;
  for (int i = 0; i < 11; ++i) offsets.Add();
  for (const auto& [id, at] : sets) offsets.Set(id, at);
  std::map<int, std::uint64_t> expected;
  for (const auto& [id, at] : sets) expected[id] = at;
  int seen = 0;
  offsets.ForEach([&](int id, std::uint64_t at) {
    EXPECT_EQ(id, ++seen);
    const auto it = expected.find(id);
    EXPECT_EQ(at, it == expected.end() ? 0 : it->second) << "object " << id;
  });
  EXPECT_EQ(seen, 11);

  const std::vector<int> ids = {3, 5, 7, 9, 10, 11, 20, 22, 100, 101, 102, 104, 106, 4000};
  PageIds pages;
  for (int id : ids) pages.push_back(id);
  std::vector<int> back;
  pages.ForEach([&](int id) { back.push_back(id); });
  EXPECT_EQ(back, ids);
  EXPECT_EQ(pages.size(), ids.size());
}

// A job of thousands of pages with objects made between them: an image-like stream
// written at once while pages still wait for their contents, fonts reserved on the way
// and written at the end, one number never written. The page tree and the table are
// longer than the pieces they are written in and must still list everything in order.
TEST(PdfDocumentFile, ThousandsOfPagesWithObjectsBetweenThemReadBackWhole) {
  const std::string path = TempPath("many.pdf");
  constexpr int kPages = 3000;
  int unused = 0;
  {
    PdfDocument doc;
    ASSERT_TRUE(doc.Open(path).ok());
    const int resources = doc.NewObject();
    std::vector<int> fonts;
    for (int i = 0; i < kPages; ++i) {
      if (i % 97 == 50) doc.WriteStream(doc.NewObject(), "/Subtype/Image", std::string(300, 'i'));
      if (i % 500 == 7) fonts.push_back(doc.NewObject());
      if (i == 1234) unused = doc.NewObject();
      doc.AddPage(100, 100, "% page " + std::to_string(i), resources);
    }
    for (int font : fonts) doc.WriteObject(font, "<</Type/Font>>");
    doc.WriteObject(resources, "<<>>");
    EXPECT_EQ(doc.page_count(), kPages);
    ASSERT_TRUE(doc.Finish("t", "Folvet").ok());
  }
  std::string pdf;
  int count = 0;
  std::vector<int> free;
  ASSERT_NO_FATAL_FAILURE(ReadCrossReference(path, &pdf, &count, &free));
  EXPECT_GT(count, 2 * kPages);
  EXPECT_EQ(free, std::vector<int>{unused});
  EXPECT_NE(pdf.find("/Size " + std::to_string(count) + "/"), std::string::npos);

  // The Kids are the page objects in the order they were written, which is page order.
  std::vector<int> written;
  static const char kPage[] = " 0 obj\n<</Type/Page/";
  for (std::size_t at = pdf.find(kPage); at != std::string::npos; at = pdf.find(kPage, at + 1)) {
    const std::size_t line = pdf.rfind('\n', at) + 1;
    written.push_back(std::stoi(pdf.substr(line, at - line)));
  }
  ASSERT_EQ(written.size(), std::size_t{kPages});
  static const char kTree[] = "<</Type/Pages/Count ";
  const std::size_t tree = pdf.find(kTree);
  ASSERT_NE(tree, std::string::npos);
  std::istringstream root(pdf.substr(tree + sizeof kTree - 1));
  int pages = 0;
  std::string kids_open;
  root >> pages;
  EXPECT_EQ(pages, kPages);
  std::getline(root, kids_open, '[');
  EXPECT_EQ(kids_open, "/Kids");
  std::vector<int> listed;
  int id = 0, generation = 0;
  std::string r;
  while (root >> id >> generation >> r && r == "R") listed.push_back(id);
  EXPECT_EQ(listed, written);
}

TEST(PdfDocumentFile, FailuresToWriteAreReported) {
  PdfDocument missing;
  const platform::Status opened = missing.Open("/nonexistent-folder/x.pdf");
  EXPECT_FALSE(opened.ok());
  EXPECT_NE(opened.message().find("/nonexistent-folder/x.pdf"), std::string::npos);

  // A full disk: every write fails, which Finish must not report as success.
  PdfDocument full;
  ASSERT_TRUE(full.Open("/dev/full").ok());
  full.AddPage(100, 100, std::string(200000, 'x'), full.NewObject());
  EXPECT_FALSE(full.Finish("t", "Folvet").ok());
}

}  // namespace
}  // namespace folvet::pdf
