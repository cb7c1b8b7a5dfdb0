// How fast resident mode empties a watched folder: starts the real folvet program
// minimised with resident mode on and "A4Port2" watching a private folder on the built-in
// PDF printer (offscreen, a private HOME and registry), drops a burst of --files small
// text files into the folder at once (written under another name and renamed in, as a
// spooler would), and times until every file has left the folder and its PDF exists.
// Beside it, the printer's own pace: the same files printed by one quiet command-line run
// each ("folvet /Hide file /Print /Quit"), which includes a program start per file and so
// is slower than the printer itself. Goals: 50 files in at most 30 s, 500 in at most 5 min.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "folvet/app/app_settings.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/ui/print/printers.h"
#include "folvet_program.h"
#include "platform/registry.h"

namespace {

std::string SmallText(int i) {
  std::string text;
  for (int line = 1; line <= 40; ++line)
    text += "file " + std::to_string(i) + " line " + std::to_string(line) + " 日本語の行\r\n";
  return text;
}

int CountFiles(const QString& folder, const QStringList& filters) {
  return QDir(folder).entryList(filters, QDir::Files).size();
}

}  // namespace

int main(int argc, char** argv) {
  int files = 50;
  bool peer = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc) files = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--no-peer")) peer = false;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);

  QTemporaryDir home;
  const QString spool = home.path() + "/spool";
  const QString pdfs = home.path() + "/pdf";
  const QString staging = home.path() + "/staging";
  for (const QString& d : {spool, pdfs, staging}) QDir().mkpath(d);
  {
    auto registry =
        platform::NewFileRegistry(test_support::PrivateRegistryFolder(home.path()).toStdString());
    platform::AppProfile profile(*registry, folvet::ProfileKeyPath());
    folvet::QtPrinterSystem printers;
    folvet::CDeviceSetDlg sets(profile, printers);
    sets.InstallFactorySets();
    sets.LoadSet("A4Port2");
    sets.AcceptPrinter(folvet::PdfPrinterIdentity());
    sets.Set().Folder = spool.toStdString() + "/*.*";
    sets.Set().Check = true;
    if (!sets.SaveSet() || !folvet::SaveResidentFlag(profile, true)) {
      std::fprintf(stderr, "cannot write the settings\n");
      return 1;
    }
  }
  QProcessEnvironment env = test_support::PrivateFolvetEnvironment(home.path(), home.path());
  env.insert("FOLVET_PDF_DIR", pdfs);
  env.insert("QT_QPA_PLATFORM", "offscreen");

  for (int i = 0; i < files; ++i) {
    std::ofstream(QString(staging + "/f%1.txt").arg(i).toStdString(), std::ios::binary)
        << SmallText(i);
  }

  // The printer's pace: one quiet command-line print per file.
  double peer_s = 0;
  if (peer) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < files; ++i) {
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(test_support::kFolvetProgram,
              {"/A4Port2", "/Hide", staging + QString("/f%1.txt").arg(i), "/Print", "/Quit"});
      p.waitForFinished(120000);
    }
    peer_s = clock.elapsed() / 1000.0;
    if (CountFiles(pdfs, {"*.pdf"}) != files) {
      std::fprintf(stderr, "the command-line prints gave %d PDFs of %d\n",
                   CountFiles(pdfs, {"*.pdf"}), files);
      return 1;
    }
    for (const QString& pdf : QDir(pdfs).entryList({"*.pdf"}, QDir::Files))
      QFile::remove(pdfs + "/" + pdf);
  }

  env.insert("WINDOW_SHOW_COMMAND", "7");
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(test_support::kFolvetProgram, {"/A4Port2"});
  if (!program.waitForStarted(10000)) return 1;
  QThread::msleep(3000);  // up and ticking

  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < files; ++i) {
    const QString name = QString("/f%1.txt").arg(i);
    QFile::rename(staging + name, spool + name);
  }
  const qint64 limit_ms = 20LL * 60 * 1000;
  while (clock.elapsed() < limit_ms &&
         (CountFiles(spool, {"*"}) != 0 || CountFiles(pdfs, {"*.pdf"}) < files)) {
    QThread::msleep(50);
  }
  const double resident_s = clock.elapsed() / 1000.0;
  const int printed = CountFiles(pdfs, {"*.pdf"});
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();

  std::printf("files %d: resident mode %.1f s (%d PDFs, %.1f files a minute)", files, resident_s,
              printed, printed * 60.0 / resident_s);
  if (peer) std::printf("; one command-line print per file %.1f s", peer_s);
  std::printf("\n");
  return printed == files ? 0 : 1;
}
