// The layout settings dialog driven as a user would: opening on the factory sets,
// typing and choosing names, the read-back messages, Delete, Browse, Apply, OK, Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/main_frame.h"
#include "platform/qt/dialog_template.h"
#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PrintFixture;

// Drives the layout dialog from inside the hook that stands in for its modal loop, so a test
// scripts the controls while the settings command is still running. Run installs the script, sends
// the command and returns its answer; the script works the controls by id, where button 1 is OK
// and 2 is Cancel. Edits act on the app's current device set, which scripts inspect directly,
// while Stored reads what was saved in the profile. Checks after Run therefore show what outlasted
// the dialog.
class LayoutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.Start()); }

  // Runs the layout command; `script` drives the open dialog and must close it.
  bool Run(const std::function<void(CLayoutDialog&)>& script) {
    // Guards against a test that passes because the hook was never called: it turns true only once
    // the dialog shown proves to be a CLayoutDialog.
    bool ran = false;
    f.dialogs.exec = [&](QDialog& shown) {
      auto* dlg = qobject_cast<CLayoutDialog*>(&shown);
      ASSERT_NE(dlg, nullptr);
      ran = true;
      script(*dlg);
    };
    const bool ok = f.app->RunSettingsCommand(ID_LAYOUT, f.app->m_pMainWnd);
    EXPECT_TRUE(ran);
    return ok;
  }
  static QLineEdit* Edit(CLayoutDialog& d, int id) { return d.ControlAs<QLineEdit>(id); }
  static QComboBox* Names(CLayoutDialog& d) { return d.ControlAs<QComboBox>(IDC_SET_NAME); }
  static void Click(CLayoutDialog& d, int id) { d.ControlAs<QAbstractButton>(id)->click(); }
  // Typing in the name's edit, one change at a time as keystrokes make them.
  static void Type(CLayoutDialog& d, const QString& text) {
    // Each insert is a separate text change, so the dialog sees every prefix. Typing "a4port2"
    // passes through "a4port", which is itself a listed name apart from case, before it reaches
    // the intended one.
    QLineEdit* edit = Names(d)->lineEdit();
    edit->clear();
    for (QChar c : text) edit->insert(QString(c));
  }
  std::string Stored(const std::string& set, const std::string& value) {
    return f.app->profile().GetString(std::string(kDeviceSetSection) + "\\" + set, value, "<none>");
  }

  static constexpr int ID_LAYOUT = 32771;
  PrintFixture f;
};

TEST_F(LayoutDialogTest, OpensOnTheFactorySetsWithTheTemplatesControls) {
  Run([&](CLayoutDialog& d) {
    QComboBox* names = Names(d);
    QStringList items;
    for (int i = 0; i < names->count(); ++i) items << names->itemText(i);
    EXPECT_EQ(items, (QStringList{"A4Port", "A4Port2", "A4PortSmall", "Default"}));
    EXPECT_EQ(names->currentText(), "Default");
    EXPECT_EQ(d.windowTitle(), "配置の設定");
    EXPECT_TRUE(f.dialogs.SettingsDialogOpen());
    EXPECT_EQ(f.app->m_dlgDeviceSet.NameAtOpen, "Default");
    // Each spin control's id is one above that of its edit: 1005 pairs with 1004, which the buddy
    // check relies on.
    const struct {
      int spin, low, high;
    } ranges[] = {{1005, 10, 999}, {1007, 10, 999}, {1009, 1, 99},  {1025, 1, 99}, {1011, 0, 999},
                  {1013, 0, 999},  {1015, 0, 999},  {1017, 0, 999}, {1027, 0, 999}};
    for (const auto& r : ranges) {
      auto* spin = d.ControlAs<platform::UpDownControl>(r.spin);
      ASSERT_NE(spin, nullptr) << r.spin;
      EXPECT_EQ(spin->low(), r.low) << r.spin;
      EXPECT_EQ(spin->high(), r.high) << r.spin;
      EXPECT_EQ(spin->buddy(), d.ControlAs<QLineEdit>(r.spin - 1)) << r.spin;
    }
    // Tab order follows the template: name, delete, resident, folder, browse, columns...
    const int order[] = {1001, 3,    1034, 1028, 1029, 1004, 1006, 1008, 1024, 1010, 1014, 1016,
                         1012, 1026, 1018, 1019, 1020, 1021, 1022, 1023, 1,    5,    2};
    // Walks Qt's focus chain from the name box. Widgets that take no focus, are hidden or are not
    // direct children of the dialog are skipped, since the chain also holds inner parts such as
    // the combo box's own line edit.
    QWidget* w = d.Control(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
      w = w->nextInFocusChain();
      while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&d) || w->parent() != &d)
        w = w->nextInFocusChain();
      EXPECT_EQ(w, d.Control(order[i])) << "after " << order[i - 1];
    }
  });
  EXPECT_FALSE(f.dialogs.SettingsDialogOpen());
}

