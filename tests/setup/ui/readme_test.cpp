// The ReadMe: its page structure and file rules, and the dialog driven by its buttons
// (page jumps, agreement results, text form).
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include <gtest/gtest.h>

#include "setup/qt/readme_dialog.h"
#include "setup/readme.h"
#include "ui_env.h"

namespace {

using setup::FindReadmePage;
using setup::ReadmeDialog;
using setup_test::WriteText;

// The page example: a Next button on the install page leads to page 2, whose Back
// button leads back. Each page paints itself in its own colour.
const std::vector<std::string> kPages = {
    "page,install", "button1,2,Next",       "mode,rect", "rect,0,0,%100,%100", "fill,255,0,0",
    "page,2",       "button1,install,Back", "mode,rect", "rect,0,0,%50,%100",  "fill,0,255,0"};

// Start lines are indexes into the whole list, just past the "page" line: "page,2" stands at index
// 5, so page 2 starts at 6. Page 7 does not exist and falls back to index 1, as the missing
// versionup page does.
TEST(ReadmePages, ButtonsAndStartLinesOfThePages) {
  struct Case {
    int page_id;
    std::size_t first_line;
    // One target per button: a positive number is a page number, -1 the install page, and -4 no
    // target, which is also what a button without a line on its page keeps.
    std::array<int, 3> targets;
    std::string label1;
  };
  const Case cases[] = {
      {-1, 1, {2, -4, -4}, "Next"},
      {2, 6, {-1, -4, -4}, "Back"},
      // No versionup page: the page starts at the list's second line.
      {-2, 1, {2, -4, -4}, "Next"},
      {7, 1, {2, -4, -4}, "Next"},
  };
  for (const Case& c : cases) {
    const setup::ReadmePage page = FindReadmePage(kPages, c.page_id);
    EXPECT_EQ(page.first_line, c.first_line) << c.page_id;
    EXPECT_EQ(page.targets, c.targets) << c.page_id;
    // An assertion, because the next check dereferences the label and a button without a line has
    // none.
    ASSERT_TRUE(page.labels[0]) << c.page_id;
    EXPECT_EQ(*page.labels[0], c.label1) << c.page_id;
    EXPECT_FALSE(page.labels[1]);
  }
}

TEST(ReadmePages, TargetsAndIdsParse) {
  struct Case {
    std::string text;
    int target;  // as a button target (prefix rule)
    int id;      // as a page id (whole-word rule)
  };
  // "installer" tells the two rules apart: as a target its prefix "install" is enough for -1, as a
  // page id the whole word must match, so it gives 0. Letter case does not matter in either, and
  // an empty text gives 0 in both.
  const Case cases[] = {
      {"install", -1, -1}, {"VersionUp", -2, -2}, {"uninstall", -3, -3},
      {"NONE", -4, -4},    {"installer", -1, 0},  {"12", 12, 12},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::ParseButtonTarget(c.text), c.target) << c.text;
    EXPECT_EQ(setup::ParsePageId(c.text), c.id) << c.text;
  }
  // A label keeps its commas; a "page" line without its comma starts nothing.
  const setup::ReadmePage page =
      FindReadmePage({"page,3", "Button3,none,Later, maybe", "page", "button2,1"}, 3);
  // The bare "page" line does not end page 3 either, so the "button2,1" after it still counts and
  // sets the middle target to 1. The last -4 was parsed from "none"; the first is the default of a
  // button that has no line.
  EXPECT_EQ(page.targets, (std::array<int, 3>{-4, 1, -4}));
  EXPECT_EQ(*page.labels[2], "Later, maybe");
  // The fallback to index 1 needs a list with lines in it; an empty one gives 0, so that the start
  // never lies past the end.
  EXPECT_EQ(FindReadmePage({}, -1).first_line, 0u);
}

TEST(ReadmeText, DecodingForTheEdit) {
  struct Case {
    std::string bytes, text;
  };
  // The last case gives its length of 6 because the string holds a NUL, which would otherwise end
  // it after "a". NUL and \x01 each become U+FFFD, while the tab stays. Its expected text is split
  // before each "b", since "b" is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"plain\r\nlines\rhere\n", "plain\nlines\nhere\n"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "日本"},  // UTF-8 stays
      {"\x93\xFA\x96\x7B", "日本"},          // Shift-JIS is converted
      {std::string("a\0b\x01\tc", 6),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\tc"},
  };
  for (const Case& c : cases) EXPECT_EQ(setup::ReadmeTextForDisplay(c.bytes), c.text);
}

