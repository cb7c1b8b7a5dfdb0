// The real folvet program for black-box printing tests: a private HOME, registry, XDG
// folders and temporary folder, no CUPS server (so the built-in PDF printer is the
// default) and the built-in printer's PDFs in a folder of the test's own.
#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <string>

#include "folvet/app/app_settings.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/ui/print/printers.h"
#include "folvet_program.h"
#include "platform/registry.h"

namespace folvet::print_testing {

using test_support::kFolvetProgram;

class FolvetProgram {
 public:
  FolvetProgram() {
    pdfs_ = home_.path() + "/pdf";
    QDir().mkpath(pdfs_);
    QDir().mkpath(home_.path() + "/tmp");
  }
  ~FolvetProgram() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(30000);
    }
  }

  // Installs the factory sets and saves set `name` on the built-in PDF printer after
  // `change` has had its way with it.
  void SaveSet(const std::string& name, const std::function<void(CDeviceSet&)>& change) {
    auto registry = platform::NewFileRegistry(Registry().toStdString());
    platform::AppProfile profile(*registry, ProfileKeyPath());
    QtPrinterSystem printers;
    CDeviceSetDlg sets(profile, printers);
    sets.InstallFactorySets();
    sets.LoadSet(name);
    sets.AcceptPrinter(PdfPrinterIdentity());
    change(sets.Set());
    sets.SaveSet();
  }

  QString Write(const QString& name, const std::string& bytes) const {
    const QString path = home_.path() + "/" + name;
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    return path;
  }

  // An environment variable for the runs started from now on.
  void SetEnv(const QString& name, const QString& value) { extra_env_.insert(name, value); }

  void Start(const QStringList& args) {
    QProcessEnvironment env =
        test_support::PrivateFolvetEnvironment(home_.path(), home_.path() + "/tmp");
    env.insert(extra_env_);
    env.insert("FOLVET_PDF_DIR", pdfs_);
    env.insert("CUPS_SERVER", home_.path() + "/no-cups.sock");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(home_.path());
    process_.start(kFolvetProgram, args);
  }
  // Waits for the program to end; false when it did not within `ms`.
  bool Finish(int ms) { return process_.waitForFinished(ms); }
  int ExitCode() const {
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  std::string Stderr() { return process_.readAllStandardError().toStdString(); }
  QProcess& process() { return process_; }

  // Every entry of the PDF folder, hidden ones included: a half-written file must show.
  QStringList PdfFolder() const {
    return QDir(pdfs_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  QString PdfPath(const QString& name) const { return pdfs_ + "/" + name; }
  QStringList TempFolder() const {
    return QDir(home_.path() + "/tmp").entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

 private:
  QString Registry() const { return test_support::PrivateRegistryFolder(home_.path()); }

  QTemporaryDir home_;
  QProcessEnvironment extra_env_;
  QString pdfs_;
  QProcess process_;
};

}  // namespace folvet::print_testing
