/*
 * Edits the current output set in place, as a form whose controls are filled from the set and read
 * back into it by UpdateData. Save, Browse and typing in the name field first read the whole form
 * and stop if a number is bad; choosing a listed name, Delete and Cancel skip that step. A name
 * that matches a stored set loads it and refills the form, with writing_ telling such refills
 * apart from typing. Before a save, ConfirmRoom compares the set with the layout that
 * EffectiveLayout allows it. ShowGrid makes the same comparison on a copy while the user types, so
 * the set itself stays as it was.
 */
#include "folvet/ui/dialogs/layout_dialog.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "folvet/outputset/page_layout.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/dialogs/printer_setup.h"

namespace folvet {

namespace {

constexpr char kNotAnInteger[] = "整数を入力してください。";
constexpr char kOutOfRange[] = "%1 から %2 までの整数を入力してください。";

// The fields that the layout keeps or narrows, to see whether it had to narrow them.
bool Narrowed(const CDeviceSet& s, const PageLayout& l) {
  // Col and Row are not compared: a changed grid alone does not count as narrowed, while a single
  // margin, gap or column count that differs does.
  return l.SpaceAbove != s.SpaceAbove || l.SpaceBelow != s.SpaceBelow || l.Dan != s.Dan ||
         l.SpaceDan != s.SpaceDan || l.SpaceLeft != s.SpaceLeft || l.SpaceRight != s.SpaceRight;
}

// A whole decimal number with blanks around it and an optional sign, as the dialog's
// data exchange reads numbers.
bool ParseWholeNumber(const std::string& text, int& value) {
  // Writes value only on success, so a caller's earlier number survives bad text. " -12 " gives
  // -12; "", "12a" and "1.5" are refused because something other than blanks is left, or nothing
  // was there.
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return false;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number look too large.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(begin, &end, 10);
  // Where long has 64 bits, 3000000000 passes strtol without ERANGE, so the int limits are checked
  // as well before the cast.
  if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  if (!std::isdigit(static_cast<unsigned char>(end[-1]))) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, since an empty text is found at every position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The text `id` with the grid of one text column (cells x lines) filled in.
std::string GridText(int id, const PageLayout& l) {
  return res::FormatString(res::LoadString(id), {std::to_string(l.CPL), std::to_string(l.LPC)});
}

}  // namespace

CLayoutDialog::CLayoutDialog(CDeviceSetDlg& sets, const platform::AppProfile& profile,
                             Dialogs& dialogs, QWidget* parent)
    : TemplateDialog(*res::FindDialog(res::IDD_LAYOUT), parent),
      sets_(sets),
      profile_(profile),
      dialogs_(dialogs) {
  setObjectName("CLayoutDialog");
  name_ = ControlAs<QComboBox>(IDC_SET_NAME);
  // The list stands for the stored sets; Enter must not add the typed text to it as an item.
  name_->setInsertPolicy(QComboBox::NoInsert);
  // Keys typed in an editable combo box go to its inner line edit, so the filter has to sit there
  // and not on the box.
  if (name_->lineEdit()) name_->lineEdit()->installEventFilter(this);
  Edit(IDC_FOLDER)->setMaxLength(32767);
  // The browse button gives a folder without a pattern; the field says one is needed.
  const QString hint = QString::fromStdString(res::LoadString(res::IDS_FOLDER_PATTERN_HINT));
  Edit(IDC_FOLDER)->setToolTip(hint);
  Edit(IDC_FOLDER)->setPlaceholderText(QStringLiteral("~/spool/*.*"));

  // Opening: the fields, the stored sets (kept sorted as the list shows them), the
  // name at opening and the spin ranges.
  std::vector<std::string> names = sets_.ListSets();
  // WriteName relies on this order: a whole name comes before longer names that begin with it.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  writing_ = true;
  for (const std::string& n : names) name_->addItem(QString::fromStdString(n));
  writing_ = false;
  UpdateData(false);
  // Cancel reloads the set of this name, so it is noted before the user can switch to another one.
  sets_.NameAtOpen = sets_.Set().Name;
  const struct {
    int id, low, high;
  } ranges[] = {{1005, 10, 999}, {1007, 10, 999}, {1009, 1, 99},  {1025, 1, 99}, {1011, 0, 999},
                {1013, 0, 999},  {1015, 0, 999},  {1017, 0, 999}, {1027, 0, 999}};
  for (const auto& r : ranges) ControlAs<platform::UpDownControl>(r.id)->SetRange(r.low, r.high);

  // editTextChanged also fires when code sets the text. writing_ keeps those changes from being
  // treated as typing, which would read the form and perhaps load a set.
  connect(name_, &QComboBox::editTextChanged, this, [this] {
    if (!writing_) OnNameEdited();
  });
  // activated fires for the user's choice and not for setCurrentIndex, so this connection needs no
  // writing_ check.
  connect(name_, qOverload<int>(&QComboBox::activated), this, &CLayoutDialog::OnNameChosen);
  connect(ControlAs<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
          &CLayoutDialog::OnDelete);
  connect(ControlAs<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this,
          &CLayoutDialog::OnBrowse);
  connect(ControlAs<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CLayoutDialog::OnApply);
  connect(ControlAs<QPushButton>(1), &QPushButton::clicked, this, &CLayoutDialog::accept);
  connect(ControlAs<QPushButton>(2), &QPushButton::clicked, this, &CLayoutDialog::reject);

  // Under the header and footer fields, above the buttons: two lines of the dialog font.
  grid_ = qobject_cast<QLabel*>(
      AddControl({platform::DialogControl::kStatic, -1, "", 7, 190, 173, 16}));
  grid_->setObjectName("grid");
  // textChanged also fires for setText, so a set loaded by UpdateData(false) refreshes the grid
  // field by field, and the last changed number leaves it right.
  for (int id : {IDC_COL, IDC_ROW, IDC_DAN, IDC_SPACE_ABOVE, IDC_SPACE_LEFT, IDC_SPACE_RIGHT,
                 IDC_SPACE_BELOW, IDC_SPACE_DAN})
    connect(Edit(id), &QLineEdit::textChanged, this, [this] { ShowGrid(); });
  // The dialog fits the fields as the set fills them, and the longer of the two grid
  // lines, which typing may bring up at any time.
  grid_->setText(QString::fromStdString(
      GridText(res::IDS_LAYOUT_GRID_NARROWED, EffectiveLayout(sets_.Set()))));
  FitToTexts();
  // Has to follow FitToTexts: the longer text was there for measuring, and this puts in the one
  // that holds for the set.
  ShowGrid();
}

void CLayoutDialog::ShowGrid() {
  // The set as typed; a field that is not a number yet keeps the set's value.
  CDeviceSet typed = sets_.Set();
  // Pairs each edit with the member it overrides in the copy. A new field that affects the grid
  // needs an entry here and a textChanged connection in the constructor.
  const struct {
    int id;
    int CDeviceSet::*field;
  } fields[] = {{IDC_COL, &CDeviceSet::Col},
                {IDC_ROW, &CDeviceSet::Row},
                {IDC_DAN, &CDeviceSet::Dan},
                {IDC_SPACE_ABOVE, &CDeviceSet::SpaceAbove},
                {IDC_SPACE_LEFT, &CDeviceSet::SpaceLeft},
                {IDC_SPACE_RIGHT, &CDeviceSet::SpaceRight},
                {IDC_SPACE_BELOW, &CDeviceSet::SpaceBelow},
                {IDC_SPACE_DAN, &CDeviceSet::SpaceDan}};
  for (const auto& f : fields) {
    int value = 0;
    // Ranges are left to ReadInt, so a 8 on its way to 80 is shown as 8 for the moment, without a
    // message.
    if (ParseWholeNumber(Edit(f.id)->text().toStdString(), value)) typed.*f.field = value;
  }
  const PageLayout l = EffectiveLayout(typed);
  const bool narrowed = Narrowed(typed, l);
  grid_->setText(QString::fromStdString(
      GridText(narrowed ? res::IDS_LAYOUT_GRID_NARROWED : res::IDS_LAYOUT_GRID, l)));
  // Starting from the dialog's own palette brings the normal colour back once the layout fits
  // again.
  QPalette p = palette();
  if (narrowed) p.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
  grid_->setPalette(p);
}

// Judges the set and not the controls, so UpdateData(true) must have succeeded first. After Yes
// the numbers stay as typed; the narrowed ones are not written back to the set.
bool CLayoutDialog::ConfirmRoom() {
  const CDeviceSet& s = sets_.Set();
  const PageLayout l = EffectiveLayout(s);
  if (!Narrowed(s, l)) return true;
  MessageBoxRequest ask;
  ask.caption = windowTitle().toStdString();
  ask.text = GridText(res::IDS_LAYOUT_NO_ROOM, l);
  ask.buttons = MbButtons::kYesNo;
  ask.icon = MbIcon::kWarning;
  // Without a display the box gives its default answer, so a layout without room is then not
  // saved.
  ask.default_answer = MbAnswer::kNo;
  return dialogs_.MessageBox(ask, this) == MbAnswer::kYes;
}

void CLayoutDialog::showEvent(QShowEvent* event) {
  TemplateDialog::showEvent(event);
  // The first control of the tab order takes the focus.
  name_->setFocus();
}

bool CLayoutDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && name_ && watched == name_->lineEdit()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // While the list is open, Enter belongs to it and picks the highlighted name.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !name_->view()->isVisible()) {
      ControlAs<QPushButton>(1)->click();
      return true;
    }
  }
  return TemplateDialog::eventFilter(watched, event);
}