// The dialog is built from a reference to the context, so the fixture keeps the context in ctx_
// while the test works with the returned dialog.
class ReadmeDialogTest : public ::testing::Test {
 protected:
  // The ini must be written before the context is built over it. The dialog is only shown, not run
  // modally, so the test can click its controls and read result() directly. The default start
  // page, -1, is the install page.
  std::unique_ptr<ReadmeDialog> Open(const std::string& ini, int start_page = -1) {
    world_.WriteIni(ini);
    ctx_ = std::make_unique<setup::StepContext>(world_.Context());
    auto dialog = std::make_unique<ReadmeDialog>(*ctx_, start_page);
    dialog->show();
    return dialog;
  }
  // Writes the lines as numbered keys from 0, with their count in No: two lines give No=2, 0=...
  // and 1=.... The extra text follows directly, so it has to begin with a section header of its
  // own or its keys would land in [Readme].
  static std::string PagesIni(const std::vector<std::string>& lines, const std::string& extra) {
    std::string ini = "[Readme]\nFile=ReadMe.Special\nNo=" + std::to_string(lines.size()) + "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ini += std::to_string(i) + "=" + lines[i] + "\n";
    }
    return ini + extra;
  }
  static QPushButton* Button(ReadmeDialog& d, int id) {
    return qobject_cast<QPushButton*>(d.Control(id));
  }
  // isHidden() asks about the control itself, whereas isVisible() would also be false whenever the
  // dialog around it is not shown.
  static bool Shown(ReadmeDialog& d, int id) { return !d.Control(id)->isHidden(); }
  // The position is a fraction of the image size, so the tests do not depend on the dialog's pixel
  // size: 0.75 of a width of 200 is column 150. Fractions must stay below 1, because 1.0 is
  // already one pixel outside.
  static QColor At(ReadmeDialog& d, double fx, double fy) {
    const QImage& image = d.page_image();
    return image.pixelColor(int(image.width() * fx), int(image.height() * fy));
  }

  setup_ui_test::UiWorld world_;
  std::unique_ptr<setup::StepContext> ctx_;
};

TEST_F(ReadmeDialogTest, PageButtonsJumpBetweenPagesAndRepaint) {
  auto d = Open(PagesIni(kPages, ""));
  ASSERT_TRUE(d->pages());
  EXPECT_TRUE(d->Control(setup::kReadmeText)->isHidden());
  EXPECT_EQ(Button(*d, setup::kReadmeButton1)->text(), "Next");
  EXPECT_FALSE(Shown(*d, setup::kReadmeButton2));
  EXPECT_FALSE(Shown(*d, setup::kReadmeButton3));
  EXPECT_TRUE(Shown(*d, setup::kReadmeClose));
  // The install page fills the full width, so the right half is red now; the check after the jump
  // relies on this.
  EXPECT_EQ(At(*d, 0.75, 0.5), QColor(255, 0, 0));

  setup_ui_test::Click(d->Control(setup::kReadmeButton1));
  EXPECT_EQ(Button(*d, setup::kReadmeButton1)->text(), "Back");
  EXPECT_EQ(At(*d, 0.25, 0.5), QColor(0, 255, 0));
  // Page 2 paints only the left half: the right keeps the page before it.
  EXPECT_EQ(At(*d, 0.75, 0.5), QColor(255, 0, 0));
  EXPECT_EQ(d->result(), 0);  // still open

  setup_ui_test::Click(d->Control(setup::kReadmeButton1));
  EXPECT_EQ(Button(*d, setup::kReadmeButton1)->text(), "Next");
  setup_ui_test::Click(d->Control(setup::kReadmeClose));
  // Closing without an agreement counts as having read the text, hence 1 and not the 0 of a
  // declined one.
  EXPECT_EQ(d->result(), 1);
}

TEST_F(ReadmeDialogTest, VersionUpStartWithoutItsPageShowsTheSecondLineOn) {
  auto d = Open(PagesIni(kPages, ""), -2);
  EXPECT_EQ(Button(*d, setup::kReadmeButton1)->text(), "Next");
  EXPECT_EQ(At(*d, 0.75, 0.5), QColor(255, 0, 0));
}

TEST_F(ReadmeDialogTest, ButtonWithTargetNoneIsHidden) {
  // Start page -3 is the uninstall page. Button 2 has a line and a label here, yet its target
  // "none" hides it just like a button without a line. Button 3 leads to the page it is on and
  // still shows.
  auto d = Open(
      PagesIni({"page,uninstall", "button1,install,A", "button2,none,B", "button3,uninstall,C"},
               ""),
      -3);
  EXPECT_TRUE(Shown(*d, setup::kReadmeButton1));
  EXPECT_FALSE(Shown(*d, setup::kReadmeButton2));
  EXPECT_TRUE(Shown(*d, setup::kReadmeButton3));
  EXPECT_EQ(Button(*d, setup::kReadmeButton3)->text(), "C");
}

// All three buttons name page 2 as their target. With an agreement the first two ignore it and
// close the dialog with 1 or 0, and only the third jumps.
TEST_F(ReadmeDialogTest, AgreementButtonsDecideWhateverTheirTargets) {
  const std::vector<std::string> lines = {"page,install", "button1,2,Yes",
                                          "button2,2,No", "button3,2,More",
                                          "page,2",       "button3,install,Less"};
  struct Case {
    int button;
    int result;
  };
  for (const Case& c : {Case{setup::kReadmeButton1, 1}, Case{setup::kReadmeButton2, 0}}) {
    auto d = Open(PagesIni(lines, "[Go]\nAgree=1\n"));
    EXPECT_TRUE(d->agreement());
    setup_ui_test::Click(d->Control(c.button));
    EXPECT_EQ(d->result(), c.result);
    // Needed beside the result: a dialog that is still open also reports 0, so for the declining
    // button only this shows that the click closed it.
    EXPECT_FALSE(d->isVisible());
  }
  // The third button still turns pages; Enter and the close button do nothing.
  auto d = Open(PagesIni(lines, "[Go]\nAgree=1\n"));
  setup_ui_test::Click(d->Control(setup::kReadmeButton3));
  EXPECT_EQ(Button(*d, setup::kReadmeButton3)->text(), "Less");
  setup_ui_test::Click(d->Control(setup::kReadmeClose));
  EXPECT_TRUE(d->isVisible());
  d->reject();  // Escape declines
  EXPECT_EQ(d->result(), 0);
}

