// The layout dialog says what grid the typed numbers give, and a layout that leaves a
// text column less than two cells or one line is said before it is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "folvet/ui/dialogs/layout_dialog.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

using testing::AppFixture;

std::string Grid(CLayoutDialog& dlg) {
  return dlg.findChild<QLabel*>("grid")->text().toStdString();
}

void Type(CLayoutDialog& dlg, int id, const char* text) {
  dlg.ControlAs<QLineEdit>(id)->setText(QString::fromUtf8(text));
}

// A4Port: 92 cells and 70 lines, margins 3 above and below, 7 left, 5 right, one column.
TEST(LayoutRoomTest, GridUnderTheFieldsFollowsTheTypedNumbers) {
  AppFixture f;
  ASSERT_TRUE(f.Start({"/A4Port"}));
  CLayoutDialog dlg(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs, nullptr);
  EXPECT_EQ(Grid(dlg), "1段あたり 80桁 x 64行");
  struct Case {
    int id;
    const char* typed;
    std::string grid;
  };
  const Case cases[] = {
      {IDC_DAN, "2", "1段あたり 39桁 x 64行"},  // two columns, a gap of SpaceDan 2
      {IDC_DAN, "1", "1段あたり 80桁 x 64行"},
      {IDC_SPACE_LEFT, "85", "1段あたり 2桁 x 64行"},  // just room for a double-byte character
      {IDC_SPACE_LEFT, "86", "場所が足りません。印刷では 1段あたり 2桁 x 64行"},
      {IDC_SPACE_LEFT, "", "1段あたり 80桁 x 64行"},  // not a number yet: the set's value
      {IDC_SPACE_ABOVE, "66", "1段あたり 80桁 x 1行"},
      {IDC_SPACE_ABOVE, "67", "場所が足りません。印刷では 1段あたり 80桁 x 1行"},
  };
  for (const Case& c : cases) {
    Type(dlg, c.id, c.typed);
    EXPECT_EQ(Grid(dlg), c.grid) << c.id << " = " << c.typed;
  }
  dlg.reject();
}

TEST(LayoutRoomTest, LayoutWithoutRoomIsSavedOnlyWhenTheUserSaysSo) {
  for (const bool yes : {false, true}) {
    AppFixture f;
    ASSERT_TRUE(f.Start({"/A4Port"}));
    std::vector<MessageBoxRequest> asked;
    f.dialogs.message_box = [&](const MessageBoxRequest& r) {
      asked.push_back(r);
      return yes ? MbAnswer::kYes : MbAnswer::kNo;
    };
    CLayoutDialog dlg(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs, nullptr);
    dlg.show();
    Type(dlg, IDC_SPACE_LEFT, "90");
    dlg.ControlAs<QPushButton>(1)->click();  // OK
    ASSERT_EQ(asked.size(), 1u) << yes;
    EXPECT_EQ(asked[0].buttons, MbButtons::kYesNo);
    EXPECT_EQ(asked[0].default_answer, MbAnswer::kNo);
    EXPECT_NE(asked[0].text.find("1段あたり 2桁 x 64行"), std::string::npos) << asked[0].text;
    if (yes) {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
    } else {
      // Still open with what was typed; Cancel then leaves the stored set as it was.
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(dlg.ControlAs<QLineEdit>(IDC_SPACE_LEFT)->text(), "90");
      dlg.reject();
    }
    f.app->m_dlgDeviceSet.LoadSet("A4Port");
    EXPECT_EQ(f.app->m_dlgDeviceSet.Set().SpaceLeft, yes ? 90 : 7) << yes;
  }
}

TEST(LayoutRoomTest, RoomyLayoutIsSavedWithoutAQuestion) {
  AppFixture f;
  ASSERT_TRUE(f.Start({"/A4Port"}));
  CLayoutDialog dlg(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs, nullptr);
  dlg.show();
  Type(dlg, IDC_SPACE_LEFT, "85");
  dlg.ControlAs<QPushButton>(1)->click();
  EXPECT_TRUE(f.dialogs.messages.empty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace folvet
