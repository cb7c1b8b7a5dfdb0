// The layout dialog as the keyboard meets it: Enter right after opening presses OK, long
// texts show their start, and the folder field says that it needs a file pattern.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

using testing::AppFixture;

// Sends both events straight to the target and returns after they are handled, so a caller can
// check the result at once without running the event loop.
void Press(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

TEST(LayoutDialogKeysTest, EnterRightAfterOpeningPressesOk) {
  // The main Enter key and the keypad's have different Qt codes. Each gets a fresh fixture and
  // dialog, because the first accept closes the dialog.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    AppFixture f;
    ASSERT_TRUE(f.Start({"/A4Port2"}));
    CLayoutDialog dlg(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs, nullptr);
    dlg.show();
    QApplication::processEvents();
    QComboBox* names = dlg.ControlAs<QComboBox>(IDC_SET_NAME);
    // hasFocus() needs an active window, which a test run may not get; focusWidget() still names
    // the child that would receive the keys.
    ASSERT_TRUE(names->hasFocus() || names->lineEdit()->hasFocus() || dlg.focusWidget() == names);
    Press(names->lineEdit(), key);
    EXPECT_FALSE(dlg.isVisible()) << key;
    // Cancel would hide the dialog too; only the result tells OK apart.
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << key;
  }
}

TEST(LayoutDialogKeysTest, LongTextsShowTheirStartAndTheFolderAsksForAPattern) {
  AppFixture f;
  ASSERT_TRUE(f.Start({"/A4Port"}));
  const std::string folder = "/home/someone/a rather long folder name/that goes on/and on/*.*";
  // Set before the dialog is built, which takes its field texts from this set.
  f.app->m_dlgDeviceSet.Set().Folder = folder;
  f.app->m_dlgDeviceSet.Set().FooterCenter = "%f a long footer text that is wider than its field";
  CLayoutDialog dlg(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs, nullptr);
  dlg.show();
  QApplication::processEvents();
  for (int id : {IDC_FOLDER, IDC_FOOTER_CENTER}) {
    QLineEdit* edit = dlg.ControlAs<QLineEdit>(id);
    // QLineEdit's setText leaves the cursor at the end, scrolling a long text so that its start is
    // hidden.
    EXPECT_EQ(edit->cursorPosition(), 0) << id;
  }
  EXPECT_EQ(dlg.ControlAs<QLineEdit>(IDC_FOLDER)->text().toStdString(), folder);
  const std::string hint = res::LoadString(res::IDS_FOLDER_PATTERN_HINT);
  // Keeps the tool tip comparison below from passing with two empty texts.
  EXPECT_NE(hint.find("*.*"), std::string::npos);
  EXPECT_EQ(dlg.ControlAs<QLineEdit>(IDC_FOLDER)->toolTip().toStdString(), hint);
  dlg.reject();
}

}  // namespace
}  // namespace folvet
