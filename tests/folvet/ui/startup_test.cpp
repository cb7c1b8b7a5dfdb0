// Start-up through the real program (offscreen, its own HOME and registry): the caption
// and tip it reports, "/Quit" without a window, a missing file on the line, and the
// window placement kept across runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "folvet_program.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace {

// The program with its state report (FOLVET_TEST_REPORT).
const char kProgram[] = FOLVET_BINARY_DIR "/tests/folvet_harness";

struct ProgramRun {
  int exit_code = -1;
  bool finished = false;
  std::string err;
  std::map<std::string, std::string> report;  // the state after start-up
  std::map<std::string, std::string> at_end;  // the state when the program ended
};

class StartupTest : public ::testing::Test {
 protected:
  ProgramRun Start(const QStringList& args, const QString& show_command = QString(),
                   int wait_ms = 20000) {
    QProcess p;
    QProcessEnvironment env = test_support::PrivateFolvetEnvironment(home_.path(), home_.path());
    env.insert("FOLVET_TEST_REPORT", home_.path() + "/report");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("FOLVET_PDF_DIR", home_.path() + "/pdf");
    if (!show_command.isEmpty()) env.insert("WINDOW_SHOW_COMMAND", show_command);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home_.path());
    QFile::remove(home_.path() + "/report");
    p.start(kProgram, args);
    ProgramRun run;
    run.finished = p.waitForFinished(wait_ms);
    if (!run.finished) {
      p.terminate();
      p.waitForFinished(5000);
    }
    run.exit_code = p.exitCode();
    run.err = p.readAllStandardError().toStdString();
    QFile f(home_.path() + "/report");
    if (f.open(QIODevice::ReadOnly)) {
      bool end = false;
      for (const QByteArray& line : f.readAll().split('\n')) {
        if (line == "[end]") end = true;
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        auto& target = end ? run.at_end : run.report;
        target.emplace(line.left(eq).toStdString(), line.mid(eq + 1).toStdString());
      }
    }
    return run;
  }
  QString RegistryFolder() const { return test_support::PrivateRegistryFolder(home_.path()); }
  std::string ReadPlacement() {
    auto registry = platform::NewFileRegistry(RegistryFolder().toStdString());
    platform::AppProfile profile(*registry, "Software\\By Oskavi\\Folvet");
    return profile.GetString("WindowPos", "Value", "");
  }
  void WritePlacement(const std::string& value) {
    auto registry = platform::NewFileRegistry(RegistryFolder().toStdString());
    platform::AppProfile profile(*registry, "Software\\By Oskavi\\Folvet");
    profile.WriteString("WindowPos", "Value", value);
  }

  QTemporaryDir home_;
};

TEST_F(StartupTest, CaptionAndTipNameTheSetChosenOnTheLine) {
  const ProgramRun plain = Start({"/Quit"});
  ASSERT_TRUE(plain.finished);
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.report.at("caption"), "Folvet to Default");
  EXPECT_EQ(plain.report.at("tip"), "Folvet to Default");
  // "/Quit" alone: the window is never shown.
  EXPECT_EQ(plain.report.at("shown"), "0");
  EXPECT_EQ(plain.at_end.at("shown"), "0");

  const ProgramRun a4 = Start({"/A4Port", "/Quit"});
  EXPECT_EQ(a4.exit_code, 0);
  EXPECT_EQ(a4.report.at("caption"), "Folvet to A4Port");
  EXPECT_EQ(a4.report.at("tip"), "Folvet to A4Port");
}

TEST_F(StartupTest, WithoutQuitTheWindowIsShownAndStaysUp) {
  const ProgramRun run = Start({}, QString(), 3000);
  EXPECT_FALSE(run.finished);  // still running when the test ends it
  EXPECT_EQ(run.report.at("shown"), "1");
  EXPECT_EQ(run.report.at("caption"), "Folvet to Default");
}

