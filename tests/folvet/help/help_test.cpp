// The manual from the outside: F1 and ﾄﾋﾟｯｸの検索 hand the installed folvet.html to the
// desktop's opener, and the manual that is installed beside the program has every picture
// it shows, describes every field of 配置の設定 and lists exactly the header and footer
// codes the program expands, with examples the program really gives.
//
// This test program is built into the program's own folder (beside the folvet binary and
// its installed manual), so the help command finds the manual exactly as the program does.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "folvet/print/builtin_pdf_printer.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/sheet/header_footer.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/message_box.h"
#include "folvet_test_app.h"
#include "platform/registry.h"
#include "scripted_dialogs.h"

// Stands in for the desktop's opener (xdg-open): records what it was asked to open.
class FakeOpener : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

namespace folvet {
namespace {

const char kInstalledFolder[] = FOLVET_BINARY_DIR "/folvet";
const char kSourceFolder[] = FOLVET_SOURCE_DIR "/folvet/help";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The few entities the manual uses in text.
std::string Unescape(std::string text) {
  for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + character.size()))
      text.replace(at, entity.size(), character);
  }
  return text;
}

// The part of the page between `<table id="...">` and its `</table>`.
std::string TableById(const std::string& page, const std::string& id) {
  const std::size_t start = page.find("<table id=\"" + id + "\"");
  if (start == std::string::npos) return std::string();
  const std::size_t end = page.find("</table>", start);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class HelpCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::FolvetTestApp();
    QDesktopServices::setUrlHandler("file", &opener_, "Open");
    registry_ = platform::NewMemoryRegistry();
    app_ = std::make_unique<CFolvetApp>(*registry_, printers_, dialogs_);
    ASSERT_TRUE(app_->InitInstance({"folvet"}, kSwNormal,
                                   std::make_unique<test_support::SwitchableTray>()));
  }
  void TearDown() override {
    app_.reset();
    QDesktopServices::unsetUrlHandler("file");
  }

  FakeOpener opener_;
  std::unique_ptr<platform::Registry> registry_;
  BuiltInPdfPrinterSystem printers_;
  test_support::ScriptedDialogs dialogs_;
  std::vector<std::string>& messages_ = dialogs_.messages;
  std::unique_ptr<CFolvetApp> app_;
};

TEST_F(HelpCommandTest, F1AndTopicsOpenTheInstalledManualOnTheDesktop) {
  // The program's folder as the system names it (a build folder reached through a link
  // has another name on the command line).
  const QString folder = QFileInfo(kInstalledFolder).canonicalFilePath();
  ASSERT_EQ(QCoreApplication::applicationDirPath(), folder)
      << "this test program must sit beside the folvet program";
  const QString manual = folder + "/folvet.html";
  ASSERT_TRUE(QFileInfo::exists(manual));
  CMainFrame& frame = *app_->m_pMainWnd;
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

  QTest::keyClick(&frame, Qt::Key_F1);
  ASSERT_EQ(opener_.opened.size(), 1);
  EXPECT_EQ(opener_.opened[0], QUrl::fromLocalFile(manual));

  // ﾍﾙﾌﾟ > ﾄﾋﾟｯｸの検索(&H) opens the same page.
  QAction* topics = frame.ActionFor(res::ID_HELP_FINDER);
  ASSERT_TRUE(topics);
  EXPECT_EQ(topics->text().toStdString(), "ﾄﾋﾟｯｸの検索(&H)");
  topics->trigger();
  ASSERT_EQ(opener_.opened.size(), 2);
  EXPECT_EQ(opener_.opened[1], QUrl::fromLocalFile(manual));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The manual as the source tree holds it and as it is installed beside the program.
class ManualTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { page_ = ReadFile(GetParam() + "/folvet.html"); }
  std::string page_;
};

INSTANTIATE_TEST_SUITE_P(SourceAndInstalled, ManualTest,
                         ::testing::Values(kSourceFolder, kInstalledFolder),
                         [](const auto& info) { return info.index == 0 ? "Source" : "Installed"; });

