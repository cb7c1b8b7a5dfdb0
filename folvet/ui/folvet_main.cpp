#include "folvet/ui/folvet_main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <string>
#include <vector>

#include "folvet/app/command_line.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/print/printers.h"
#include "platform/qt/interface_font.h"
#include "platform/registry.h"

namespace folvet {

int RunFolvet(int argc, char** argv, const std::function<void(CFolvetApp& app)>& started) {
  std::vector<std::string> args(argv, argv + argc);
  switch (FindEarlyOption({args.begin() + 1, args.end()})) {
    case EarlyOption::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case EarlyOption::kVersion:
      std::printf("%s\n", VersionText().c_str());
      return 0;
    case EarlyOption::kNone:
      break;
  }
  SelectHeadlessPlatformIfNeeded();
  const int show_command = TakeShowCommandFromEnvironment();

  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Folvet");
  platform::UseInterfaceFont();
  InitFolvetResources();
  // Qt's own dialogs (file dialog, message box buttons) speak Japanese, as the program does.
  QTranslator qt_texts;
  if (qt_texts.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt_texts);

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