TEST_F(StartupTest, MissingFileIsReportedAndTheRestOfTheLineRuns) {
  QFile here(home_.path() + "/here.txt");
  ASSERT_TRUE(here.open(QIODevice::WriteOnly));
  here.write("hello\r\n");
  here.close();
  const ProgramRun run = Start({"no such file.txt", here.fileName(), "/A4Port2", "/Quit"});
  const QString missing = home_.path() + "/no such file.txt";
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 1);
  // Without a display the box goes to standard error: caption, then text.
  EXPECT_NE(run.err.find("Folvet\n" + missing.toStdString() + " が見つかりませんでした。\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.report.at("documents"), "1");
  EXPECT_EQ(run.report.at("document"), "here.txt");
  EXPECT_EQ(run.report.at("menu"), "129");
  EXPECT_EQ(run.report.at("caption"), "Folvet to A4Port2");
}

TEST_F(StartupTest, ScriptsLearnFromExitStatusAndStandardErrorWhatFailed) {
  const QString here = home_.path() + "/here.txt";
  QFile file(here);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("hello\r\n");
  file.close();
  // A4Port's stored printer is gone from the system.
  {
    auto registry = platform::NewFileRegistry(RegistryFolder().toStdString());
    platform::AppProfile profile(*registry, "Software\\By Oskavi\\Folvet");
    ASSERT_TRUE(Start({"/Quit"}).finished);  // the factory sets are there
    profile.WriteInt("DeviceSet\\A4Port", "PrinterInit", 1);
    profile.WriteString("DeviceSet\\A4Port", "Driver", "Gone Model");
    profile.WriteString("DeviceSet\\A4Port", "Device", "GonePrinter");
    profile.WriteString("DeviceSet\\A4Port", "Output", "ipp://nowhere.invalid/gone");
  }
  const std::string missing = home_.path().toStdString() + "/nope.txt";
  struct Case {
    const char* what;
    QStringList args;
    int exit_code;
    std::string err;  // expected on standard error ("" for nothing)
  } cases[] = {
      {"printed", {"/Hide", here, "/Print", "/Quit"}, 0, ""},
      {"a missing absolute path",
       {"/Hide", QString::fromStdString(missing), "/Print", "/Quit"},
       1,
       missing + " が見つかりませんでした。"},
      {"the set's printer is gone",
       {"/Hide", "/A4Port", here, "/Print", "/Quit"},
       1,
       "印刷ｼﾞｮﾌﾞを開始できませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = Start(c.args);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.err.empty()) {
      EXPECT_EQ(run.err.find("Folvet\n"), std::string::npos) << run.err;
    } else {
      EXPECT_NE(run.err.find("Folvet\n" + c.err + "\n"), std::string::npos) << run.err;
    }
  }
  EXPECT_TRUE(QFile::exists(home_.path() + "/pdf/here.txt.pdf"));
  // The missing path made no output set.
  QFile store(RegistryFolder() + "/HKEY_CURRENT_USER.reg");
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  const std::string text = store.readAll().toStdString();
  EXPECT_NE(text.find("DeviceSet\\A4Port]"), std::string::npos);
  EXPECT_EQ(text.find("nope"), std::string::npos) << text;
}

TEST_F(StartupTest, QuietRunLeavesThePlacementAlone) {
  // Nothing stored: a run whose window never showed stores nothing.
  ASSERT_TRUE(Start({"/Hide", "/Quit"}).finished);
  EXPECT_EQ(ReadPlacement(), "");
  for (const char* stored : {"0,5,-1,-1,-1,-1,40,50,740,550", "garbage", "1,2,3"}) {
    SCOPED_TRACE(stored);
    WritePlacement(stored);
    const ProgramRun run = Start({"/Quit"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(ReadPlacement(), stored);
  }
}

TEST_F(StartupTest, StoredPlacementIsRestoredAndBroughtBackOnScreen) {
  struct Case {
    const char* stored;
    const char* geometry;  // x,y,width,height of the window after start-up
  } cases[] = {
      {"0,5,-1,-1,-1,-1,40,50,740,550", "40,50,700,500"},
      // Written by a quiet run of an older version: the title bar would be above the screen.
      {"0,5,-1,-1,-1,-1,0,0,640,480", "0,32,640,480"},
      // Saved on a screen that is gone.
      {"0,5,-1,-1,-1,-1,-3000,-3000,-2360,-2520", "0,32,640,480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WritePlacement(c.stored);
    const ProgramRun run = Start({}, QString(), 3000);
    EXPECT_EQ(run.report.at("shown"), "1");
    EXPECT_EQ(run.report.at("geometry"), c.geometry);
  }
}

TEST_F(StartupTest, FirstStartGivesAReadableDefault) {
  auto stored = [this](const std::string& set, const std::string& value) {
    auto registry = platform::NewFileRegistry(RegistryFolder().toStdString());
    platform::AppProfile profile(*registry, "Software\\By Oskavi\\Folvet");
    return profile.GetString("DeviceSet\\" + set, value, "<none>");
  };
  ASSERT_TRUE(Start({"/Quit"}).finished);
  // "Default" takes A4Port's layout, footers and font; no printer of its own.
  for (const char* value : {"Col", "Row", "Dan", "SpaceLeft", "FooterRight", "Font"})
    EXPECT_EQ(stored("Default", value), stored("A4Port", value)) << value;
  EXPECT_EQ(stored("Default", "Col"), "92");
  EXPECT_EQ(stored("Default", "Device"), "<none>");
  // The user's own "Default" is theirs: a later start changes nothing.
  {
    auto registry = platform::NewFileRegistry(RegistryFolder().toStdString());
    platform::AppProfile profile(*registry, "Software\\By Oskavi\\Folvet");
    profile.WriteString("DeviceSet\\Default", "Col", "120");
  }
  ASSERT_TRUE(Start({"/Quit"}).finished);
  EXPECT_EQ(stored("Default", "Col"), "120");
}

TEST_F(StartupTest, VersionOptionPrintsAndEnds) {
  QProcess p;
  p.start(kProgram, {"--version"});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(p.readAllStandardOutput().trimmed().toStdString(), "Folvet 1.0");
}

}  // namespace
