#include "platform/qt/dialog_template.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/qt/qt_font.h"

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

QFont DialogFont(const std::string& face, int points) {
  QFont font(SubstituteFaceName(face));
  font.setPointSize(points);
  return font;
}

namespace {

QWidget* MakeControl(const DialogControl& c, QWidget* parent) {
  const QString text = QString::fromStdString(c.text);
  switch (c.kind) {
    case DialogControl::kStatic:
      return new QLabel(text, parent);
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
  }
  return new QWidget(parent);
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(tmpl.caption));
  setFont(DialogFont(tmpl.font_face, tmpl.font_points));
  units_ = BaseUnitsOf(font());
  resize(DialogUnitsToPixels(units_, 0, 0, tmpl.cx, tmpl.cy).size());
  QLabel* pending_buddy = nullptr;
  for (const DialogControl& c : tmpl.controls) {
    QWidget* w = MakeControl(c, this);
    w->setGeometry(DialogUnitsToPixels(units_, c.x, c.y, c.cx, c.cy));
    if (c.style & DialogControl::kHidden) w->hide();
    // A label's mnemonic moves the focus to the control that follows it.
    if (pending_buddy && c.kind != DialogControl::kStatic) {
      pending_buddy->setBuddy(w);
      pending_buddy = nullptr;
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && c.text.find('&') != std::string::npos) {
      pending_buddy = label;
    }
    if (c.id >= 0) controls_[c.id] = w;
  }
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
