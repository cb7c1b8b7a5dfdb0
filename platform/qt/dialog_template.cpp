/*
 * Builds a Qt dialog from a template whose places and sizes are in dialog units, then enlarges it
 * where texts need more room. The constructor sets the font, derives the base units from it and
 * passes each control to Make, which creates the widget and records it. FitToTexts goes back to
 * the template's units, measures the widgets, lets FitDialog work out the places and applies them.
 * tmpl_.controls and widgets_ run in parallel: index i means the same control in both, and in the
 * boxes and places as well. Make carries the last edit and a waiting label from call to call, so
 * the order of controls matters.
 */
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
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>

#include "platform/dialog_fit.h"

namespace platform {

// The width is the average letter width, rounded. Dividing the 52 letters' width by 26 gives twice
// the average, and adding 1 before halving rounds it: 338 pixels give 13, then 14 / 2 = 7 for an
// average of 6.5.
DialogBaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics fm(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  DialogBaseUnits u;
  u.cx = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
  u.cy = fm.height();
  return u;
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. Multiplying first keeps the fraction until the end: with a base of 7 by 15, a control 50
// by 14 units becomes 350 / 4 = 87 by 210 / 8 = 26 pixels.
QRect DialogUnitsToPixels(const DialogBaseUnits& u, int x, int y, int cx, int cy) {
  return QRect(x * u.cx / 4, y * u.cy / 8, cx * u.cx / 4, cy * u.cy / 8);
}

// A size of 0 or less keeps the application font's own size, since setPointSize needs a positive
// number.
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
    // The arrows take no focus, so a click leaves the cursor in the edit. The Up and Down keys
    // pressed there arrive through the event filter installed below.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  setFocusPolicy(Qt::NoFocus);
  if (buddy_) buddy_->installEventFilter(this);
}

// The text in the edit is not touched; a value outside the new range is corrected at the next
// step. low must not exceed high, as std::clamp requires.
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
  // The clamp also brings back numbers typed outside the range: with 1 to 10, a text of 50 and an
  // up step give 51, then 10. An empty edit gives 0 + 1 = 1 going up and 11 - 1 = 10 going down.
  value = std::clamp(value + delta, low_, high_);
  // setText emits textChanged but not textEdited, so code that must notice steps has to connect to
  // the former.
  buddy_->setText(QString::number(value));
}

