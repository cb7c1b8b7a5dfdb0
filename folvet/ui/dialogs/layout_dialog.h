// The layout settings dialog (dialog 130, "配置の設定"): the modal face of the current
// output set. Its controls are bound to the set's fields; choosing a name loads that set
// at once, and its buttons save (Apply, OK), delete, browse for the watched folder or
// go back to the set current at opening (Cancel). Borrows the set, the profile and the
// dialogs (Browse asks for the folder through them).
#pragma once

#include <string>

#include "folvet/outputset/device_set_dlg.h"
#include "platform/profile.h"
#include "platform/qt/dialog_template.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace folvet {

class Dialogs;

// Control ids of dialog 130.
enum LayoutControl {
  IDC_SET_NAME = 1001,
  IDC_DELETE = 3,
  IDC_APPLY = 5,
  IDC_RESIDENT = 1034,
  IDC_FOLDER = 1028,
  IDC_BROWSE = 1029,
  IDC_COL = 1004,
  IDC_ROW = 1006,
  IDC_DAN = 1008,
  IDC_TAB = 1024,
  IDC_SPACE_ABOVE = 1010,
  IDC_SPACE_LEFT = 1014,
  IDC_SPACE_RIGHT = 1016,
  IDC_SPACE_BELOW = 1012,
  IDC_SPACE_DAN = 1026,
  IDC_HEADER_LEFT = 1018,
  IDC_HEADER_CENTER = 1019,
  IDC_HEADER_RIGHT = 1020,
  IDC_FOOTER_LEFT = 1021,
  IDC_FOOTER_CENTER = 1022,
  IDC_FOOTER_RIGHT = 1023,
};

class CLayoutDialog : public platform::TemplateDialog {
  Q_OBJECT
 public:
  CLayoutDialog(CDeviceSetDlg& sets, const platform::AppProfile& profile, Dialogs& dialogs,
                QWidget* parent = nullptr);

  // Writes the fields into the controls (false) or reads them back (true). Reading
  // stops at the first control that fails: its message is shown, that edit gets the
  // focus with its text selected, and the result is false.
  bool UpdateData(bool save_and_validate);

  void OnNameEdited();
  void OnNameChosen(int index);
  void OnDelete();
  void OnBrowse();
  void OnApply();
  void accept() override;  // OK
  void reject() override;  // Cancel

 protected:
  void showEvent(QShowEvent* event) override;
  // Enter in the name's edit presses OK, as in every other control: the editable combo
  // box would take it for itself the first time.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* Edit(int id) const;
  bool ReadInt(int id, int low, int high, int& field);
  void WriteName();
  // The grid the typed numbers give, under the fields; typing updates it.
  void ShowGrid();
  // Before a save: a layout that leaves no room is said, and kept only when the user
  // says so. True to go on saving.
  bool ConfirmRoom();

  CDeviceSetDlg& sets_;
  const platform::AppProfile& profile_;
  Dialogs& dialogs_;
  QComboBox* name_;
  QLabel* grid_;
  bool writing_ = false;
};

// Runs the dialog modally; true when it ended with OK. While it is open,
// dialogs.SettingsDialogOpen() is true. When dialogs cannot wait it acts as cancelled.
bool RunLayoutDialog(CDeviceSetDlg& sets, const platform::AppProfile& profile, Dialogs& dialogs,
                     QWidget* parent);

}  // namespace folvet
