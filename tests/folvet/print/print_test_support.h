// Shared pieces of the printing tests: one QApplication, an application on an in-memory
// registry with scripted dialogs, PDFs written into a temporary folder, and
// reading PDFs back with poppler's pdftotext / pdfinfo.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "folvet/ui/dialogs/printer_setup.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/print/printing.h"
#include "folvet/ui/tray_icon.h"
#include "folvet_test_app.h"
#include "pdf_words.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

namespace folvet::print_testing {

inline QApplication& App() {
  return test_support::FolvetTestApp();
}

// An application with the printing layer, its PDF printer writing into pdf_dir, HOME in
// a temporary folder and message boxes collected.
struct PrintFixture {
  PrintFixture() {
    App();
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
    setenv(kPdfFolderVariable, pdf_dir.path().toUtf8().constData(), 1);
    registry = platform::NewMemoryRegistry();
    app = std::make_unique<CFolvetApp>(*registry, printers, dialogs);
  }
  ~PrintFixture() {
    app.reset();
    unsetenv(kPdfFolderVariable);
  }
  bool Start(std::vector<std::string> line = {}) {
    line.insert(line.begin(), "folvet");
    return app->InitInstance(line, 1, std::make_unique<test_support::SwitchableTray>(false));
  }
  CFolvetPrinting& printing() { return app->printing(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  CFolvetView* Open(const std::string& path) {
    DocHost* doc = app->OpenDocumentFile(path);
    return doc ? doc->FirstView() : nullptr;
  }
  // Called after every printed sheet of a job (replaces the one given before).
  void OnPage(std::function<void(int printed)> fn) {
    QObject::disconnect(page_connection);
    page_connection =
        QObject::connect(&app->printing(), &CFolvetPrinting::pagePrinted, std::move(fn));
  }
  // Quiet printing, as resident mode and "/Hide /Print" do.
  void PrintQuiet(CFolvetView& view) {
    view.m_bQuiet = true;
    printing().PrintDocument(view);
    view.m_bQuiet = false;
  }
  std::vector<std::string> Pdfs() const {
    std::vector<std::string> out;
    for (const QString& f : QDir(pdf_dir.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name))
      out.push_back(pdf_dir.filePath(f).toStdString());
    return out;
  }

  QTemporaryDir home;
  QTemporaryDir dir;
  QTemporaryDir pdf_dir;
  std::unique_ptr<platform::Registry> registry;
  QtPrinterSystem printers;
  test_support::ScriptedDialogs dialogs;
  std::unique_ptr<CFolvetApp> app;
  std::vector<std::string>& messages = dialogs.messages;  // the message boxes' texts
  QMetaObject::Connection page_connection;
};

// Folvet started on A4 portrait, and the lines one of its sheets holds (read from a view
// of a one-line file); the tests make their files of whole sheets from it.
class A4SheetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"/A4Port"}));
    CFolvetView* probe = f.Open(f.Write("probe.txt", "x\r\n"));
    ASSERT_NE(probe, nullptr);
    lps = probe->geometry().LPS();
  }
  PrintFixture f;
  int lps = 0;
};

// Reading PDFs back with the poppler tools.
using test_support::PdfPages;
using test_support::PdfText;
using test_support::PdfWord;
using test_support::PdfWords;
using test_support::RunTool;

}  // namespace folvet::print_testing
