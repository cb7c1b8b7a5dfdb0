// The resource tables as data: orders, separators, ids and the prompt split that the
// status bar and tool tips rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

namespace folvet::res {
namespace {

// Flattens a popup to one number per item, so a single vector comparison checks both the order and
// the grouping. A separator becomes 0 whatever its own id field holds.
std::vector<int> Ids(const std::vector<MenuItem>& items) {
  std::vector<int> ids;
  for (const MenuItem& m : items) ids.push_back(m.kind == MenuItem::kSeparator ? 0 : m.id);
  return ids;
}

TEST(ResourcesTest, ToolBarOrderAndSeparators) {
  // 0 stands for a separator here too, so 57602, 0, 32778 means a gap between two groups of
  // buttons.
  EXPECT_EQ(ToolBarButtons(IDR_MAINFRAME),
            (std::vector<int>{57600, 57601, 57602, 0, 32778, 32777, 0, 57607, 57609, 0, 32771,
                              32772, 32773, 32780, 0, 57664}));
  EXPECT_TRUE(ToolBarButtons(999).empty());
}

TEST(ResourcesTest, DocumentMenuExtendsTheMainMenu) {
  const Menu* main = FindMenu(IDR_MAINFRAME);
  const Menu* doc = FindMenu(IDR_FOLVETTYPE);
  // Stops the test here, because both pointers are dereferenced below.
  ASSERT_TRUE(main && doc);
  ASSERT_EQ(main->popups.size(), 4u);  // no window menu without documents
  ASSERT_EQ(doc->popups.size(), 5u);
  EXPECT_EQ(Ids(main->popups[0].items), (std::vector<int>{57600, 57601, 0, 57616, 0, 57665}));
  // Differs from the main menu's first popup by one entry: 57602 after 57601.
  EXPECT_EQ(Ids(doc->popups[0].items), (std::vector<int>{57600, 57601, 57602, 0, 57616, 0, 57665}));
  EXPECT_EQ(Ids(doc->popups[1].items),
            (std::vector<int>{57607, 57609, 0, 32771, 32772, 32773, 0, 32780}));
  EXPECT_EQ(Ids(doc->popups[2].items), (std::vector<int>{59392, 59393, 0, 32778, 32777}));
  EXPECT_EQ(doc->popups[3].text, "ｳｨﾝﾄﾞｳ(&W)");
  EXPECT_EQ(Ids(doc->popups[3].items), (std::vector<int>{57648, 57650, 57651, 57649}));
  // Indexes count separators: in the list checked above, item 4 is 32777 because the 0 takes place
  // 2. The tab divides the label from the key shown beside it.
  EXPECT_EQ(doc->popups[2].items[4].text, "次のﾍﾟｰｼﾞ\tPageDown");
  // Item 3 is 57616, again with the separator counted.
  EXPECT_TRUE(main->popups[0].items[3].grayed);
}

TEST(ResourcesTest, TrayMenuStartsWithOpen) {
  const Menu* tray = FindMenu(IDR_TRAYMENU);
  ASSERT_TRUE(tray);
  // The order matters beyond looks: the tray icon asks for popup 0 with item 0 in bold, so 57601
  // has to stay first.
  EXPECT_EQ(Ids(tray->popups[0].items),
            (std::vector<int>{57601, 57616, 0, 32771, 32772, 32773, 0, 32780, 0, 57664, 0, 57665}));
}

TEST(ResourcesTest, PromptSplitsIntoStatusTextAndTip) {
  // Both texts come from one stored string: the part before "\n" goes to the status bar, the part
  // after it is the tip.
  EXPECT_EQ(StatusPrompt(ID_FILE_CLIPBOARD), "ｸﾘｯﾌﾟﾎﾞｰﾄﾞからﾌｧｲﾙを作成");
  EXPECT_EQ(ToolTip(ID_FILE_CLIPBOARD), "ｸﾘｯﾌﾟﾌｧｲﾙ");
  EXPECT_EQ(ToolTip(ID_PREV_SHEET), "前のﾍﾟｰｼﾞ");
  // The scroll commands have no prompt at all.
  EXPECT_EQ(StatusPrompt(ID_LINE_ABOVE), "");
  EXPECT_EQ(ToolTip(ID_LINE_ABOVE), "");
  // A string without "\n" is all status text.
  EXPECT_EQ(ToolTip(IDS_VERSION), "");
}

TEST(ResourcesTest, EveryToolBarButtonHasATipAndEveryKeyACommand) {
  for (int id : ToolBarButtons(IDR_MAINFRAME)) {
    // Separators come back as 0 and have no string to look up.
    if (id != 0) {
      EXPECT_FALSE(ToolTip(id).empty()) << id;
    }
  }
  for (const Accelerator& a : Accelerators(IDR_MAINFRAME)) EXPECT_NE(a.id, 0) << a.keys;
}

TEST(ResourcesTest, FormatStringReplacesPercentOne) {
  EXPECT_EQ(FormatString(LoadString(IDS_FILE_NOT_FOUND), "/tmp/a b.txt"),
            "/tmp/a b.txt が見つかりませんでした。");
  // A percent sign with no number after it is ordinary text, even at the very end.
  EXPECT_EQ(FormatString("100%", "x"), "100%");
}

TEST(ResourcesTest, LoadStringFallsBackOnlyForAMissingString) {
  // The fallback is ignored as soon as the id has a string; without a fallback argument, a missing
  // id gives "".
  EXPECT_EQ(LoadString(IDS_TITLE, "fallback"), "Folvet");
  EXPECT_EQ(LoadString(1, "fallback"), "fallback");
  EXPECT_EQ(LoadString(1), "");
}

TEST(ResourcesTest, FormatStringFillsNumberedArguments) {
  // Replacement is a single pass over the format. In the third case %1 yields the literal "%2" and
  // the format's own %2 yields "x", giving "%2x"; rescanning the result would give "xx". Numbers
  // start at 1, so %0 stays as written.
  const struct {
    const char* format;
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {"%2 / %1 / %2", {"a", "b"}, "b / a / b"},
      {"%1 %3", {"a"}, "a %3"},      // no argument: the number stays
      {"%1%2", {"%2", "x"}, "%2x"},  // an argument is not read as a format
      {"%0 %% %", {"a"}, "%0 %% %"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatString(c.format, c.args), c.out) << c.format;
}

TEST(ResourcesTest, StatusTextIsTheNamedStringOrTheMessage) {
  // The string id wins over the message: its text is filled with the three arguments in order, and
  // "big" does not appear. The plain error below names no string, so its message is shown.
  EXPECT_EQ(
      StatusText(platform::Status::Error(platform::StatusCode::kTooLarge, IDS_OPEN_TOO_LARGE,
                                         {"/x", "3", "1"}, "big")),
      "/x を開けません。ファイルが大きすぎます。表示に約 3 MB のメモリが要りますが、使えるのは"
      "約 1 MB です。");
  EXPECT_EQ(StatusText(platform::Status::Error("plain reason")), "plain reason");
}

// The windows build every dialog from the table: each template is there with its
// caption, size and controls.
TEST(ResourcesTest, DialogTemplatesAreInTheTable) {
  // The controls field is the full count, while some_ids is only a sample: for IDD_LAYOUT, 9 ids
  // are looked up among 48 controls.
  const struct {
    int id;
    const char* caption;
    int cx, cy;
    std::size_t controls;
    std::vector<int> some_ids;
  } cases[] = {
      {IDD_ABOUTBOX, "Folvetのﾊﾞｰｼﾞｮﾝ情報", 166, 87, 3, {IDC_VERSION, IDOK}},
      {IDD_LAYOUT, "配置の設定", 187, 227, 48, {1001, 3, 1034, 1028, 1018, 1023, 1, 5, 2}},
      {IDD_PRINT_PROGRESS, "印刷", 121, 87, 4, {1018, 1019, 2, 1020}},
  };
  for (const auto& c : cases) {
    const DialogTemplate* d = FindDialog(c.id);
    ASSERT_TRUE(d) << c.id;
    EXPECT_EQ(d->caption, c.caption);
    EXPECT_EQ(d->font_face, "ＭＳ Ｐゴシック");
    EXPECT_EQ(d->cx, c.cx);
    EXPECT_EQ(d->cy, c.cy);
    EXPECT_EQ(d->controls.size(), c.controls) << c.caption;
    for (int id : c.some_ids) {
      // Looks for the id at any position, so reordering the controls does not fail this test.
      EXPECT_TRUE(std::any_of(d->controls.begin(), d->controls.end(),
                              [id](const DialogControl& x) { return x.id == id; }))
          << c.caption << " " << id;
    }
  }
  // An unknown id gives a null pointer, which a caller has to check before use.
  EXPECT_EQ(FindDialog(999), nullptr);
}

TEST(ResourcesTest, AboutBoxTemplate) {
  const DialogTemplate* about = FindDialog(IDD_ABOUTBOX);
  ASSERT_TRUE(about);
  EXPECT_EQ(about->caption, "Folvetのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(about->cx, 166);
  EXPECT_EQ(about->cy, 87);
  // Guards the fixed indexes below, which pin the position of two controls as well as their
  // presence.
  ASSERT_EQ(about->controls.size(), 3u);
  EXPECT_EQ(about->controls[1].id, IDC_VERSION);
  EXPECT_EQ(about->controls[2].kind, DialogControl::kDefPushButton);
}

}  // namespace
}  // namespace folvet::res