TEST_F(LayoutDialogTest, TypingAListedNameLoadsItAndKeepsTheTypedCase) {
  Run([&](CLayoutDialog& d) {
    Type(d, "a4port2");
    EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "a4port2");
    EXPECT_EQ(Edit(d, IDC_DAN)->text(), "2") << "A4Port2 has two text columns";
    EXPECT_EQ(Names(d)->currentText(), "a4port2");
    EXPECT_FALSE(Names(d)->lineEdit()->hasSelectedText());
    Click(d, 2);
  });
}

TEST_F(LayoutDialogTest, NewNameAndOkSavesANewSetListedNextTime) {
  EXPECT_TRUE(Run([&](CLayoutDialog& d) {
    Type(d, "Mine");
    Edit(d, IDC_COL)->setText("120");
    Click(d, 1);
  }));
  EXPECT_EQ(Stored("Mine", "Col"), "120");
  EXPECT_NE(Stored("Mine", "Font"), "<none>") << "the font and printer go with it";
  Run([&](CLayoutDialog& d) {
    EXPECT_NE(Names(d)->findText("Mine"), -1);
    Click(d, 2);
  });
}

// In each case OK must leave the dialog open with the bad text selected and focused, so the script
// ends with Cancel and Run returns false. The limits are checked from both sides: 5 is below 10,
// and 100 is above 99.
TEST_F(LayoutDialogTest, ReadBackMessagesStopAtTheFailingEdit) {
  const std::string col_before = Stored("Default", "Col");
  const struct {
    int id;
    const char* text;
    std::string message;
  } cases[] = {
      {IDC_COL, "5", "10 から 999 までの整数を入力してください。"},
      {IDC_ROW, "abc", "整数を入力してください。"},
      {IDC_DAN, "100", "1 から 99 までの整数を入力してください。"},
      {IDC_SPACE_DAN, "0", "1 から 999 までの整数を入力してください。"},
  };
  for (const auto& c : cases) {
    f.messages.clear();
    const bool ok = Run([&](CLayoutDialog& d) {
      Edit(d, c.id)->setText(c.text);
      Edit(d, IDC_TAB)->setText("8");
      Click(d, 1);
      EXPECT_TRUE(d.isVisible()) << "OK refused";
      EXPECT_EQ(d.focusWidget(), Edit(d, c.id));
      EXPECT_EQ(Edit(d, c.id)->selectedText(), c.text);
      Click(d, 2);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.messages, std::vector<std::string>{c.message}) << c.text;
    EXPECT_EQ(Stored("Default", "Col"), col_before) << "nothing saved";
  }
}

TEST_F(LayoutDialogTest, FieldsBeforeTheFailingEditAreTakenTheOnesAfterAreNot) {
  // A reference to the live set, not a copy, so the same variable shows what Apply stored and,
  // after Run, what Cancel restored.
  CDeviceSet& set = f.app->m_dlgDeviceSet.Set();
  const int tab_before = set.Tab;
  Run([&](CLayoutDialog& d) {
    Edit(d, IDC_COL)->setText("50");
    Edit(d, IDC_ROW)->setText("x");
    // One more than the current value, so the check on Tab would notice if reading went on past
    // the bad row.
    Edit(d, IDC_TAB)->setText(QString::number(tab_before + 1));
    Click(d, IDC_APPLY);
    EXPECT_EQ(set.Col, 50);
    EXPECT_EQ(set.Tab, tab_before);
    // Out of range: the number is stored, then refused.
    Edit(d, IDC_ROW)->setText("5");
    Click(d, IDC_APPLY);
    EXPECT_EQ(set.Row, 5);
    Click(d, 2);
  });
  // Cancel brings back the set as stored.
  EXPECT_NE(set.Col, 50);
}

// The spin control's low end is 0 although the read-back accepts only 1 to 999 for this edit.
// Stepping down from 1 gives 0, and a second step stays there.
TEST_F(LayoutDialogTest, SpinStepsBelowTheFieldsRange) {
  Run([&](CLayoutDialog& d) {
    Edit(d, IDC_SPACE_DAN)->setText("1");
    d.ControlAs<platform::UpDownControl>(1027)->Step(-1);
    EXPECT_EQ(Edit(d, IDC_SPACE_DAN)->text(), "0");
    d.ControlAs<platform::UpDownControl>(1027)->Step(-1);
    EXPECT_EQ(Edit(d, IDC_SPACE_DAN)->text(), "0");
    Click(d, 2);
  });
}

TEST_F(LayoutDialogTest, DeleteStepsToThePreviousSetAndRemovesTheKey) {
  Run([&](CLayoutDialog& d) {
    Names(d)->setCurrentIndex(Names(d)->findText("A4Port2"));
    // QComboBox emits activated only when a user chooses an item, not on setCurrentIndex, so the
    // script emits it to make the dialog load the set.
    emit Names(d)->activated(Names(d)->currentIndex());
    EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "A4Port2");
    Click(d, IDC_DELETE);
    EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "A4Port");
    EXPECT_EQ(Names(d)->findText("A4Port2"), -1);
    // From the first listed set the step wraps to the last.
    Click(d, IDC_DELETE);
    EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "Default");
    EXPECT_EQ(Names(d)->findText("A4Port"), -1);
    Click(d, 2);
  });
  // The script left with Cancel, yet both sets must be gone: deleting takes effect at once and is
  // not undone.
  const auto names = f.app->m_dlgDeviceSet.ListSets();
  EXPECT_EQ(std::count(names.begin(), names.end(), "A4Port2"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "A4Port"), 0);
}

