// Loading speed and peak memory of documents: a 100 MB Shift-JIS text file, the same
// kind of text as a 100 MB UTF-8 file, and a 100 MB binary file, each loaded with the "A4Port"
// layout in a child process of its own (so its peak resident memory is the load's alone), against
// `wc -l` on the same file.
//
//   bench_doc_load [--dir DIR] [--mb N] [--runs N]   generate, measure, print ratios
//   bench_doc_load --generate DIR [--mb N]          only write DIR/text.txt, DIR/utf8.txt,
//                                                   DIR/binary.bin
//   bench_doc_load --load FILE                      load one file once (for outside timers)
//   --one-thread                                    cut lines on one thread only
//   --basic-blocks                                  walk UTF-8 lines in SSE2 registers even
//                                                   where AVX2 ones are there
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "folvet/doc/folvet_doc.h"
#include "folvet/text/utf8_walk.h"
#include "platform/codepage.h"

namespace {

folvet::CDeviceSet A4Port() {
  folvet::CDeviceSet s;
  s.Name = "A4Port";
  s.Col = 92, s.Row = 70, s.Dan = 1, s.Tab = 4;
  s.SpaceAbove = 3, s.SpaceBelow = 3, s.SpaceLeft = 7, s.SpaceRight = 5, s.SpaceDan = 2;
  return s;
}

struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ULL;
  std::uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

// Lines of 0-200 bytes: ASCII words, tabs, hiragana and kanji pairs, half-width kana.
// With `utf8` each line is written in UTF-8 instead (Japanese characters take three bytes,
// so the file holds fewer but longer-coded lines of the same kind).
void WriteText(const std::string& path, std::uint64_t bytes, bool utf8 = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::exit(2);
  Rng rng;
  std::string line;
  std::uint64_t written = 0;
  while (written < bytes) {
    line.clear();
    const unsigned len = rng.Below(201);
    while (line.size() + 2 <= len) {
      const unsigned pick = rng.Below(10);
      if (pick < 4) {
        line += static_cast<char>('a' + rng.Below(26));
      } else if (pick == 4) {
        line += ' ';
      } else if (pick == 5) {
        line += '\t';
      } else if (pick < 8) {
        line += '\x82';  // hiragana
        line += static_cast<char>(0x9F + rng.Below(0x53));
      } else if (pick == 8) {
        line += static_cast<char>(0x88 + rng.Below(8));  // kanji
        line += static_cast<char>(0x9F + rng.Below(0x5D));
      } else {
        line += static_cast<char>(0xB1 + rng.Below(0x20));  // half-width kana
      }
    }
    line += '\n';
    if (utf8) line = platform::Cp932CodePage().ToUtf8(line);
    std::fwrite(line.data(), 1, line.size(), f);
    written += line.size();
  }
  std::fclose(f);
}

void WriteBinary(const std::string& path, std::uint64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::exit(2);
  Rng rng;
  std::vector<std::uint64_t> block(8192);
  for (std::uint64_t written = 0; written < bytes; written += block.size() * 8) {
    for (auto& v : block) v = rng.Next();
    std::fwrite(block.data(), 8, block.size(), f);
  }
  std::fclose(f);
}

bool g_one_thread = false;  // --one-thread: no parallel cutting, for CPU comparisons

// Loads `path` once; the time from opening to the last display line goes to `seconds`
// (without starting the process or freeing the lines afterwards).
int LoadOnce(const std::string& path, double* seconds = nullptr) {
  folvet::CFolvetDoc doc;
  if (g_one_thread) doc.SetParallelRead(UINT64_MAX);
  const auto start = std::chrono::steady_clock::now();
  const platform::Status st = doc.OnOpenDocument(path, A4Port());
  const auto end = std::chrono::steady_clock::now();
  if (seconds != nullptr) *seconds = std::chrono::duration<double>(end - start).count();
  if (!st.ok()) {
    std::fprintf(stderr, "%s\n", st.message().c_str());
    return 1;
  }
  std::printf("%zu lines, %d sheets\n", doc.m_lines.size(), doc.m_nSheets);
  return 0;
}

struct Run {
  double seconds;      // the whole process, from fork to reaping
  double cpu_seconds;  // user + system
  long max_rss_kb;
  double load_seconds;  // what the child reported of its own work (the document load)
};

// Runs `child` in a process of its own; wall time from fork to reaping, and its peak RSS.
template <typename F>
Run InChild(F child) {
  std::fflush(stdout);  // the child must not print our buffered lines again
  int report[2];
  if (pipe(report) != 0) std::exit(2);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    double load = -1;
    const int code = child(&load);
    if (write(report[1], &load, sizeof load) != static_cast<ssize_t>(sizeof load)) _exit(3);
    _exit(code);
  }
  close(report[1]);
  double load = -1;
  if (read(report[0], &load, sizeof load) != static_cast<ssize_t>(sizeof load)) load = -1;
  close(report[0]);
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "child failed\n");
  const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  const double wall = std::chrono::duration<double>(end - start).count();
  return {wall, cpu, ru.ru_maxrss, load < 0 ? wall : load};
}

