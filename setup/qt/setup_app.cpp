/*
 * Runs setup from the command line to the exit code. Removal and pending moves finish before a
 * QApplication exists; the other modes share the Qt start and the run record, and the reboot mode
 * leaves once the ini is open. Install and uninstall runs may show a painted backdrop, then open
 * the setup dialog from a timer inside the event loop. When the dialog closes the loop ends, and
 * the exit checks turn the flags into the exit code.
 */
#include "setup/qt/setup_app.h"

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/qt/file_dialog_fit.h"
#include "platform/qt/image_loader.h"
#include "platform/qt/interface_font.h"
#include "platform/qt/painter_dc.h"
#include "platform/qt/qt_translations.h"
#include "platform/registry.h"
#include "setup/messages.h"
#include "setup/modes.h"
#include "setup/paint/paint_script.h"
#include "setup/qt/setup_dialog.h"
#include "setup/qt/ui_support.h"
#include "setup/reboot.h"

namespace setup {

namespace {

// The setup dialog comes up this long after the host window, so a backdrop is seen first.
constexpr int kDialogDelayMs = 2000;

// readlink adds no terminating zero, so the string is built from the returned length. A failure
// gives an empty path.
std::string OwnProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n));
}

// "/a/setup" gives "/a", "/setup" gives "/", and a bare "setup" gives ".", so the result is not
// empty for these forms.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

QImage PaintBackdrop(const SetupIni& ini, const SetupRun& run, const QRect& desktop) {
  QImage image(desktop.size(), QImage::Format_RGB32);
  // The script leaves uncovered areas alone, and a new QImage has undefined pixels.
  image.fill(Qt::black);
  QPainter painter(&image);
  platform::PainterDc dc(&painter);
  platform::QtPictureLoader pictures;
  PaintServices services;
  services.pictures = &pictures;
  // The callback holds a reference to this object, so it must live as long as services is in use.
  const PathSources sources{*run.registry, run.folders};
  services.expand_path = [&sources](const std::string& name, const std::string& folder) {
    return ExpandPathPrefix(sources, name, folder, false);
  };
  PaintBackground(dc, platform::Rect{0, 0, desktop.width(), desktop.height()},
                  ToSlashes(ini.GetString("Root", "Named")), ini.path(), services);
  return image;
}

}  // namespace

HostWindow::HostWindow(QImage backdrop) : backdrop_(std::move(backdrop)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void HostWindow::paintEvent(QPaintEvent* event) {
  if (backdrop_.isNull()) return;
  QPainter painter(this);
  // Copies just the exposed part. Source and target rectangles can be the same because the window
  // is given the size of the desktop the image was painted for.
  painter.drawImage(event->rect(), backdrop_, event->rect());
}

int RunSetupProgram(int argc, char** argv, const RunOptions& options) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "--version") {
    const std::string text = first == "--help" ? Text(Msg::kUsage) : VersionText() + "\n";
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  const ProgramMode mode = ModeFromCommandLine(CommandLineText(argc, argv));
  const std::string program =
      options.program_path.empty() ? OwnProgramPath() : options.program_path;
  platform::Env* system = &platform::DefaultEnv();
  // Stands before the test for an empty program path, so removal runs even when the own path could
  // not be read.
  if (mode == ProgramMode::kRemove) return RunRemoveMode(*system, program);
  if (program.empty()) return 1;
  if (mode == ProgramMode::kRebootMoves) {
    RunPendingMoves(PendingMoveFiles::FromEnvironment());
    return 0;
  }
  // The show command is for our first window only; started programs get their own.
  ::unsetenv("WINDOW_SHOW_COMMAND");

  // Must come before QApplication, which chooses its platform plugin while it is constructed.
  SelectHeadlessPlatformIfNeeded();
  QApplication app(argc, argv);
  platform::UseInterfaceFont();
  platform::FitFileDialogColumns();
  platform::InstallQtTranslations(CurrentLanguage() == Language::kJapanese);
  ProgramFlags flags;
  QtMessageBoxes messages;
  // Without its Setup.ini setup has nothing to do; it says so and changes nothing.
  const std::string ini_path = WorkingSetupIniPath(program);
  // The reboot mode is let through without the file.
  if (mode != ProgramMode::kReboot && !platform::FileExists(ini_path)) {
    messages.Show(Text(Msg::kNoSetupIni) + ini_path, "setup", Icon::kWarning);
    return 2;
  }
  SetupRun run;
  run.ini_path = ini_path;
  run.program_path = program;
  run.package_folder = FolderOf(program);
  run.registry = &platform::ProcessRegistry();
  run.folders = SystemFolders::FromEnvironment();
  // The run record points to locals of this function, which outlive the dialog because they are
  // destroyed when the function returns.
  run.flags = &flags;
  run.messages = &messages;
  run.system = system;
  // Done before the backdrop and the dialog: without a stored ProgramFilesDir, "%programs%" at the
  // start of a path would mean the Windows folder.
  SeedFolderValues(*run.registry, run.folders);
  const SetupIni ini(run.ini_path);

  if (mode == ProgramMode::kReboot) return RunRebootMode(messages, *system, ini);
  flags.uninstall_mode = mode == ProgramMode::kUninstall;

  QRect desktop(0, 0, 1024, 768);
  if (QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->geometry();
  QImage backdrop;
  if (ini.GetInt("Back", "Do", 0) != 0) backdrop = PaintBackdrop(ini, run, desktop);

  UiHooks hooks = UiHooks::Desktop();
  // The caller may change the hooks here, before the dialog receives them.
  if (options.customize) options.customize(app, hooks);

  // Without a backdrop the host is not shown, but it still serves as the dialog's parent and the
  // timer's context.
  HostWindow host(backdrop);
  if (!backdrop.isNull()) {
    host.setGeometry(desktop);
    host.show();
  }
  // Capturing locals by reference works because app.exec() below keeps this function running until
  // the dialog is done. The delay also applies without a backdrop.
  QTimer::singleShot(kDialogDelayMs, &host, [&] {
    // repaint draws at once instead of queueing, so the backdrop is complete before the dialog
    // covers it.
    host.repaint();
    {
      // The inner block destroys the dialog before the loop is told to quit, and so before the
      // exit checks receive the flags.
      SetupDialog dialog(run, hooks, &host);
      hooks.run_modal(&dialog);
    }
    // A visible host window would keep the event loop running after the dialog closes, so the loop
    // is ended explicitly.
    app.quit();
  });
  app.exec();
  return RunExitChecks(flags, ini, program, messages, *system);
}

}  // namespace setup
