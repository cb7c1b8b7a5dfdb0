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

namespace folvet {

// Average width of "A".."Z" "a".."z" and the line height of a font, in pixels.
struct DialogBaseUnits {
  int cx = 0;
  int cy = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The font of a template: its face through the Japanese font substitutions, its points.
QFont DialogFont(const std::string& face, int points);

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
