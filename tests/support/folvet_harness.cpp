// folvet_harness: the Folvet program for tests and screenshots. It starts exactly as
// folvet does and adds two switches, read from the environment:
//   FOLVET_TEST_REPORT=<file>   writes caption, tray tip, current set, whether the main
//                               window was shown, its normal rectangle, the menu and the
//                               open documents after start-up and, after a line "[end]",
//                               again when the program ends.
//   FOLVET_SCREENSHOT=<png>     grabs the screen around the main window after start-up
//                               and ends; FOLVET_SCREENSHOT_SHOW=menu:<n> or about opens
//                               that popup first.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <string>

#include "folvet/ui/dialogs/about_dialog.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_main.h"
#include "folvet/ui/main_frame.h"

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
      // Modeless, so the picture can be taken while it is up.
      auto* dlg = new folvet::CAboutDlg(app.m_pMainWnd);
      dlg->setAttribute(Qt::WA_DeleteOnClose);
      dlg->show();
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
  return folvet::RunFolvet(argc, argv, [](folvet::CFolvetApp& app) {
    WriteReport(app, false);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&app] { WriteReport(app, true); });
    if (const char* shot = std::getenv("FOLVET_SCREENSHOT"); shot && *shot)
      ScheduleScreenshot(app, shot);
  });
}