void UpDownControl::resizeEvent(QResizeEvent*) {
  // With an odd height the spare pixel goes to the lower arrow: 21 splits into 10 and 11.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // Returning true stops the key here, so the edit does not handle it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Qt's line edits keep this many pixels between their frame and the text on each side
// and draw a one-pixel cursor after the last character.
constexpr int kLineEditTextMargin = 2;
constexpr int kCursorWidth = 1;
// A combo box's closed height in dialog units; the template's height is its open list.
constexpr int kComboClosedHeight = 13;

QWidget* MakeWidget(const DialogControl& c, QLineEdit* last_edit,
                    const TemplateDialog::IconSource& icons, const QSize& size, QWidget* parent) {
  const QString text = QString::fromStdString(c.text);
  switch (c.kind) {
    case DialogControl::kStatic: {
      auto* label = new QLabel(text, parent);
      // A label the template makes two lines high or more wraps its words.
      label->setWordWrap(c.cy >= 16);
      return label;
    }
    case DialogControl::kIcon: {
      auto* label = new QLabel(parent);
      // An icon control's text holds the icon's number; text that is not a number gives 0. The
      // picture is asked for at the control's size but at most 32 by 32, so a place of 40 by 20
      // asks for 32 by 20. Without an icon source the label stays empty.
      if (icons) label->setPixmap(icons(text.toInt()).pixmap(size.boundedTo(QSize(32, 32))));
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
      // Pressing Enter in the field must not add the typed text to the list.
      combo->setInsertPolicy(QComboBox::NoInsert);
      // A line of text is eight units high, so a height of 80 gives 80 / 8 - 1 = 9 visible rows.
      // Heights under 24 give one row.
      combo->setMaxVisibleItems(std::max(1, c.cy / 8 - 1));
      return combo;
    }
    case DialogControl::kPushButton:
    case DialogControl::kDefPushButton: {
      auto* button = new QPushButton(text, parent);
      const bool is_default = c.kind == DialogControl::kDefPushButton;
      button->setDefault(is_default);
      // In a dialog, Qt makes push buttons auto-default unless told otherwise, and Enter would
      // then press whichever has the focus. Turning it off keeps Enter for the template's default
      // button.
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
    // The arrows belong to the line edit made last before them, so the template must list the edit
    // first. With no edit before them they have no buddy and stepping does nothing.
    case DialogControl::kUpDown: {
      // The arrows stand inside the edit's right end: its text stops before them.
      if (last_edit) last_edit->setTextMargins(0, 0, size.width(), 0);
      return new UpDownControl(last_edit, parent);
    }
    case DialogControl::kProgress: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      return bar;
    }
  }
  // A kind that matches no case still gets a plain widget, so the caller never receives null and
  // the parallel lists stay in step.
  return new QWidget(parent);
}

// The widest of `texts` in `fm`.
int WidestText(const QFontMetrics& fm, const QStringList& texts) {
  int widest = 0;
  for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
  return widest;
}

// The least size that shows a control's whole text or value; 0 where the template's
// size is good for any content (lists, bars, arrows). `width` is the width it will have
// (a label that wraps grows in height only).
QSize NeededSize(QWidget* w, int width) {
  QStyle* style = w->style();
  const QFontMetrics fm = w->fontMetrics();
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // On a high-density screen a pixmap has more pixels than the place it fills: 64 pixels at a
    // ratio of 2 need only 32.
    if (!label->pixmap().isNull()) return label->pixmap().deviceIndependentSize().toSize();
    if (label->wordWrap()) return QSize(0, label->heightForWidth(width));
    return label->sizeHint();
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    // The style's room around the text, without the least width some styles give every
    // button (a "..." button stays narrow).
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    if (button->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    constexpr int kWide = 1000;
    // Asking about a text 1000 wide keeps the style's least button width out of the answer. If the
    // style returns 1024, the room is 24, and a "..." 12 pixels wide needs 36.
    const int room =
        style->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(kWide, fm.height()), button)
            .width() -
        kWide;
    // The '&' that marks a mnemonic is not drawn, so it must not add to the width.
    const QString shown = QString(button->text()).remove(QLatin1Char('&'));
    return QSize(fm.horizontalAdvance(shown) + room, button->sizeHint().height());
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
      qobject_cast<QGroupBox*>(w)) {
    return qobject_cast<QGroupBox*>(w) ? w->minimumSizeHint() : w->sizeHint();
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth =
        edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    // These margins include the strip MakeWidget reserves for up-down arrows, so such an edit asks
    // for room for its text and the arrows together.
    const QMargins m = edit->textMargins();
    const int text = WidestText(fm, {edit->text(), edit->placeholderText()});
    const QSize inner(text + 2 * kLineEditTextMargin + kCursorWidth + m.left() + m.right(),
                      fm.height());
    return QSize(style->sizeFromContents(QStyle::CT_LineEdit, &opt, inner, edit).width(),
                 edit->sizeHint().height());
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList texts = {combo->currentText()};
    // Measuring every item lets any choice fit without a new layout. Items added later count only
    // from the next FitToTexts.
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    int text = WidestText(fm, texts) + kCursorWidth;
    if (combo->isEditable()) text += 2 * kLineEditTextMargin;
    return QSize(
        style->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), combo).width(),
        combo->sizeHint().height());
  }
  return QSize();
}

