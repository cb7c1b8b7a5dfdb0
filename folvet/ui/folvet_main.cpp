#include "folvet/ui/folvet_main.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "folvet/app/command_line.h"
#include "folvet/quiet/program_front.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/print/printers.h"
#include "platform/qt/interface_font.h"
#include "platform/qt/qt_translations.h"
#include "platform/registry.h"

namespace folvet {
namespace {

// A quiet run writes on standard error only what went wrong with its files: Qt's own
// notes (no XDG_RUNTIME_DIR in a cron job, the offscreen platform's limits) are dropped;
// its critical and fatal messages still show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int RunFolvet(int argc, char** argv, const std::function<void(CFolvetApp& app)>& started) {
  if (const std::optional<int> status = RunWithoutWindow(argc, argv, !started)) return *status;
  return RunFolvetWindow(argc, argv, started);
}

int RunFolvetWindow(int argc, char** argv, const std::function<void(CFolvetApp& app)>& started) {
  std::vector<std::string> args(argv, argv + argc);
  const ProgramOptions options =
      ParseProgramOptions({args.begin() + 1, args.end()}, StandardInputHasText());
  if (options.print) qInstallMessageHandler(QuietQtMessages);
  SelectHeadlessPlatformIfNeeded();
  const int show_command = TakeShowCommandFromEnvironment();

  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Folvet");
  platform::UseInterfaceFont();
  InitFolvetResources();
  platform::InstallQtTranslations(true);

  QtPrinterSystem printers;
  QtDialogs dialogs(printers);
  // Printing, the settings dialogs and resident folder printing come with the
  // application.
  CFolvetApp app(platform::ProcessRegistry(), printers, dialogs);
  if (!app.InitInstance(args, show_command)) return 1;
  if (started) started(app);
  const int status = qapp.exec();
  // A script learns from the exit status that a file of its command line did not open
  // or did not print.
  return status != 0 ? status : app.command_line_failed() ? 1 : 0;
}

}  // namespace folvet
