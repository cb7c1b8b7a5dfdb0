// Dialog templates as plain data: the caption, font and size of a dialog and its controls
// in dialog units (x: a quarter of the font's average character width, y: an eighth of
// its height), in tab order. Resource tables of both programs hold them without Qt;
// platform/qt/dialog_template.h builds a dialog from one. Immutable data, any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

// One control of a template. Style bits say what differs from the kind's usual form.
struct DialogControl {
  enum Kind {
    kStatic,  // a label; an "&" in its text gives the focus to the next control
    kIcon,    // a picture; `text` is the icon's resource id in decimal
    kEdit,
    kCombo,  // editable drop-down; `cy` is the height of the open list
    kPushButton,
    kDefPushButton,
    kCheckBox,
    kGroupBox,  // drawn behind the controls it frames, never takes the focus
    kUpDown,    // arrows bound to the edit made just before it, at that edit's right edge
    kProgress,
  };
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
  // A fixed-size dialog keeps the template's size; otherwise it starts at that size and
  // its owner may resize it.
  bool fixed_size = true;
};

}  // namespace platform