// The style's spacing between controls and margins at the dialog's edges.
FitSpacing SpacingOf(QWidget* dialog) {
  QStyle* style = dialog->style();
  auto metric = [style, dialog](QStyle::PixelMetric m, int fallback) {
    const int v = style->pixelMetric(m, nullptr, dialog);
    // A style may answer with a negative number when it has no single value for a metric; the
    // default already in FitSpacing is then kept.
    return v >= 0 ? v : fallback;
  };
  FitSpacing s;
  s.horizontal = metric(QStyle::PM_LayoutHorizontalSpacing, s.horizontal);
  s.vertical = metric(QStyle::PM_LayoutVerticalSpacing, s.vertical);
  s.left = metric(QStyle::PM_LayoutLeftMargin, s.left);
  s.top = metric(QStyle::PM_LayoutTopMargin, s.top);
  s.right = metric(QStyle::PM_LayoutRightMargin, s.right);
  s.bottom = metric(QStyle::PM_LayoutBottomMargin, s.bottom);
  return s;
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* parent, const IconSource& icons)
    : QDialog(parent), icons_(icons) {
  setWindowTitle(QString::fromStdString(tmpl.caption));
  // The font comes first: the base units are computed from it, and the child widgets made later
  // inherit it.
  setFont(DialogFont(tmpl.font_points));
  units_ = BaseUnitsOf(font());
  tmpl_ = tmpl;
  // Make appends each control again. Without this clear the list would hold every control twice
  // and its indexes would no longer match widgets_.
  tmpl_.controls.clear();
  for (const DialogControl& c : tmpl.controls) Make(c);
  // Group boxes are drawn behind the controls they frame.
  for (QGroupBox* box : findChildren<QGroupBox*>()) box->lower();
  FitToTexts();
}

QWidget* TemplateDialog::Make(const DialogControl& c) {
  tmpl_.controls.push_back(c);
  const QRect r = DialogUnitsToPixels(units_, c.x, c.y, c.cx, c.cy);
  QWidget* w = MakeWidget(c, last_edit_, icons_, r.size(), this);
  widgets_.push_back(w);
  w->setGeometry(r);
  if (c.style & DialogControl::kHidden) w->hide();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) last_edit_ = edit;
  // A label's mnemonic moves the focus to the control that follows it.
  if (pending_buddy_ && c.kind != DialogControl::kStatic) {
    pending_buddy_->setBuddy(w);
    pending_buddy_ = nullptr;
  }
  // A second marked label straight after the first replaces it here, and the first is left without
  // a buddy.
  if (auto* label = qobject_cast<QLabel*>(w); label && c.text.find('&') != std::string::npos) {
    pending_buddy_ = label;
  }
  // Controls with a negative id get no name and cannot be found through Control. When an id occurs
  // twice, the later widget is the one found.
  if (c.id >= 0) {
    w->setObjectName(QString("control%1").arg(c.id));
    controls_[c.id] = w;
  }
  return w;
}

// The whole dialog is fitted again, so other controls may move. As usual in Qt, a child added to a
// dialog already on screen stays hidden until it is shown explicitly.
QWidget* TemplateDialog::AddControl(const DialogControl& control) {
  QWidget* w = Make(control);
  if (auto* box = qobject_cast<QGroupBox*>(w)) box->lower();
  FitToTexts();
  return w;
}

