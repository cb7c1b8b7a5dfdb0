#include <QGuiApplication>
#include <cstdlib>

#include "folvet/print/print_fonts.h"

namespace folvet {
namespace {

PrintFontSession::Note g_note = nullptr;

void ForwardQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (g_note) g_note(type == QtCriticalMsg || type == QtFatalMsg, text.toLocal8Bit().toStdString());
}

}  // namespace

// The device context measures and embeds QtGui's fonts, which need a QGuiApplication; on
// the offscreen platform it needs no display.
struct PrintFontSession::State {
  State(int& argc, char** argv) : app(argc, argv) {}
  QGuiApplication app;
};

PrintFontSession::PrintFontSession(int& argc, char** argv, Note note,
                                   const std::string& runtime_folder) {
  g_note = note;
  qInstallMessageHandler(ForwardQtMessage);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime_folder.empty() && (!runtime || !*runtime))
    setenv("XDG_RUNTIME_DIR", runtime_folder.c_str(), 1);
  state_ = std::make_unique<State>(argc, argv);
  QGuiApplication::setApplicationName("Folvet");
}

PrintFontSession::~PrintFontSession() {
  state_.reset();
  qInstallMessageHandler(nullptr);
  g_note = nullptr;
}

}  // namespace folvet