TEST_F(ReadmeDialogTest, TextFormPrefersTheInstallFolderThenThePackage) {
  const std::string install = world_.root + "/apps/Demo";
  WriteText(install + "/readme.txt", "from the install folder\tTab");
  WriteText(world_.package + "/readme.txt", "from the package");
  // [Root] Named is the recorded install folder, which is searched before the package folder.
  const std::string ini = "[Readme]\nFile=readme.txt\n[Root]\nNamed=" + install + "\n";
  auto d = Open(ini);
  auto* edit = qobject_cast<QPlainTextEdit*>(d->Control(setup::kReadmeText));
  EXPECT_EQ(edit->toPlainText().toStdString(), "from the install folder\tTab");
  EXPECT_GT(edit->tabStopDistance(), 0);
  // Without agreement the text fills the dialog and no button shows.
  EXPECT_EQ(edit->geometry(), d->rect());
  EXPECT_FALSE(Shown(*d, setup::kReadmeButton1));

  // With the first candidate gone the same ini has to fall back to the package's file.
  setup_test::fs::remove(install + "/readme.txt");
  d = Open(ini);
  // The edit belongs to its dialog and went with the old one when d was replaced, so the pointer
  // must be fetched again.
  edit = qobject_cast<QPlainTextEdit*>(d->Control(setup::kReadmeText));
  EXPECT_EQ(edit->toPlainText().toStdString(), "from the package");
  d->reject();  // Escape reads as "read"
  EXPECT_EQ(d->result(), 1);
}

TEST_F(ReadmeDialogTest, TextAgreementShowsAgreeAndCancel) {
  // Fixes the language, so that the expected labels do not depend on the machine's locale.
  setup::SetLanguageOverride(setup::Language::kJapanese);
  WriteText(world_.package + "/license.txt", "terms");
  auto d = Open("[Readme]\nFile=license.txt\n[Go]\nAgree=1\n[Setup]\nName=Demo\n");
  EXPECT_EQ(d->windowTitle().toStdString(), "Demo");
  EXPECT_EQ(Button(*d, setup::kReadmeButton1)->text().toStdString(), "(&A) 同意します");
  EXPECT_EQ(Button(*d, setup::kReadmeButton2)->text().toStdString(), "(&C) 中止");
  EXPECT_TRUE(Shown(*d, setup::kReadmeButton1));
  EXPECT_TRUE(Shown(*d, setup::kReadmeButton2));
  // The text form offers only the two deciding buttons here; in the page form the close button
  // stays but does nothing under an agreement.
  EXPECT_FALSE(Shown(*d, setup::kReadmeClose));
}

TEST_F(ReadmeDialogTest, BadInputLeavesAnEmptyOrReplacedTextAndNoCrash) {
  std::string binary(4096, '\0');
  // The cast keeps the low eight bits, and since 7 is odd the products run through all 256 byte
  // values, 16 times each in 4096 bytes. NUL, control characters and broken multibyte sequences
  // are thus all in the file.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  WriteText(world_.package + "/blob.bin", binary);
  auto d = Open("[Readme]\nFile=blob.bin\n");
  auto* edit = qobject_cast<QPlainTextEdit*>(d->Control(setup::kReadmeText));
  EXPECT_TRUE(edit->toPlainText().contains(QChar(0xFFFD)));

  // A file that does not exist and an ini that names none both leave the edit empty instead of
  // failing.
  for (const std::string& ini : {std::string("[Readme]\nFile=missing.txt\n"), std::string()}) {
    d = Open(ini);
    edit = qobject_cast<QPlainTextEdit*>(d->Control(setup::kReadmeText));
    EXPECT_TRUE(edit->toPlainText().isEmpty()) << ini;
  }
  // Page lines without any page, no lines at all, and an absurd count.
  for (const std::string& ini :
       {PagesIni({"mode,rect", "rect,0,0,10,10", "fill,0,0,255"}, ""), PagesIni({}, ""),
        std::string("[Readme]\nFile=ReadMe.Special\nNo=2000000000\n")}) {
    d = Open(ini);
    EXPECT_TRUE(d->pages());
    // Nothing defined a button, so all targets keep the "none" value; the close button is then the
    // only way on and has to work.
    EXPECT_EQ(d->targets(), (std::array<int, 3>{-4, -4, -4}));
    setup_ui_test::Click(d->Control(setup::kReadmeClose));
    EXPECT_EQ(d->result(), 1);
  }
}

}  // namespace
