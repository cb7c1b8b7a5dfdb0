// Dialogs built from their templates in dialog units: positions and sizes are converted
// with the dialog font's average character width and height, as the templates expect,
// so controls, tab order and spacing match the template. The dialog owns its controls.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <map>
#include <string>

#include "folvet/res/resources.h"
#include "platform/qt/dialog_template.h"

namespace folvet {

// Dialog units are measured the same way for every dialog of ours.
using platform::BaseUnitsOf;
using platform::DialogBaseUnits;
using platform::DialogFont;
using platform::DialogUnitsToPixels;

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  // The template must exist in the resource tables (FindDialog); the controls are made
  // in template order, which is also the tab order.
  TemplateDialog(const res::DialogTemplate& tmpl, QWidget* parent = nullptr);

  QWidget* Control(int id) const;
  void SetControlText(int id, const std::string& text);
  std::string ControlText(int id) const;
  const DialogBaseUnits& base_units() const { return units_; }

 private:
  std::map<int, QWidget*> controls_;
  DialogBaseUnits units_;
};

// The about box (dialog 100): the version string 130 in static text 1035.
class CAboutDlg : public TemplateDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  std::string m_strVersion;
};

}  // namespace folvet
