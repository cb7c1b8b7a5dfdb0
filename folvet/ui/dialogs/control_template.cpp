/*
 * Turns a DialogSpec into live widgets in one pass: each rectangle is converted from dialog units
 * with the dialog's font, and controls with an id go into the map that Control and Get search. The
 * pass remembers the last edit it made, so an up-down control must come after its edit in the
 * list. Once built, the up-down works without the dialog, through its two buttons and an event
 * filter on the edit.
 */
#include "folvet/ui/dialogs/control_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace folvet {

UpDownControl::UpDownControl(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // The arrows take no focus, so the caret stays in the edit while they are clicked or held
    // down.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  setFocusPolicy(Qt::NoFocus);
  if (buddy_) buddy_->installEventFilter(this);
}

// low must not exceed high, because std::clamp in Step requires it. The number in the edit stays
// as it is until the next step.
void UpDownControl::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
}

void UpDownControl::Step(int delta) {
  if (!buddy_) return;
  bool ok = false;
  int value = buddy_->text().trimmed().toInt(&ok);
  // An edit that does not hold a number steps from the end of the range nearest to it.
  if (!ok) value = delta > 0 ? low_ - 1 : high_ + 1;
  // The clamp follows the step: with 0 to 100, 100 stays 100 going up, and an empty edit gives -1
  // + 1 = 0 going up or 101 - 1 = 100 going down.
  value = std::clamp(value + delta, low_, high_);
  buddy_->setText(QString::number(value));
}

void UpDownControl::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower arrow takes the odd pixel: height 21 is split into 10 and 11.
  down_->setGeometry(0, half, width(), height() - half);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // True consumes the key, so the edit does not handle it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

SpecDialog::SpecDialog(const DialogSpec& spec, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(spec.caption));
  setFont(DialogFont(spec.font_face, spec.font_points));
  // The font has to be set first, since all positions and sizes are scaled by it.
  const DialogBaseUnits units = BaseUnitsOf(font());
  setFixedSize(DialogUnitsToPixels(units, 0, 0, spec.cx, spec.cy).size());
  QLineEdit* last_edit = nullptr;
  for (const ControlSpec& c : spec.controls) {
    const QString text = QString::fromStdString(c.text);
    QRect r = DialogUnitsToPixels(units, c.x, c.y, c.cx, c.cy);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlSpec::kLabel:
        w = new QLabel(text, this);
        break;
      case ControlSpec::kEdit: {
        auto* edit = new QLineEdit(this);
        last_edit = edit;
        w = edit;
        break;
      }
      case ControlSpec::kCombo: {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A combo's template height covers its open list: cy 56 gives 56 / 8 - 1 = 6 rows, never
        // fewer than one. The closed box gets a height of 13 units instead.
        combo->setMaxVisibleItems(std::max(1, c.cy / 8 - 1));
        r.setHeight(DialogUnitsToPixels(units, 0, 0, 0, 13).height());
        w = combo;
        break;
      }
      case ControlSpec::kPushButton:
      case ControlSpec::kDefPushButton: {
        auto* button = new QPushButton(text, this);
        const bool is_default = c.kind == ControlSpec::kDefPushButton;
        button->setDefault(is_default);
        button->setAutoDefault(is_default);
        w = button;
        break;
      }
      case ControlSpec::kCheckBox:
        w = new QCheckBox(text, this);
        break;
      case ControlSpec::kGroupBox: {
        auto* box = new QGroupBox(text, this);
        box->setFocusPolicy(Qt::NoFocus);
        w = box;
        break;
      }
      case ControlSpec::kUpDown: {
        auto* spin = new UpDownControl(last_edit, this);
        // It sits at its edit's right edge, as the template places it.
        if (last_edit) {
          const QRect e = last_edit->geometry();
          // QRect::right() is the last pixel inside, hence the + 1: an edit ending at 59 and a 12
          // pixel wide control give x = 48, so both end at 59.
          r = QRect(e.right() + 1 - r.width(), e.top(), r.width(), e.height());
        }
        w = spin;
        break;
      }
      case ControlSpec::kProgress: {
        auto* bar = new QProgressBar(this);
        bar->setTextVisible(false);
        w = bar;
        break;
      }
    }
    w->setGeometry(r);
    if (c.id >= 0) {
      w->setObjectName(QString("control%1").arg(c.id));
      controls_[c.id] = w;
    }
  }
  // Group boxes are drawn behind the controls they frame.
  for (QGroupBox* box : findChildren<QGroupBox*>()) box->lower();
}

QWidget* SpecDialog::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

}  // namespace folvet