TEST_P(ManualTest, EveryPictureAndLinkTargetIsThere) {
  ASSERT_FALSE(page_.empty()) << GetParam() + "/folvet.html";
  const std::regex picture(R"re(<img [^>]*src="([^"]+)")re");
  int pictures = 0;
  for (auto it = std::sregex_iterator(page_.begin(), page_.end(), picture);
       it != std::sregex_iterator(); ++it, ++pictures) {
    const std::string file = GetParam() + "/" + (*it)[1].str();
    EXPECT_FALSE(QImage(QString::fromStdString(file)).isNull())
        << "picture missing or unreadable: " << file;
  }
  EXPECT_GE(pictures, 3);  // main window, 配置の設定, a printed page

  // Links inside the page lead to an element that is there.
  std::set<std::string> ids;
  const std::regex id(R"re( id="([^"]+)")re");
  for (auto it = std::sregex_iterator(page_.begin(), page_.end(), id); it != std::sregex_iterator();
       ++it)
    ids.insert((*it)[1]);
  const std::regex link(R"re(href="#([^"]+)")re");
  for (auto it = std::sregex_iterator(page_.begin(), page_.end(), link);
       it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(ids.count((*it)[1])) << "link to a missing place: #" << (*it)[1];
}

TEST_P(ManualTest, CodesTableIsWhatTheProgramExpands) {
  // The sample the manual's examples are written for (it says so above the table):
  // /home/user/文書/報告書.txt, 1,234,567 bytes, last written on Thursday 5 March 2026 at
  // 14:07:09, sheet 3 of 12.
  FormatInputs sample;
  sample.path = "/home/user/文書/報告書.txt";
  sample.size = 1234567;
  sample.page = 2;
  sample.pages = 12;
  sample.time = LocalTime{2026, 2, 5, 4, 14, 7, 9};
  for (const char* stated : {"/home/user/文書/報告書.txt", "1,234,567", "2026年3月5日"})
    EXPECT_NE(page_.find(stated), std::string::npos) << stated;

  const std::string table = TableById(page_, "codes");
  ASSERT_FALSE(table.empty());
  std::map<char, std::string> documented;
  const std::regex row(
      R"re(<tr><td><code>%(.)</code></td><td>.*?</td><td><samp>([^<]*)</samp></td></tr>)re");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
       it != std::sregex_iterator(); ++it) {
    const char code = (*it)[1].str()[0];
    EXPECT_FALSE(documented.count(code)) << "listed twice: %" << code;
    documented[code] = Unescape((*it)[2]);
  }

  // Every byte after "%" that the program turns into text is a code; the rest are dropped.
  std::set<char> known;
  for (int c = 0x21; c < 0x7F; ++c) {
    const std::string text = {'%', static_cast<char>(c)};
    if (!ExpandFormat(text, sample).empty()) known.insert(static_cast<char>(c));
  }
  for (char code : known) {
    auto it = documented.find(code);
    if (it == documented.end()) {
      ADD_FAILURE() << "the manual does not list %" << code;
      continue;
    }
    EXPECT_EQ(it->second, ExpandFormat(std::string{'%', code}, sample)) << "%" << code;
  }
  for (const auto& [code, example] : documented)
    EXPECT_TRUE(known.count(code)) << "the manual lists %" << code << ", which the program drops";
}

TEST_P(ManualTest, DescribesEveryControlOfTheLayoutDialog) {
  const std::string table = TableById(page_, "layout-fields");
  ASSERT_FALSE(table.empty());
  for (const platform::DialogControl& c : res::FindDialog(res::IDD_LAYOUT)->controls) {
    if (c.text.empty()) continue;  // edits and spins are described under their labels
    EXPECT_NE(table.find(c.text), std::string::npos) << c.text;
  }
  EXPECT_NE(page_.find(res::FindDialog(res::IDD_LAYOUT)->caption), std::string::npos);
}

}  // namespace
}  // namespace folvet

#include "help_test.moc"