TEST_F(LayoutDialogTest, BrowseKeepsTheFilePatternAndStartsInTheFolder) {
  std::string title, start;
  f.dialogs.folder = [&](const std::string& t, const std::string& s) {
    EXPECT_TRUE(f.dialogs.SettingsDialogOpen());
    title = t;
    start = s;
    return std::string("/srv/inbox");
  };
  Run([&](CLayoutDialog& d) {
    Edit(d, IDC_FOLDER)->setText("/home/u/spool/*.txt");
    Click(d, IDC_BROWSE);
    EXPECT_EQ(title, "\"Default\"の常駐位置を指定");
    EXPECT_EQ(start, "/home/u/spool");
    EXPECT_EQ(Edit(d, IDC_FOLDER)->text(), "/srv/inbox/*.txt");
    Edit(d, IDC_FOLDER)->setText("");
    Click(d, IDC_BROWSE);
    EXPECT_EQ(start, "");
    EXPECT_EQ(Edit(d, IDC_FOLDER)->text(), "/srv/inbox/");
    Click(d, 2);
  });
}

// Choosing a set makes it current at once, before OK, so Cancel has to return to the set that was
// current when the dialog opened.
TEST_F(LayoutDialogTest, CancelAfterChoosingAnotherSetGoesBack) {
  Run([&](CLayoutDialog& d) {
    Names(d)->setCurrentIndex(Names(d)->findText("A4PortSmall"));
    emit Names(d)->activated(Names(d)->currentIndex());
    EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "A4PortSmall");
    Click(d, 2);
  });
  EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Name, "Default");
}

TEST_F(LayoutDialogTest, HeadlessActsCancelled) {
  // With no way to wait for a user, the command must return false, the same answer as Cancel.
  f.dialogs.can_wait = false;
  EXPECT_FALSE(f.app->RunSettingsCommand(ID_LAYOUT, f.app->m_pMainWnd));
}

}  // namespace
}  // namespace folvet
