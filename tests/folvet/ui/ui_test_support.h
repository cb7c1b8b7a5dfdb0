// Shared pieces of the window tests: one QApplication for the process, a notification
// area that records what it is asked, an application on an in-memory registry, and
// temporary files.
#pragma once

#include <functional>

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "folvet/print/builtin_pdf_printer.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/tray_icon.h"
#include "folvet_test_app.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

namespace folvet::testing {

inline QApplication& App() {
  return test_support::FolvetTestApp();
}

class FakeTrayShell : public TrayShell {
 public:
  struct Call {
    NotifyOp op;
    NotifyIconData data;
  };
  bool Notify(NotifyOp op, const NotifyIconData& data) override {
    calls.push_back({op, data});
    return !fail;
  }
  bool Available() const override { return available; }
  void OnBecameAvailable(std::function<void()> fn) override { became_available = std::move(fn); }
  void OnActivated(std::function<void(QSystemTrayIcon::ActivationReason)> fn) override {
    activated = std::move(fn);
  }
  // The user clicks the icon as Qt reports it.
  void Click(QSystemTrayIcon::ActivationReason reason) {
    if (activated) activated(reason);
  }
  // The desktop's notification area starts: the shell accepts icons from now on.
  void Appear() {
    available = true;
    fail = false;
    if (became_available) became_available();
  }
  std::vector<Call> calls;
  bool fail = false;
  bool available = true;
  std::function<void()> became_available;
  std::function<void(QSystemTrayIcon::ActivationReason)> activated;
};

// An application on an in-memory registry with a recording tray; message boxes are
// collected instead of shown.
struct AppFixture {
  AppFixture() {
    App();
    registry = platform::NewMemoryRegistry();
    app = std::make_unique<CFolvetApp>(*registry, printers, dialogs);
  }
  ~AppFixture() { app.reset(); }
  bool Start(std::vector<std::string> line = {}) {
    line.insert(line.begin(), "folvet");
    auto shell = std::make_unique<FakeTrayShell>();
    tray = shell.get();
    return app->InitInstance(line, kSwNormal, std::move(shell));
  }
  // A file of `lines` short lines in the temporary folder.
  std::string WriteLines(const std::string& name, int lines) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i) out << "line " << i << "\r\n";
    return path;
  }

  QTemporaryDir dir;
  std::unique_ptr<platform::Registry> registry;
  BuiltInPdfPrinterSystem printers;
  test_support::ScriptedDialogs dialogs;
  std::unique_ptr<CFolvetApp> app;
  FakeTrayShell* tray = nullptr;
  std::vector<std::string>& messages = dialogs.messages;  // the message boxes' texts
};

}  // namespace folvet::testing
