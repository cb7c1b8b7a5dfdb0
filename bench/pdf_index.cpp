// What the PDF writer keeps per page: adds PAGES pages of a hex dump's content size to a
// PdfDocument writing to /dev/null (default 2,000,000) and prints the process's peak
// memory before the pages, after them and after Finish (which writes the page tree and
// the cross-reference table). /dev/null cannot be synced, so Finish's status is ignored.
//   bench_pdf_index [PAGES]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "folvet/print/pdf/pdf_document.h"

namespace {

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 2000000;
  folvet::pdf::PdfDocument doc;
  if (!doc.Open("/dev/null").ok()) return 1;
  const int resources = doc.NewObject();
  // A hex dump's page: hexadecimal digits in no order, which deflate to about half.
  std::string content(6000, ' ');
  unsigned state = 1;
  for (char& c : content) c = "0123456789ABCDEF "[(state = state * 1103515245u + 12345u) >> 28];
  const long before = PeakKb();
  for (int i = 0; i < pages; ++i) doc.AddPage(595.3, 841.9, content, resources);
  const long added = PeakKb();
  doc.WriteObject(resources, "<<>>");
  (void)doc.Finish("index", "bench");
  std::printf("%d pages: peak %ld KB before them, %ld KB after them, %ld KB after Finish\n", pages,
              before, added, PeakKb());
  return 0;
}