// Each run starts from the template's places, not from the current geometry, so repeated calls do
// not add up and a shortened text gives its room back.
void TemplateDialog::FitToTexts() {
  std::vector<FitBox> boxes(widgets_.size());
  const int longest_field = screen() ? screen()->availableGeometry().width() / 2 : 800;
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const DialogControl& c = tmpl_.controls[i];
    const int cy = c.kind == DialogControl::kCombo ? kComboClosedHeight : c.cy;
    const QRect r = DialogUnitsToPixels(units_, c.x, c.y, c.cx, cy);
    FitBox& b = boxes[i];
    b.place = {r.x(), r.y(), r.width(), r.height()};
    const QSize need = NeededSize(widgets_[i], r.width());
    // NeededSize returns an invalid size of -1 by -1 for widgets without a need of their own; it
    // becomes 0 here.
    b.need_w = std::max(0, need.width());
    if (qobject_cast<QLineEdit*>(widgets_[i]) || qobject_cast<QComboBox*>(widgets_[i])) {
      // A field that grows for its value keeps room to type one more character; a value
      // longer than most (a deep folder) scrolls rather than widen the dialog past a
      // good part of the screen.
      if (b.need_w > r.width()) b.need_w += units_.cx;
      // With a base width of 7, a field 100 wide that needs 150 asks for 157; one that needs 1200
      // on a screen 1920 wide is held to 960. The inner max keeps the limit from falling below the
      // template's own width.
      b.need_w = std::min(b.need_w, std::max(r.width(), longest_field));
    }
    b.need_h = std::max(0, need.height());
    if (c.kind == DialogControl::kGroupBox) {
      b.frame = true;
      const QMargins m = widgets_[i]->contentsMargins();
      b.inner[0] = m.left();
      b.inner[1] = m.top();
      b.inner[2] = m.right();
      b.inner[3] = m.bottom();
    }
    b.attached = c.kind == DialogControl::kUpDown;
  }
  // Controls the template makes alike (one kind, one width, in one row or one column)
  // stay alike: a row of fields or of buttons grows as one.
  auto kind = [](const DialogControl& c) {
    return c.kind == DialogControl::kDefPushButton ? DialogControl::kPushButton : c.kind;
  };
  // Widening one pair can unsettle a pair already checked, so passes repeat until nothing changes.
  // Say A shares a row with B, and B a column with C, with needs of 50, 60 and 80: the first pass
  // gives 60, 80, 80 and the second 80, 80, 80. It ends because needs only grow, up to the largest
  // one.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const DialogControl& a = tmpl_.controls[i];
        const DialogControl& b = tmpl_.controls[j];
        if (kind(a) != kind(b) || a.cx != b.cx || (a.x != b.x && a.y != b.y)) continue;
        if (boxes[i].need_w == boxes[j].need_w) continue;
        boxes[i].need_w = boxes[j].need_w = std::max(boxes[i].need_w, boxes[j].need_w);
        changed = true;
      }
    }
  }
  const QSize size = DialogUnitsToPixels(units_, 0, 0, tmpl_.cx, tmpl_.cy).size();
  const FitResult fit = FitDialog(boxes, size.width(), size.height(), SpacingOf(this));
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const FitRect& p = fit.places[i];
    widgets_[i]->setGeometry(p.x, p.y, p.w, p.h);
  }
  // Up-downs sit at their edit's right edge, as high as the edit.
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    auto* arrows = qobject_cast<UpDownControl*>(widgets_[i]);
    if (!arrows || !arrows->buddy()) continue;
    const QRect e = arrows->buddy()->geometry();
    const int w = fit.places[i].w;
    // This must follow the loop that moves the edits. QRect's right() is the last pixel inside,
    // hence the + 1: an edit at 20, 100 wide, ends at 119, and arrows 16 wide start at 104.
    arrows->setGeometry(e.right() + 1 - w, e.top(), w, e.height());
  }
  if (tmpl_.fixed_size) {
    setFixedSize(fit.width, fit.height);
  } else {
    resize(fit.width, fit.height);
  }
}

QWidget* TemplateDialog::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// An unknown id is ignored, because every cast of a null pointer gives null. The dialog is not
// fitted again here, so a longer text keeps its old room until the next FitToTexts.
void TemplateDialog::SetControlText(int id, const std::string& text) {
  const QString q = QString::fromStdString(text);
  QWidget* w = Control(id);
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(q);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(q);
  if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(q);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(q);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) edit->setPlainText(q);
}

// Labels and buttons return their text with the '&' mark still in it. An unknown id, or a kind not
// tested here such as a combo box, gives an empty string.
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