QLineEdit* CLayoutDialog::Edit(int id) const {
  return ControlAs<QLineEdit>(id);
}

// Text that is no number leaves the field alone, but a number outside low..high is already stored
// when the result is false: 5 for a range of 10 to 999 sets the field to 5 and then shows the
// message.
bool CLayoutDialog::ReadInt(int id, int low, int high, int& field) {
  QLineEdit* edit = Edit(id);
  int value = 0;
  bool ok = ParseWholeNumber(edit->text().toStdString(), value);
  std::string message = kNotAnInteger;
  if (ok) {
    field = value;
    if (value < low || value > high) {
      ok = false;
      message = ReplaceAll(ReplaceAll(kOutOfRange, "%1", std::to_string(low)), "%2",
                           std::to_string(high));
    }
  }
  if (ok) return true;
  dialogs_.ShowError(message, this);
  edit->setFocus();
  edit->selectAll();
  return false;
}

void CLayoutDialog::WriteName() {
  const QString name = QString::fromStdString(sets_.Set().Name);
  // Both setCurrentIndex and setEditText raise editTextChanged. UpdateData calls this with half of
  // the controls filled, and OnNameEdited would read the old numbers in the rest back into the
  // set.
  writing_ = true;
  int found = -1;
  // Every text starts with an empty one, so without the isEmpty test a set without a name would
  // select the first item.
  for (int i = 0; i < name_->count() && !name.isEmpty(); ++i) {
    if (name_->itemText(i).startsWith(name, Qt::CaseInsensitive)) {
      found = i;
      break;
    }
  }
  if (found >= 0) {
    name_->setCurrentIndex(found);
    // A name that is a whole listed name keeps the case it was typed in.
    if (name_->itemText(found).compare(name, Qt::CaseInsensitive) == 0) name_->setEditText(name);
  } else {
    // Dropping the selection clears the edit text, so the name is written after it.
    name_->setCurrentIndex(-1);
    name_->setEditText(name);
  }
  writing_ = false;
}

