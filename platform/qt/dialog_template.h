// The one builder of dialogs from templates (platform/dialog_template.h) for both
// programs: positions and sizes in dialog units are converted with the dialog font's
// average character width and height, so controls, tab order and the row arithmetic of
// a dialog match its template; then the dialog is fitted to its texts (platform/
// dialog_fit.h): a control narrower than its text or value grows, what stands beside or
// below it moves along, with the style's spacing and margins. The dialog owns its
// controls; GUI thread only.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog_template.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace platform {

// Average width of "A".."Z" "a".."z" and the line height of a font, in pixels.
struct DialogBaseUnits {
  int cx = 0;
  int cy = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The font of a template: the application's (interface) font at the template's points.
// The face the template names is not used, so that dialogs, menus and message boxes
// share one font.
QFont DialogFont(int points);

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

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  // The icons of kIcon controls, by resource id (a program's own icon table).
  using IconSource = std::function<QIcon(int id)>;

  // Controls are made in template order, which is also the tab order. Controls with an
  // id are named "control<id>" for tests and style sheets.
  TemplateDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr,
                 const IconSource& icons = {});

  // nullptr for an id the template does not have.
  QWidget* Control(int id) const;
  template <typename T>
  T* ControlAs(int id) const {
    return qobject_cast<T*>(Control(id));
  }
  void SetControlText(int id, const std::string& text);
  std::string ControlText(int id) const;
  const DialogBaseUnits& base_units() const { return units_; }
  // Vertical dialog units in pixels (for moving rows).
  int DialogUnitsY(int units) const { return units * units_.cy / 8; }

  // The template as built (with added controls) and its widgets, in the same order.
  const DialogTemplate& dialog_template() const { return tmpl_; }
  const std::vector<QWidget*>& widgets() const { return widgets_; }

  // Adds a control after the template's ones (last in the tab order) and fits again.
  QWidget* AddControl(const DialogControl& control);

  // Lays the controls out again from the template for the texts and values they show
  // now, and sizes the dialog around them. The dialog fits itself when made; a dialog
  // that fills in its texts afterwards calls this once they are in, before it moves,
  // hides or resizes controls on its own.
  void FitToTexts();

 private:
  QWidget* Make(const DialogControl& control);

  DialogTemplate tmpl_;
  std::vector<QWidget*> widgets_;
  std::map<int, QWidget*> controls_;
  DialogBaseUnits units_;
  QLabel* pending_buddy_ = nullptr;
  QLineEdit* last_edit_ = nullptr;
  IconSource icons_;
};

}  // namespace platform
