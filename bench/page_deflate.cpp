// What zlib alone needs for a PDF's page contents: reads every page content stream
// Folvet's writer made (a stream whose dictionary holds only /Filter and /Length),
// inflates them, then deflates each page again on one thread with one reused stream, at
// each level given (default 6), as a writer without threads would. Prints per level the
// wall and processor seconds (best of --runs) and the bytes the pages take. A level
// written "ldN" is libdeflate's level N (one reused compressor, zlib format), the
// compressor the writer uses, for choosing its level.
//   bench_page_deflate FILE.pdf [LEVEL...] [--runs N]
#include <libdeflate.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<std::string> PageContents(const std::string& pdf) {
  static const char kHead[] = "<</Filter/FlateDecode/Length ";
  std::vector<std::string> pages;
  for (std::size_t at = pdf.find(kHead); at != std::string::npos; at = pdf.find(kHead, at + 1)) {
    char* end = nullptr;
    const unsigned long length = std::strtoul(pdf.c_str() + at + sizeof kHead - 1, &end, 10);
    static const char kTail[] = ">>\nstream\n";
    if (std::strncmp(end, kTail, sizeof kTail - 1) != 0) continue;
    const std::size_t start = static_cast<std::size_t>(end - pdf.c_str()) + sizeof kTail - 1;
    z_stream z{};
    inflateInit(&z);
    std::string page;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + start));
    z.avail_in = static_cast<uInt>(length);
    int result = Z_OK;
    while (result == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      result = inflate(&z, Z_NO_FLUSH);
      page.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  std::vector<std::string> levels;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (path.empty()) {
      path = argv[i];
    } else {
      levels.push_back(argv[i]);
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: bench_page_deflate FILE.pdf [LEVEL...] [--runs N]\n");
    return 2;
  }
  if (levels.empty()) levels.push_back("6");
  std::ifstream in(path, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> pages = PageContents(pdf);
  std::size_t raw = 0;
  for (const std::string& p : pages) raw += p.size();
  std::printf("pages %zu, content %zu bytes\n", pages.size(), raw);
  std::string out(1 << 20, '\0');
  for (const std::string& name : levels) {
    const bool libdeflate = name.compare(0, 2, "ld") == 0;
    const int level = std::atoi(name.c_str() + (libdeflate ? 2 : 0));
    double best_wall = 0, best_cpu = 0;
    std::size_t packed = 0;
    for (int run = 0; run < runs; ++run) {
      const auto wall = std::chrono::steady_clock::now();
      const double cpu = CpuSeconds();
      packed = 0;
      if (libdeflate) {
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        if (!c) {
          std::fprintf(stderr, "libdeflate has no level %d\n", level);
          return 2;
        }
        for (const std::string& p : pages) {
          const std::size_t bound = libdeflate_zlib_compress_bound(c, p.size());
          if (out.size() < bound) out.resize(bound);
          packed += libdeflate_zlib_compress(c, p.data(), p.size(), out.data(), out.size());
        }
        libdeflate_free_compressor(c);
      } else {
        z_stream z{};
        deflateInit(&z, level);
        for (const std::string& p : pages) {
          deflateReset(&z);
          if (out.size() < deflateBound(&z, p.size())) out.resize(deflateBound(&z, p.size()));
          z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.data()));
          z.avail_in = static_cast<uInt>(p.size());
          z.next_out = reinterpret_cast<Bytef*>(out.data());
          z.avail_out = static_cast<uInt>(out.size());
          deflate(&z, Z_FINISH);
          packed += z.total_out;
        }
        deflateEnd(&z);
      }
      const double w =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
      const double c = CpuSeconds() - cpu;
      if (run == 0 || w < best_wall) best_wall = w;
      if (run == 0 || c < best_cpu) best_cpu = c;
    }
    std::printf("%s %s: %.3f s wall, %.3f s cpu, %zu bytes\n", libdeflate ? "libdeflate" : "level",
                libdeflate ? name.c_str() + 2 : name.c_str(), best_wall, best_cpu, packed);
  }
  return 0;
}