bool CLayoutDialog::UpdateData(bool save) {
  CDeviceSet& s = sets_.Set();
  auto text = [this](int id) { return Edit(id)->text().toStdString(); };
  if (!save) {
    auto put = [this](int id, const std::string& t) {
      Edit(id)->setText(QString::fromStdString(t));
      // A text wider than its field shows its start, not its end.
      Edit(id)->setCursorPosition(0);
    };
    put(IDC_COL, std::to_string(s.Col));
    put(IDC_DAN, std::to_string(s.Dan));
    put(IDC_FOOTER_CENTER, s.FooterCenter);
    put(IDC_FOOTER_LEFT, s.FooterLeft);
    put(IDC_FOOTER_RIGHT, s.FooterRight);
    put(IDC_HEADER_CENTER, s.HeaderCenter);
    put(IDC_HEADER_LEFT, s.HeaderLeft);
    put(IDC_HEADER_RIGHT, s.HeaderRight);
    WriteName();
    put(IDC_ROW, std::to_string(s.Row));
    put(IDC_SPACE_ABOVE, std::to_string(s.SpaceAbove));
    put(IDC_SPACE_BELOW, std::to_string(s.SpaceBelow));
    put(IDC_SPACE_LEFT, std::to_string(s.SpaceLeft));
    put(IDC_SPACE_RIGHT, std::to_string(s.SpaceRight));
    put(IDC_TAB, std::to_string(s.Tab));
    put(IDC_SPACE_DAN, std::to_string(s.SpaceDan));
    put(IDC_FOLDER, s.Folder);
    ControlAs<QCheckBox>(IDC_RESIDENT)->setChecked(s.Check);
    return true;
  }
  // Values go straight into the set, one by one. If Row is bad, Col, Dan, the header and footer
  // texts and the name are already the typed ones, while the margins are still the old ones.
  if (!ReadInt(IDC_COL, 10, 999, s.Col)) return false;
  if (!ReadInt(IDC_DAN, 1, 99, s.Dan)) return false;
  s.FooterCenter = text(IDC_FOOTER_CENTER);
  s.FooterLeft = text(IDC_FOOTER_LEFT);
  s.FooterRight = text(IDC_FOOTER_RIGHT);
  s.HeaderCenter = text(IDC_HEADER_CENTER);
  s.HeaderLeft = text(IDC_HEADER_LEFT);
  s.HeaderRight = text(IDC_HEADER_RIGHT);
  s.Name = name_->currentText().toStdString();
  if (!ReadInt(IDC_ROW, 10, 999, s.Row)) return false;
  if (!ReadInt(IDC_SPACE_ABOVE, 0, 999, s.SpaceAbove)) return false;
  if (!ReadInt(IDC_SPACE_BELOW, 0, 999, s.SpaceBelow)) return false;
  if (!ReadInt(IDC_SPACE_LEFT, 0, 999, s.SpaceLeft)) return false;
  if (!ReadInt(IDC_SPACE_RIGHT, 0, 999, s.SpaceRight)) return false;
  if (!ReadInt(IDC_TAB, 1, 99, s.Tab)) return false;
  if (!ReadInt(IDC_SPACE_DAN, 1, 999, s.SpaceDan)) return false;
  s.Folder = text(IDC_FOLDER);
  s.Check = ControlAs<QCheckBox>(IDC_RESIDENT)->isChecked();
  return true;
}

