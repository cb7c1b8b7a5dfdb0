// The program itself, started minimised with resident mode on and "A4Port2" watching a
// folder: files written there come out of the built-in PDF printer with that set's
// layout and leave the folder. Offscreen there is no notification area, so the window
// stays minimised and the timer runs all the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "folvet/app/app_settings.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/ui/print/printers.h"
#include "folvet_program.h"
#include "pdf_words.h"
#include "platform/registry.h"
#include "resident_fixture.h"

namespace folvet {
namespace {

using test_support::kFolvetProgram;

using test_support::PdfWord;
using test_support::PdfWords;

const PdfWord* Find(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// Numbered lines "L001".. so a PDF shows where each line went.
std::string NumberedLines(int from, int to) {
  std::string text;
  char buf[16];
  for (int i = from; i <= to; ++i) {
    std::snprintf(buf, sizeof buf, "L%03d\r\n", i);
    text += buf;
  }
  return text;
}

class ResidentProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    residenttest::App();
    spool_ = home_.path() + "/spool 日本";
    pdfs_ = home_.path() + "/pdf";
    QDir().mkpath(spool_);
    QDir().mkpath(pdfs_);
    // The user's settings as the layout dialog would leave them: A4Port2 on the built-in
    // PDF printer, watching the folder, resident mode on.
    auto registry = platform::NewFileRegistry((home_.path() + "/registry").toStdString());
    platform::AppProfile profile(*registry, ProfileKeyPath());
    QtPrinterSystem printers;
    CDeviceSetDlg sets(profile, printers);
    sets.InstallFactorySets();
    sets.LoadSet("A4Port2");
    sets.AcceptPrinter(PdfPrinterIdentity());
    sets.Set().Folder = spool_.toStdString() + "/*.*";
    sets.Set().Check = true;
    ASSERT_TRUE(sets.SaveSet());
    ASSERT_TRUE(SaveResidentFlag(profile, true));
    Prepare(sets);

    QProcessEnvironment env = test_support::PrivateFolvetEnvironment(home_.path(), home_.path());
    env.insert("FOLVET_PDF_DIR", pdfs_);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("WINDOW_SHOW_COMMAND", "7");
    program_.setProcessEnvironment(env);
    program_.setWorkingDirectory(home_.path());
    program_.start(kFolvetProgram, {"/A4Port2"});
    ASSERT_TRUE(program_.waitForStarted(10000));
  }
  // Runs before the program starts: more sets, files already in the folders.
  virtual void Prepare(CDeviceSetDlg& sets) { (void)sets; }
  void TearDown() override {
    program_.terminate();
    if (!program_.waitForFinished(5000)) program_.kill();
    program_.waitForFinished(5000);
  }

  QStringList Pdfs() const { return QDir(pdfs_).entryList({"*.pdf"}, QDir::Files, QDir::Name); }
  QStringList Spool() const { return QDir(spool_).entryList(QDir::Files, QDir::Name); }
  // Waits until `done` holds. The limit is generous: a loaded machine may take many
  // times the two seconds of a tick, and a test that passes returns as soon as it holds.
  static bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kPatienceMs) {
      if (done()) return true;
      QThread::msleep(100);
    }
    return done();
  }
  // Waits until `pdfs` PDFs exist and the folder is empty.
  bool WaitFor(int pdfs) {
    return WaitUntil([&] { return Pdfs().size() >= pdfs && Spool().isEmpty(); });
  }
  static constexpr int kPatienceMs = 120000;
  void Write(const QString& name, const std::string& text) {
    std::ofstream(QString(spool_ + "/" + name).toStdString(), std::ios::binary) << text;
  }

  QTemporaryDir home_;
  QString spool_;
  QString pdfs_;
  QProcess program_;
};

