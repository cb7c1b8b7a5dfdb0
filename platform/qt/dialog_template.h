// Dialogs built from templates in dialog units: positions and sizes are converted with
// the dialog font's average character width and height, so controls, tab order and the
// row arithmetic of a dialog match its template. The dialog owns its controls.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <map>
#include <string>
#include <vector>

namespace platform {

// One control of a template. Style bits say what differs from the kind's usual form.
struct DialogControl {
  enum Kind { kStatic, kEdit, kPushButton, kDefPushButton, kCheckBox, kGroupBox };
  enum Style : unsigned {
    kNone = 0,
    kHidden = 1,
    kReadOnly = 2,
    kMultiLine = 4,  // an edit with several lines and a vertical scroll bar
  };
  Kind kind = kStatic;
  int id = -1;       // -1 for controls nobody addresses
  std::string text;  // "&" marks the mnemonic
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned style = kNone;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  std::string font_face;
  int font_points = 9;
  int cx = 0, cy = 0;
  std::vector<DialogControl> controls;  // in tab order; later controls lie on top
};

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
  TemplateDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);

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

 private:
  std::map<int, QWidget*> controls_;
  DialogBaseUnits units_;
};

}  // namespace platform