// Runs at each change of the name's text. A name that is not in the list loads nothing: the fields
// stay as they are under the new name. A stored name replaces them with that set's values.
void CLayoutDialog::OnNameEdited() {
  if (!UpdateData(true)) return;
  const std::string typed = sets_.Set().Name;
  for (int i = 0; i < name_->count(); ++i) {
    if (SameSetName(name_->itemText(i).toStdString(), typed)) {
      // UpdateData(false) rewrites the name's text and moves the cursor, so its place is kept for
      // the user who is still typing.
      const int cursor = name_->lineEdit()->cursorPosition();
      sets_.LoadSet(typed);
      UpdateData(false);
      // No highlight: further typing goes on after the text instead of replacing it.
      name_->lineEdit()->deselect();
      name_->lineEdit()->setCursorPosition(cursor);
      return;
    }
  }
}

void CLayoutDialog::OnNameChosen(int index) {
  if (index < 0) return;
  const std::string chosen = name_->itemText(index).toStdString();
  // Picking the current set again must not reload it, or the values typed so far would be lost.
  if (SameSetName(chosen, sets_.Set().Name)) return;
  // What was typed since the last save is dropped.
  sets_.LoadSet(chosen);
  UpdateData(false);
}

// Moves to the previous set before it deletes, so the current set is never the deleted one. If
// that lands on the same name, nothing is deleted.
void CLayoutDialog::OnDelete() {
  // A copy, because selecting another set changes the name held by the set.
  const std::string remembered = sets_.Set().Name;
  sets_.SelectPreviousSet();
  UpdateData(false);
  if (SameSetName(sets_.Set().Name, remembered)) return;  // it was the only set
  std::optional<platform::RegKey> key = platform::RegKey::Create(
      profile_.registry(), profile_.root(), profile_.SectionPath(kDeviceSetSection));
  if (!key) return;
  CDeviceSetDlg::DeleteKeyTree(*key, remembered);
  key->Flush();
  for (int i = 0; i < name_->count(); ++i) {
    if (SameSetName(name_->itemText(i).toStdString(), remembered)) {
      // Removing an item can change the current text, which would otherwise count as typing and
      // read the form.
      writing_ = true;
      name_->removeItem(i);
      writing_ = false;
      break;
    }
  }
  // The removal may have shifted the selection, so the remaining set is written into the controls
  // once more.
  UpdateData(false);
}