TEST_F(ResidentProgramTest, ThreeFilesArePrintedInTwoColumnsAndLeaveTheFolder) {
  // 100 lines: A4Port2's column holds 64, so the rest goes into the second column.
  Write("first.txt", NumberedLines(1, 100));
  Write("second doc.txt", NumberedLines(1, 100));
  Write("三番目.txt", NumberedLines(1, 100));
  // The files are found at one tick and printed at the next, one after another.
  ASSERT_TRUE(WaitFor(3)) << Pdfs().join(",").toStdString()
                          << program_.readAllStandardError().toStdString();
  EXPECT_EQ(Pdfs(), (QStringList{"first.txt.pdf", "second doc.txt.pdf", "三番目.txt.pdf"}));
  for (const QString& pdf : Pdfs()) {
    const std::vector<PdfWord> words = PdfWords((pdfs_ + "/" + pdf).toStdString());
    const PdfWord* top_left = Find(words, "L001");
    const PdfWord* last_left = Find(words, "L064");
    const PdfWord* top_right = Find(words, "L065");
    const PdfWord* last = Find(words, "L100");
    ASSERT_TRUE(top_left && last_left && top_right && last) << pdf.toStdString();
    EXPECT_EQ(top_right->page, 0);  // the first page
    EXPECT_NEAR(top_right->y_min, top_left->y_min, 1.0);
    EXPECT_GT(top_right->x_min, top_left->x_min + 100);
    EXPECT_GT(last_left->y_min, top_left->y_min);
    EXPECT_NEAR(last->x_min, top_right->x_min, 1.0);
  }
}

TEST_F(ResidentProgramTest, FileWrittenSlowlyIsPrintedOnceAndComplete) {
  {
    std::ofstream out(QString(spool_ + "/slow.txt").toStdString(), std::ios::binary);
    for (int part = 0; part < 12; ++part) {
      out << NumberedLines(part * 5 + 1, part * 5 + 5) << std::flush;
      QThread::msleep(500);
    }
  }
  ASSERT_TRUE(WaitFor(1)) << program_.readAllStandardError().toStdString();
  // A file written afterwards comes out after at least two more ticks; by then a second
  // print of the slow file would have come out too.
  Write("after.txt", "after");
  ASSERT_TRUE(WaitFor(2)) << program_.readAllStandardError().toStdString();
  EXPECT_EQ(Pdfs(), (QStringList{"after.txt.pdf", "slow.txt.pdf"}));
  const std::vector<PdfWord> words = PdfWords((pdfs_ + "/slow.txt.pdf").toStdString());
  EXPECT_TRUE(Find(words, "L001"));
  EXPECT_TRUE(Find(words, "L060"));
}

// A4Port2 watches a folder holding only a link to a file outside it, A4Port (the set
// before it) a second folder with one file. The first tick looks at the link's folder,
// so when the second folder's file has come out, the link has had its turn.
class ResidentLinkTest : public ResidentProgramTest {
 protected:
  void Prepare(CDeviceSetDlg& sets) override {
    outside_ = home_.path() + "/outside secret.txt";
    std::ofstream(outside_.toStdString()) << NumberedLines(1, 3);
    ASSERT_EQ(::symlink(outside_.toUtf8().constData(), (spool_ + "/link.txt").toUtf8().constData()),
              0);
    other_ = home_.path() + "/other";
    QDir().mkpath(other_);
    std::ofstream((other_ + "/marker.txt").toStdString()) << "marker";
    sets.LoadSet("A4Port");
    sets.AcceptPrinter(PdfPrinterIdentity());
    sets.Set().Folder = other_.toStdString() + "/*.*";
    sets.Set().Check = true;
    ASSERT_TRUE(sets.SaveSet());
  }
  QString outside_;
  QString other_;
};

TEST_F(ResidentLinkTest, LinkIsNeitherFollowedNorRemoved) {
  ASSERT_TRUE(WaitUntil([&] { return QDir(other_).isEmpty(); }))
      << program_.readAllStandardError().toStdString();
  EXPECT_EQ(Pdfs(), QStringList{"marker.txt.pdf"});
  EXPECT_EQ(Spool(), QStringList{"link.txt"});
  EXPECT_TRUE(QFileInfo(outside_).exists());
}

TEST_F(ResidentProgramTest, EmptyFilesHoldNoOtherFileBack) {
  // Empty files on both sides of the full one, whatever order the folder lists them in.
  for (int i = 0; i < 5; ++i) Write(QString("empty a%1.txt").arg(i), "");
  Write("full.txt", NumberedLines(1, 3));
  for (int i = 0; i < 5; ++i) Write(QString("empty z%1.txt").arg(i), "");
  ASSERT_TRUE(WaitUntil([&] { return !Spool().contains("full.txt"); }))
      << program_.readAllStandardError().toStdString();
  EXPECT_EQ(Pdfs(), QStringList{"full.txt.pdf"});
  EXPECT_EQ(Spool().size(), 10);  // the empty files stay where they are
}

}  // namespace
}  // namespace folvet
