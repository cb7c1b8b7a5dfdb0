// Dialogs of the printing and output-set layer built from their templates in dialog
// units: edits, combo boxes, up-down controls bound to an edit, check boxes, group
// boxes and progress bars besides labels and buttons. Controls are made in template
// order, which is also the tab order; the dialog owns them.
#pragma once

#include <QDialog>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "folvet/ui/dialogs/dialog_template.h"

class QLineEdit;
class QToolButton;

namespace folvet {

struct ControlSpec {
  enum Kind {
    kLabel,
    kEdit,
    kCombo,  // editable drop-down with a sorted list
    kPushButton,
    kDefPushButton,
    kCheckBox,
    kGroupBox,
    kUpDown,  // attaches itself to the edit made just before it
    kProgress,
  };
  Kind kind = kLabel;
  int id = -1;  // -1: no id
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogSpec {
  int id = 0;
  std::string caption;
  std::string font_face;
  int font_points = 9;
  int cx = 0, cy = 0;
  std::vector<ControlSpec> controls;
};

// An up-down control: its arrows and the arrow keys in its edit step the number shown in
// the edit within its range and write it back in decimal.
class UpDownControl : public QWidget {
  Q_OBJECT
 public:
  UpDownControl(QLineEdit* buddy, QWidget* parent);
  void SetRange(int low, int high);
  int low() const { return low_; }
  int high() const { return high_; }
  QLineEdit* buddy() const { return buddy_; }
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_;
  QToolButton* up_;
  QToolButton* down_;
  int low_ = 0;
  int high_ = 100;
};

class SpecDialog : public QDialog {
  Q_OBJECT
 public:
  SpecDialog(const DialogSpec& spec, QWidget* parent = nullptr);
  QWidget* Control(int id) const;
  template <typename T>
  T* Get(int id) const {
    return qobject_cast<T*>(Control(id));
  }

 private:
  std::map<int, QWidget*> controls_;
};

}  // namespace folvet
