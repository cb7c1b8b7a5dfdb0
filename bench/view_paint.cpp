// How long the sheet view takes to paint: one full A4Port sheet (64 lines of 80 cells,
// Japanese and ASCII mixed) in a window as large as the sheet, and scrolling a window of
// 800 x 600 over the sheet from top to bottom one line at a time (each step repaints).
// Runs offscreen; prints milliseconds. Goal: a full paint below 16 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "folvet/res/resource.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/print/builtin_pdf_printer.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  QTemporaryDir dir;
  const std::string path = dir.filePath("sheet.txt").toStdString();
  {
    std::ofstream out(path, std::ios::binary);
    // 40 double-byte characters ("日本") fill the 80 cells of a line.
    for (int i = 0; i < 64; ++i) {
      for (int j = 0; j < 20; ++j) out << "\x93\xfa\x96\x7b";
      for (int j = 0; j < 40; ++j) out << static_cast<char>('A' + (i + j) % 26);
      out << "\r\n";
    }
  }
  auto registry = platform::NewMemoryRegistry();
  folvet::BuiltInPdfPrinterSystem printers;
  test_support::ScriptedDialogs dialogs;
  folvet::CFolvetApp app(*registry, printers, dialogs);
  if (!app.InitInstance({"folvet", "/A4Port", path}, folvet::kSwNormal)) return 1;
  folvet::CMainFrame& frame = *app.m_pMainWnd;
  folvet::CFolvetView* view = app.GetActiveView();

  // Full sheet: the window is as large as the sheet, so one paint draws all of it.
  const auto& g = view->geometry();
  const int w = static_cast<int>(g.W * view->logicalDpiX() / 254.0) + 60;
  const int h = static_cast<int>(g.H * view->logicalDpiY() / 254.0) + 160;
  frame.resize(w, h);
  qapp.processEvents();
  std::vector<double> full;
  for (int i = 0; i < 50; ++i) {
    QElapsedTimer t;
    t.start();
    view->viewport()->repaint();
    full.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(full.begin(), full.end());
  std::printf("full A4Port sheet paint (%dx%d px at %d dpi): median %.2f ms, best %.2f ms\n",
              view->viewport()->width(), view->viewport()->height(), view->logicalDpiX(),
              full[full.size() / 2], full.front());

  frame.resize(800, 600);
  qapp.processEvents();
  view->viewport()->repaint();
  view->ScrollToPosition({0, 0});
  int steps = 0;
  QElapsedTimer t;
  t.start();
  QScrollBar* v = view->verticalScrollBar();
  while (v->value() < v->maximum()) {
    app.OnCommand(folvet::res::ID_LINE_BELOW);
    view->viewport()->repaint();
    ++steps;
  }
  const double total = t.nsecsElapsed() / 1e6;
  std::printf("scroll top to bottom line by line: %d steps, %.1f ms, %.2f ms a step\n", steps,
              total, steps ? total / steps : 0.0);
  return 0;
}
