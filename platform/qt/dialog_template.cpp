#include "platform/qt/dialog_template.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace platform {

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics fm(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  DialogBaseUnits u;
  u.cx = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
  u.cy = fm.height();
  return u;
}

QRect DialogUnitsToPixels(const DialogBaseUnits& u, int x, int y, int cx, int cy) {
  return QRect(x * u.cx / 4, y * u.cy / 8, cx * u.cx / 4, cy * u.cy / 8);
}

QFont DialogFont(int points) {
  QFont font = QApplication::font();
  if (points > 0) font.setPointSize(points);
  return font;
}

UpDownControl::UpDownControl(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  setFocusPolicy(Qt::NoFocus);
  if (buddy_) buddy_->installEventFilter(this);
}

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
  value = std::clamp(value + delta, low_, high_);
  buddy_->setText(QString::number(value));
}

void UpDownControl::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Makes control `c` at `r` (pixels); a control whose place depends on another one (an
// up-down beside its edit, a combo box's closed height) corrects `r`.
QWidget* MakeControl(const DialogControl& c, const DialogBaseUnits& units, QLineEdit* last_edit,
                     const TemplateDialog::IconSource& icons, QRect& r, QWidget* parent) {
  const QString text = QString::fromStdString(c.text);
  switch (c.kind) {
    case DialogControl::kStatic:
      return new QLabel(text, parent);
    case DialogControl::kIcon: {
      auto* label = new QLabel(parent);
      if (icons) label->setPixmap(icons(text.toInt()).pixmap(r.size().boundedTo(QSize(32, 32))));
      return label;
    }
    case DialogControl::kEdit: {
      if (c.style & DialogControl::kMultiLine) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(c.style & DialogControl::kReadOnly);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        return edit;
      }
      auto* edit = new QLineEdit(text, parent);
      edit->setReadOnly(c.style & DialogControl::kReadOnly);
      return edit;
    }
    case DialogControl::kCombo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setMaxVisibleItems(std::max(1, c.cy / 8 - 1));
      r.setHeight(DialogUnitsToPixels(units, 0, 0, 0, 13).height());
      return combo;
    }
    case DialogControl::kPushButton:
    case DialogControl::kDefPushButton: {
      auto* button = new QPushButton(text, parent);
      const bool is_default = c.kind == DialogControl::kDefPushButton;
      button->setDefault(is_default);
      button->setAutoDefault(is_default);
      return button;
    }
    case DialogControl::kCheckBox:
      return new QCheckBox(text, parent);
    case DialogControl::kGroupBox: {
      auto* box = new QGroupBox(text, parent);
      box->setFocusPolicy(Qt::NoFocus);
      return box;
    }
    case DialogControl::kUpDown: {
      // It sits at its edit's right edge, as the template places it.
      if (last_edit) {
        const QRect e = last_edit->geometry();
        r = QRect(e.right() + 1 - r.width(), e.top(), r.width(), e.height());
      }
      return new UpDownControl(last_edit, parent);
    }
    case DialogControl::kProgress: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      return bar;
    }
  }
  return new QWidget(parent);
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* parent, const IconSource& icons)
    : QDialog(parent) {
  setWindowTitle(QString::fromStdString(tmpl.caption));
  setFont(DialogFont(tmpl.font_points));
  units_ = BaseUnitsOf(font());
  const QSize size = DialogUnitsToPixels(units_, 0, 0, tmpl.cx, tmpl.cy).size();
  if (tmpl.fixed_size) {
    setFixedSize(size);
  } else {
    resize(size);
  }
  QLabel* pending_buddy = nullptr;
  QLineEdit* last_edit = nullptr;
  for (const DialogControl& c : tmpl.controls) {
    QRect r = DialogUnitsToPixels(units_, c.x, c.y, c.cx, c.cy);
    QWidget* w = MakeControl(c, units_, last_edit, icons, r, this);
    w->setGeometry(r);
    if (c.style & DialogControl::kHidden) w->hide();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) last_edit = edit;
    // A label's mnemonic moves the focus to the control that follows it.
    if (pending_buddy && c.kind != DialogControl::kStatic) {
      pending_buddy->setBuddy(w);
      pending_buddy = nullptr;
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && c.text.find('&') != std::string::npos) {
      pending_buddy = label;
    }
    if (c.id >= 0) {
      w->setObjectName(QString("control%1").arg(c.id));
      controls_[c.id] = w;
    }
  }
  // Group boxes are drawn behind the controls they frame.
  for (QGroupBox* box : findChildren<QGroupBox*>()) box->lower();
}

QWidget* TemplateDialog::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void TemplateDialog::SetControlText(int id, const std::string& text) {
  const QString q = QString::fromStdString(text);
  QWidget* w = Control(id);
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(q);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(q);
  if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(q);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(q);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) edit->setPlainText(q);
}

std::string TemplateDialog::ControlText(int id) const {
  QWidget* w = Control(id);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) return edit->toPlainText().toStdString();
  return std::string();
}

}  // namespace platform
