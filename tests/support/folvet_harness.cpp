// folvet_harness: the Folvet program for tests and screenshots. It starts exactly as
// folvet does and adds two switches, read from the environment:
//   FOLVET_TEST_REPORT=<file>   writes caption, tray tip, current set, whether the main
//                               window was shown, its normal rectangle, the menu and the
//                               open documents after start-up and, after a line "[end]",
//                               again when the program ends.
//   FOLVET_SCREENSHOT=<png>     grabs the screen under the main window after start-up
//                               and ends; FOLVET_SCREENSHOT_SHOW=menu:<n> opens that
//                               popup first, =about, layout, printer or progress opens
//                               that dialog (modeless) and grabs it with its frame.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "folvet/print/print_job.h"
#include "folvet/ui/dialogs/about_dialog.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/dialogs/printer_setup.h"
#include "folvet/ui/dialogs/printer_setup_dialog.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_main.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/print/printing.h"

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

// The dialog FOLVET_SCREENSHOT_SHOW names, made modeless so that its picture can be
// taken while it is up; nullptr for a name that is not a dialog.
QDialog* OpenDialog(folvet::CFolvetApp& app, const std::string& name) {
  folvet::CMainFrame* frame = app.m_pMainWnd;
  QDialog* dlg = nullptr;
  if (name == "about") {
    dlg = new folvet::CAboutDlg(frame);
  } else if (name == "layout") {
    dlg = new folvet::CLayoutDialog(app.m_dlgDeviceSet, app.profile(), app.dialogs(), frame);
  } else if (name == "printer") {
    static folvet::QtPrinterSystem printers;
    dlg = new folvet::CPrinterSetupDlg(folvet::PreparePrintDialog(app.m_dlgDeviceSet.Set()),
                                       printers, frame);
  } else if (name == "progress") {
    static bool abort = false;
    auto* progress = new folvet::CPrintProgressDlg(frame, abort);
    progress->m_strDocument = folvet::ProgressDocumentLine("README.txt");
    progress->m_strPrinter = folvet::ProgressPrinterLine("Folvet PDF");
    progress->UpdateData();
    progress->m_progress->setRange(0, 4);
    progress->m_progress->setValue(1);
    dlg = progress;
  }
  if (dlg) {
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
  }
  return dlg;
}

void ScheduleScreenshot(folvet::CFolvetApp& app, const std::string& file) {
  const char* show_env = std::getenv("FOLVET_SCREENSHOT_SHOW");
  const std::string show = show_env ? show_env : "";
  auto shown = std::make_shared<QPointer<QDialog>>();
  QTimer::singleShot(800, [&app, show, shown] {
    if (show.rfind("menu:", 0) == 0) {
      if (QMenu* menu = app.m_pMainWnd->MenuPopup(std::atoi(show.c_str() + 5))) {
        app.m_pMainWnd->menuBar()->setActiveAction(menu->menuAction());
      }
    } else if (!show.empty()) {
      *shown = OpenDialog(app, show);
    }
  });
  QTimer::singleShot(1600, [&app, file, show, shown] {
    QWidget* w = *shown ? static_cast<QWidget*>(*shown) : app.m_pMainWnd;
    QScreen* screen = w->screen();
    // An open menu may reach past the window's edges.
    const bool menu = show.rfind("menu:", 0) == 0;
    const QRect area = menu ? w->frameGeometry().adjusted(0, 0, 40, 40) : w->frameGeometry();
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
