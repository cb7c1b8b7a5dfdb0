/*
 * Builds a fixed-size dialog from a resource template and gives access to its controls by id. The
 * constructor sets the font, derives the base units from it, then makes and places the controls
 * with those units. Text access goes through Control and handles labels and push buttons, which is
 * how the about box puts in its version string.
 */
#include "folvet/ui/dialogs/dialog_template.h"

#include <QLabel>
#include <QPushButton>

#include "folvet/ui/icons.h"
#include "folvet/res/resource.h"

namespace folvet {

TemplateDialog::TemplateDialog(const res::DialogTemplate& tmpl, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(tmpl.caption));
  setFont(DialogFont(tmpl.font_face, tmpl.font_points));
  units_ = BaseUnitsOf(font());
  setFixedSize(DialogUnitsToPixels(units_, 0, 0, tmpl.cx, tmpl.cy).size());
  for (const res::DialogControl& c : tmpl.controls) {
    QWidget* w = nullptr;
    const QString text = QString::fromStdString(c.text);
    switch (c.kind) {
      case res::DialogControl::kIcon: {
        auto* label = new QLabel(this);
        const QRect r = DialogUnitsToPixels(units_, c.x, c.y, c.cx, c.cy);
        // An icon control's text holds the number of its icon resource. The pixmap is asked for at
        // no more than 32 by 32: a 40 by 30 control requests 32 by 30.
        label->setPixmap(LoadIconResource(text.toInt()).pixmap(r.size().boundedTo(QSize(32, 32))));
        w = label;
        break;
      }
      case res::DialogControl::kStatic:
        w = new QLabel(text, this);
        break;
      case res::DialogControl::kDefPushButton:
      case res::DialogControl::kPushButton: {
        auto* button = new QPushButton(text, this);
        const bool is_default = c.kind == res::DialogControl::kDefPushButton;
        button->setDefault(is_default);
        button->setAutoDefault(is_default);
        // OK and Cancel are the only buttons wired here; one with another id needs its own
        // connection, found through Control.
        if (c.id == res::IDOK) connect(button, &QPushButton::clicked, this, &QDialog::accept);
        if (c.id == res::IDCANCEL) connect(button, &QPushButton::clicked, this, &QDialog::reject);
        w = button;
        break;
      }
    }
    w->setGeometry(DialogUnitsToPixels(units_, c.x, c.y, c.cx, c.cy));
    // A control with a negative id is shown but cannot be looked up.
    if (c.id >= 0) controls_[c.id] = w;
  }
}

QWidget* TemplateDialog::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void TemplateDialog::SetControlText(int id, const std::string& text) {
  QWidget* w = Control(id);
  // qobject_cast yields null for a null pointer or another widget type, so an unknown id changes
  // nothing.
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(QString::fromStdString(text));
  if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(QString::fromStdString(text));
}

std::string TemplateDialog::ControlText(int id) const {
  QWidget* w = Control(id);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().toStdString();
  return std::string();
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : TemplateDialog(*res::FindDialog(res::IDD_ABOUTBOX), parent) {
  m_strVersion = res::LoadString(res::IDS_VERSION);
  SetControlText(res::IDC_VERSION, m_strVersion);
}

}  // namespace folvet
