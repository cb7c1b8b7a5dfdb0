#include "folvet/ui/folvet_main.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "folvet/app/app_settings.h"
#include "folvet/app/command_line.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/print/builtin_pdf_printer.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/quiet_print.h"
#include "platform/qt/interface_font.h"
#include "platform/qt/qt_translations.h"
#include "platform/registry.h"

namespace folvet {
namespace {

// --list-sets: the stored sets, the one this run would use marked with "*".
int ListOutputSets(const std::string& chosen) {
  BuiltInPdfPrinterSystem no_printers;
  platform::AppProfile profile(platform::ProcessRegistry(), ProfileKeyPath());
  CDeviceSetDlg sets(profile, no_printers);
  // As every start does: the factory sets (and a readable "Default" the first time).
  const bool first_start = !sets.FactorySetsInstalled();
  sets.InstallFactorySets();
  if (first_start) sets.InstallReadableDefault();
  const std::string current = chosen.empty() ? std::string(kDefaultSetName) : chosen;
  for (const std::string& name : sets.ListSets())
    std::printf("%s %s\n", SameSetName(name, current) ? "*" : " ", name.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// A quiet run writes on standard error only what went wrong with its files: Qt's own
// notes (no XDG_RUNTIME_DIR in a cron job, the offscreen platform's limits) are dropped;
// its critical and fatal messages still show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int RunFolvet(int argc, char** argv, const std::function<void(CFolvetApp& app)>& started) {
  std::vector<std::string> args(argv, argv + argc);
  const ProgramOptions options =
      ParseProgramOptions({args.begin() + 1, args.end()}, StandardInputHasText());
  switch (options.action) {
    case ProgramOptions::Action::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case ProgramOptions::Action::kVersion:
      std::printf("%s\n", VersionText().c_str());
      return 0;
    case ProgramOptions::Action::kUsageError:
      std::fprintf(stderr, "%s\n%s\n", options.error.c_str(),
                   res::LoadString(res::IDS_CLI_TRY_HELP).c_str());
      return 2;
    case ProgramOptions::Action::kListSets:
      return ListOutputSets(options.set);
    case ProgramOptions::Action::kRun:
      break;
  }
  if (options.print) {
    qInstallMessageHandler(QuietQtMessages);
    // A quiet print to the built-in printer or a file needs none of the window: it starts
    // in a fraction of the time and reads its files a window of lines at a time.
    if (!started) {
      if (const std::optional<int> status =
              RunQuietPrint(argc, argv, options, platform::ProcessRegistry()))
        return *status;
    }
  }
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