Run Median(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run m = runs[runs.size() / 2];
  const auto median_of = [&runs](double Run::*field) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  m.cpu_seconds = median_of(&Run::cpu_seconds);
  m.load_seconds = median_of(&Run::load_seconds);
  for (const Run& r : runs) m.max_rss_kb = std::max(m.max_rss_kb, r.max_rss_kb);
  return m;
}

Run MeasureOnce(const std::string& path, bool wc) {
  return InChild([&](double* load) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 2;
    if (wc) {
      execlp("wc", "wc", "-l", path.c_str(), static_cast<char*>(nullptr));
      return 127;
    }
    return LoadOnce(path, load);
  });
}

// The load and `wc -l` in turn, so that both meet the machine in the same state; the
// ratios are taken pair by pair and their median reported.
struct Paired {
  Run doc;
  Run wc;
  double load_ratio;  // document load / wc, median of the pairs
  double proc_ratio;  // whole process / wc
  double cpu_ratio;
};

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Paired Measure(int runs, const std::string& path) {
  MeasureOnce(path, false);  // warms the page cache
  MeasureOnce(path, true);
  std::vector<Run> docs, wcs;
  std::vector<double> load_ratio, proc_ratio, cpu_ratio;
  for (int i = 0; i < runs; ++i) {
    docs.push_back(MeasureOnce(path, false));
    wcs.push_back(MeasureOnce(path, true));
    load_ratio.push_back(docs.back().load_seconds / wcs.back().seconds);
    proc_ratio.push_back(docs.back().seconds / wcs.back().seconds);
    cpu_ratio.push_back(docs.back().cpu_seconds / wcs.back().cpu_seconds);
  }
  return {Median(docs), Median(wcs), MedianOf(load_ratio), MedianOf(proc_ratio),
          MedianOf(cpu_ratio)};
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  std::string load;
  bool generate_only = false;
  std::uint64_t mb = 100;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--load" && i + 1 < argc) {
      load = argv[++i];
    } else if (a == "--generate" && i + 1 < argc) {
      dir = argv[++i];
      generate_only = true;
    } else if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--mb" && i + 1 < argc) {
      mb = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--one-thread") {
      g_one_thread = true;
    } else if (a == "--basic-blocks") {
      folvet::UseUtf8WideBlocks(false);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: %s [--one-thread] [--basic-blocks] [--dir DIR] [--mb N] [--runs N] | "
                   "--generate DIR |"
                   " --load FILE\n",
                   argv[0]);
      return 2;
    }
  }
  if (!load.empty()) return LoadOnce(load);

  bool made_dir = false;
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/doc-load-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return 2;
    dir = tmpl;
    made_dir = true;
  } else {
    mkdir(dir.c_str(), 0700);
  }
  const std::string text = dir + "/text.txt";
  const std::string utf8 = dir + "/utf8.txt";
  const std::string binary = dir + "/binary.bin";
  WriteText(text, mb << 20);
  WriteText(utf8, mb << 20, true);
  WriteBinary(binary, mb << 20);
  // The files' pages go to disk now, not in the background while the loads are timed.
  ::sync();
  if (generate_only) return 0;

  std::printf(
      "files of %llu MB in %s, layout A4Port (80 cells, 64 lines), %d runs each of the\n"
      "load and wc -l in turn: medians, ratios taken pair by pair\n",
      static_cast<unsigned long long>(mb), dir.c_str(), runs);
  // load: the document load inside its process; process: the whole process (start, load,
  // freeing the lines, exit); wc: the whole `wc -l` process. CPU of the whole processes.
  std::printf("%-7s %7s %8s %7s %8s %8s %8s %7s %8s %8s %9s\n", "file", "load s", "proc s", "wc s",
              "load/wc", "proc/wc", "proc cpu", "wc cpu", "cpu/cpu", "peak MB", "peak/size");
  for (const std::string& path : {text, utf8, binary}) {
    struct stat st {};
    stat(path.c_str(), &st);
    const Paired m = Measure(runs, path);
    const double file_mb = static_cast<double>(st.st_size) / (1 << 20);
    std::printf("%-7s %7.3f %8.3f %7.3f %8.2f %8.2f %8.3f %7.3f %8.2f %8.1f %9.2f\n",
                path == text   ? "text"
                : path == utf8 ? "utf8"
                               : "binary",
                m.doc.load_seconds, m.doc.seconds, m.wc.seconds, m.load_ratio, m.proc_ratio,
                m.doc.cpu_seconds, m.wc.cpu_seconds, m.cpu_ratio, m.doc.max_rss_kb / 1024.0,
                m.doc.max_rss_kb / 1024.0 / file_mb);
  }
  std::printf(
      "goals: text load <= 3 x wc -l with a peak <= 1.5 x the file size; hex dump peak <= 6 x\n");
  if (made_dir) {
    unlink(text.c_str());
    unlink(utf8.c_str());
    unlink(binary.c_str());
    rmdir(dir.c_str());
  }
  return 0;
}
