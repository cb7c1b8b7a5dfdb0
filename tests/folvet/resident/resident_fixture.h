// Shared pieces of the resident-printing tests: one QApplication, a notification area
// that can be present or absent, an application on an in-memory registry with resident
// mode installed, a quiet printer that records what it is given, and a watched folder.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "folvet/print/builtin_pdf_printer.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/resident_mode.h"
#include "folvet/ui/tray_icon.h"
#include "folvet_test_app.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

namespace folvet::residenttest {

inline QApplication& App() {
  return test_support::FolvetTestApp();
}

using FakeTray = test_support::SwitchableTray;

// One print handed to the quiet printer.
struct PrintRecord {
  std::string title;
  std::string set_name;
  std::size_t lines = 0;
};

struct ResidentFixture {
  explicit ResidentFixture(bool with_tray = true) {
    App();
    registry = platform::NewMemoryRegistry();
    app = std::make_unique<CFolvetApp>(*registry, printers, dialogs);
    resident = &app->resident();
    resident->SetQuietPrinter([this](CFolvetView& view) {
      DocHost* doc = view.GetDocument();
      prints.push_back(
          {doc->GetTitle(), app->m_dlgDeviceSet.Set().Name, doc->doc().m_lines.size()});
      return print_succeeds;
    });
    tray_available = with_tray;
  }
  ~ResidentFixture() { app.reset(); }

  bool Start(int show_command = kSwNormal) {
    auto shell = std::make_unique<FakeTray>();
    shell->available = tray_available;
    tray = shell.get();
    return app->InitInstance({"folvet"}, show_command, std::move(shell));
  }
  CMainFrame& frame() { return *app->m_pMainWnd; }
  // Stores a set that watches `pattern` and makes it current.
  void WatchWith(const std::string& set, const std::string& pattern, bool check = true) {
    app->m_dlgDeviceSet.LoadSet(set);
    app->m_dlgDeviceSet.Set().Folder = pattern;
    app->m_dlgDeviceSet.Set().Check = check;
    app->m_dlgDeviceSet.SaveSet();
  }
  std::string Folder(const std::string& sub = "spool") {
    const std::string path = dir.filePath(QString::fromStdString(sub)).toStdString();
    QDir().mkpath(QString::fromStdString(path));
    return path;
  }
  static void Write(const std::string& path, const std::string& bytes,
                    std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | mode);
    out << bytes;
  }
  // Minimises the main window and lets the window settle (hiding waits for that).
  void Minimise() {
    frame().showMinimized();
    QCoreApplication::processEvents();
  }
  // Called inside every tick while it runs (replaces the one given before; nullptr: none).
  void InsideTick(std::function<void()> fn) {
    QObject::disconnect(tick_connection);
    if (fn) tick_connection = QObject::connect(resident, &ResidentMode::tickStarted, std::move(fn));
  }
  void Tick() {
    resident->OnTimer(kResidentTimerId);
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  std::unique_ptr<platform::Registry> registry;
  BuiltInPdfPrinterSystem printers;
  test_support::ScriptedDialogs dialogs;
  std::unique_ptr<CFolvetApp> app;
  ResidentMode* resident = nullptr;
  FakeTray* tray = nullptr;
  bool tray_available = true;
  bool print_succeeds = true;
  std::vector<PrintRecord> prints;
  std::vector<std::string>& messages = dialogs.messages;  // the message boxes' texts
  QMetaObject::Connection tick_connection;
};

}  // namespace folvet::residenttest
