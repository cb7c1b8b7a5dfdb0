// Folvet's entry point: picks the offscreen platform when there is no display, takes the
// show command from the environment, loads Qt's Japanese texts and runs the start-up
// sequence.
//
// Two switches for tests and documentation, read from the environment:
//   FOLVET_TEST_REPORT=<file>   writes caption, tray tip, current set, whether the main
//                               window was shown, its normal rectangle and the open
//                               documents after start-up
//                               and, after a line "[end]", again when the program ends.
//   FOLVET_SCREENSHOT=<png>     grabs the screen around the main window after start-up
//                               and ends; FOLVET_SCREENSHOT_SHOW=menu:<n> or about opens
//                               that popup first.
#include <QApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "folvet/app/command_line.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/resident_mode.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/print/printing_layer.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/message_box.h"
#include "platform/registry.h"

namespace {

void WriteReport(folvet::CFolvetApp& app, bool at_end) {
  const char* path = std::getenv("FOLVET_TEST_REPORT");
  if (!path || !*path || !app.m_pMainWnd) return;
  std::ofstream out(path, at_end ? std::ios::app : std::ios::trunc);
  if (at_end) out << "[end]\n";
  folvet::CMainFrame& frame = *app.m_pMainWnd;
  out << "caption=" << frame.WindowText() << "\n";
  out << "tip=" << frame.tray_icon().data().szTip << "\n";
  out << "set=" << app.m_dlgDeviceSet.Set().Name << "\n";
  out << "shown=" << (frame.ever_shown() ? 1 : 0) << "\n";
  const QRect normal = frame.normalGeometry().isValid() ? frame.normalGeometry() : frame.geometry();
  out << "geometry=" << normal.x() << "," << normal.y() << "," << normal.width() << ","
      << normal.height() << "\n";
  out << "menu=" << frame.menu_resource() << "\n";
  out << "documents=" << app.documents().size() << "\n";
  for (const auto& doc : app.documents()) out << "document=" << doc->GetTitle() << "\n";
}

void ScheduleScreenshot(folvet::CFolvetApp& app, const std::string& file) {
  const char* show_env = std::getenv("FOLVET_SCREENSHOT_SHOW");
  const std::string show = show_env ? show_env : "";
  QTimer::singleShot(800, [&app, show] {
    if (show.rfind("menu:", 0) == 0) {
      if (QMenu* menu = app.m_pMainWnd->MenuPopup(std::atoi(show.c_str() + 5))) {
        app.m_pMainWnd->menuBar()->setActiveAction(menu->menuAction());
      }
    } else if (show == "about") {
      app.ShowAboutModeless();
    }
  });
  QTimer::singleShot(1600, [&app, file] {
    QWidget* w = app.m_pMainWnd;
    QScreen* screen = w->screen();
    const QRect area = w->frameGeometry().adjusted(0, 0, 40, 40);
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QString::fromStdString(file));
    QCoreApplication::quit();
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  switch (folvet::FindEarlyOption({args.begin() + 1, args.end()})) {
    case folvet::EarlyOption::kHelp:
      std::fputs(folvet::UsageText().c_str(), stdout);
      return 0;
    case folvet::EarlyOption::kVersion:
      std::printf("%s\n", folvet::VersionText().c_str());
      return 0;
    case folvet::EarlyOption::kNone:
      break;
  }
  folvet::SelectHeadlessPlatformIfNeeded();
  const int show_command = folvet::TakeShowCommandFromEnvironment();

  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Folvet");
  folvet::InitFolvetResources();
  // Qt's own dialogs (file dialog, message box buttons) speak Japanese, as the program does.
  QTranslator qt_texts;
  if (qt_texts.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt_texts);

  folvet::QtPrinterSystem printers;
  folvet::CFolvetApp app(platform::ProcessRegistry(), printers);
  // The layout, font and printer dialogs and printing itself.
  folvet::FolvetPrintingLayer printing(app, printers);
  // Resident folder printing; it must see the window's first state change.
  folvet::ResidentMode resident(app);
  resident.UsePrintingLayer(printing);
  if (!app.InitInstance(args, show_command)) return 1;
  WriteReport(app, false);
  QObject::connect(&qapp, &QCoreApplication::aboutToQuit, [&app] { WriteReport(app, true); });
  if (const char* shot = std::getenv("FOLVET_SCREENSHOT"); shot && *shot)
    ScheduleScreenshot(app, shot);
  const int status = qapp.exec();
  // A script learns from the exit status that a file of its command line did not open
  // or did not print.
  return status != 0 ? status : app.command_line_failed() ? 1 : 0;
}
