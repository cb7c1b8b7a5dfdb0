// How long the print preview takes to show its first sheet, and what memory it adds, for
// a large document: writes a text of --mb megabytes (default 100; lines of 0-120 bytes,
// ASCII and Japanese UTF-8 mixed), loads it with the "A4Port" layout, then opens the
// preview on the built-in printer's paper and times: the preview call to its first sheet
// painted, a step to the next sheet, and the jump to the last one. Runs offscreen; each
// figure is the median of --runs openings. Goal: the first sheet within 0.5 s whatever the
// document's size, the memory added bounded by what is on screen.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "folvet/ui/dialogs/printer_setup.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/print/print_preview.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/print/printing.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

namespace {

// Resident and peak memory of this process in MB.
double StatusMb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
  }
  return 0;
}

void WriteText(const std::string& path, long long bytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(7);
  const std::string kana = "日本語のテキスト";
  long long written = 0;
  std::string line;
  while (written < bytes) {
    line.clear();
    const int length = static_cast<int>(random() % 120);
    while (static_cast<int>(line.size()) < length) {
      if (random() % 4 == 0)
        line += kana;
      else
        line += static_cast<char>('a' + random() % 26);
    }
    line += "\r\n";
    out << line;
    written += static_cast<long long>(line.size());
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int mb = 100;
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--mb")) mb = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  QApplication qapp(argc, argv);
  QTemporaryDir dir;
  setenv("HOME", dir.path().toUtf8().constData(), 1);
  setenv(folvet::kPdfFolderVariable, dir.path().toUtf8().constData(), 1);
  const std::string path = dir.filePath("large.txt").toStdString();
  WriteText(path, static_cast<long long>(mb) * 1024 * 1024);

  auto registry = platform::NewMemoryRegistry();
  folvet::QtPrinterSystem printers;
  test_support::ScriptedDialogs dialogs;
  folvet::CFolvetApp app(*registry, printers, dialogs);
  if (!app.InitInstance({"folvet", "/A4Port"}, folvet::kSwNormal)) return 1;
  QElapsedTimer load;
  load.start();
  folvet::DocHost* doc = app.OpenDocumentFile(path);
  if (!doc || !doc->FirstView()) return 1;
  const double load_s = load.nsecsElapsed() / 1e9;
  folvet::CFolvetView& view = *doc->FirstView();
  qapp.processEvents();
  const double rss_before = StatusMb("VmRSS:");

  std::vector<double> first, next, last;
  double rss_in_preview = 0;
  int sheets = 0;
  int drawn = 0;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer clock;
    dialogs.exec = [&](QDialog& shown) {
      auto& dlg = static_cast<folvet::CPrintPreviewDlg&>(shown);
      dlg.sheet_widget()->grab();  // the first sheet drawn as on screen (offscreen: into a pixmap)
      first.push_back(clock.nsecsElapsed() / 1e6);
      QElapsedTimer step;
      step.start();
      dlg.Next();
      dlg.sheet_widget()->grab();
      next.push_back(step.nsecsElapsed() / 1e6);
      step.restart();
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
      QApplication::sendEvent(&dlg, &end);
      dlg.sheet_widget()->grab();
      last.push_back(step.nsecsElapsed() / 1e6);
      rss_in_preview = std::max(rss_in_preview, StatusMb("VmRSS:"));
      sheets = dlg.sheets();
      drawn = dlg.sheets_drawn();
      dlg.reject();
    };
    clock.start();
    app.printing().OnFilePrintPreview(view);
  }
  std::printf("document: %d MB, %zu display lines, %d sheets, loaded in %.2f s\n", mb,
              doc->doc().m_lines.size(), sheets, load_s);
  std::printf(
      "preview, median of %d: first sheet on screen %.1f ms, next sheet %.1f ms, "
      "last sheet %.1f ms\n",
      runs, Median(first), Median(next), Median(last));
  std::printf(
      "sheets drawn in one opening: %d; resident memory %.0f MB with the document, "
      "%.0f MB with the preview open (+%.0f MB); peak %.0f MB\n",
      drawn, rss_before, rss_in_preview, rss_in_preview - rss_before, StatusMb("VmHWM:"));
  return 0;
}