void CLayoutDialog::OnBrowse() {
  if (!UpdateData(true)) return;
  CDeviceSet& s = sets_.Set();
  const std::string title = "\"" + s.Name + "\"の常駐位置を指定";
  // The folder part (up to the last separator) and the file pattern after it.
  const std::size_t cut = s.Folder.find_last_of("/\\");
  std::string start = cut == std::string::npos ? std::string() : s.Folder.substr(0, cut + 1);
  const std::string pattern = cut == std::string::npos ? s.Folder : s.Folder.substr(cut + 1);
  // The size test leaves a lone "/" as it is; cut off, the root would turn into an empty start
  // folder.
  if (start.size() > 1 && (start.back() == '/' || start.back() == '\\')) start.pop_back();
  std::string chosen;
  {
    Dialogs::SettingsScope open(dialogs_);
    chosen = dialogs_.ChooseFolder(title, start, this);
  }
  if (chosen.empty()) return;
  // The root already ends in a separator and must not get a second one.
  if (chosen.back() != '/') chosen += '/';
  s.Folder = chosen + pattern;
  UpdateData(false);
}

// Saves and leaves the dialog open. A later Cancel loads a set but does not take back what was
// saved here.
void CLayoutDialog::OnApply() {
  if (!UpdateData(true)) return;
  if (!ConfirmRoom()) return;
  sets_.SaveSet();
}

// The dialog stays open when a field is bad or the user answers No. The page size is updated last,
// from the set just saved.
void CLayoutDialog::accept() {
  if (!UpdateData(true)) return;
  if (!ConfirmRoom()) return;
  sets_.SaveSet();
  sets_.UpdatePageSize();
  TemplateDialog::accept();
}

// Reads no controls, so Cancel works even when a field holds a bad number.
void CLayoutDialog::reject() {
  sets_.LoadSet(sets_.NameAtOpen);
  TemplateDialog::reject();
}

bool RunLayoutDialog(CDeviceSetDlg& sets, const platform::AppProfile& profile, Dialogs& dialogs,
                     QWidget* parent) {
  if (!dialogs.CanWait()) return false;
  // Declared before the dialog, so the count falls only after the dialog is destroyed, on each way
  // out.
  Dialogs::SettingsScope open(dialogs);
  CLayoutDialog dlg(sets, profile, dialogs, parent);
  return dialogs.Exec(dlg) == QDialog::Accepted;
}

}  // namespace folvet
