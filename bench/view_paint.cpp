// How long the sheet view takes to paint: one full A4Port sheet (64 lines of 80 cells,
// Japanese and ASCII mixed) in a window as large as the sheet, and scrolling a window of
// 800 x 600 over the sheet from top to bottom one line at a time (each step repaints), then
// a window of 1600 x 1200 painted whole at each zoom step (half, real and double size, fit
// width, fit sheet). Runs offscreen; prints milliseconds. Goal: a full paint below 16 ms,
// at every zoom.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "folvet/print/builtin_pdf_printer.h"
#include "folvet/res/resource.h"
#include "folvet/sheet/sheet_zoom.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/message_box.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

namespace {

// Paints the whole viewport `runs` times; the times in milliseconds, sorted.
std::vector<double> PaintTimes(folvet::CFolvetView& view, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    view.viewport()->repaint();
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace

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
  const std::vector<double> full = PaintTimes(*view, 50);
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

  // Each zoom step in a large window: the whole viewport repainted, desk and sheet.
  frame.resize(1600, 1200);
  qapp.processEvents();
  struct Step {
    const char* name;
    folvet::SheetZoom zoom;
  };
  const Step steps_of_zoom[] = {
      {"0.5", folvet::SheetZoom::Factor(0.5)},
      {"1 (real size)", folvet::SheetZoom::RealSize()},
      {"2", folvet::SheetZoom::Factor(2)},
      {"fit width", {folvet::ZoomMode::kFitWidth, 1.0}},
      {"fit sheet", {folvet::ZoomMode::kFitSheet, 1.0}},
  };
  for (const Step& step : steps_of_zoom) {
    view->SetZoom(step.zoom);
    view->ScrollToPosition({0, 0});
    qapp.processEvents();
    const std::vector<double> times = PaintTimes(*view, 50);
    const folvet::DeskLayout& desk = view->desk();
    std::printf("zoom %-13s sheet %4dx%-4d px in %dx%d: median %.2f ms, worst %.2f ms\n", step.name,
                desk.paper_w, desk.paper_h, view->viewport()->width(), view->viewport()->height(),
                times[times.size() / 2], times.back());
  }
  return 0;
}
