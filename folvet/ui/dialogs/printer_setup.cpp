/*
 * Runs the font and printer commands by turning the set's stored settings into what a dialog takes
 * and the answer back into what the set stores. For fonts the path is LogFont to QFont, through
 * CFontDialog, and back with the old LogFont as a base. For printers PreparePrintDialog supplies
 * the data and the chosen identity comes back whole. In both, the set changes only through its
 * Accept call, which Cancel never reaches.
 */
#include "folvet/ui/dialogs/printer_setup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include "folvet/print/print_job.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "platform/qt/qt_font.h"

namespace folvet {

PrintDlgData PreparePrintDialog(const CDeviceSet& set) {
  PrintDlgData data;
  data.hDevNames = BuildDevNames(set.Driver, set.Device, set.Output);
  if (set.DevMode) {
    // A stored block whose length cannot be told is left out, and the dialog data then carries the
    // names alone. Bytes behind the block's own length are cut off.
    if (std::optional<std::size_t> length = DevModeLength(*set.DevMode)) {
      // A fresh copy of exactly the block's own bytes; the set keeps its own.
      data.hDevMode = set.DevMode->substr(0, *length);
    }
  }
  return data;
}

// A height of -10 gives 10 points and 0 gives 12. A weight of 0 stands for the default and becomes
// 400; others are held to the 1 to 1000 that QFont takes.
QFont LogFontToDialogFont(const platform::LogFont& lf) {
  QFont font(platform::SubstituteFaceName(lf.lfFaceName, lf.lfPitchAndFamily));
  // The stored height is in points (negative: the character height).
  const int points = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
  font.setPointSize(std::max(1, points));
  font.setWeight(
      static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? 400 : lf.lfWeight, 1, 1000)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

// Starts from the old font, so members the dialog does not offer keep their values.
platform::LogFont DialogFontToLogFont(const QFont& chosen, const platform::LogFont& before) {
  platform::LogFont lf = before;
  const int points = chosen.pointSize() > 0 ? chosen.pointSize()
                                            : static_cast<int>(std::lround(chosen.pointSizeF()));
  // At least 1, because a stored height of 0 would come back as 12 points.
  lf.lfHeight = -std::max(1, points);
  // Zero lets the width follow from the height; an old width would distort the new size.
  lf.lfWidth = 0;
  lf.lfWeight = chosen.weight();
  lf.lfItalic = chosen.italic() ? 1 : 0;
  lf.lfUnderline = chosen.underline() ? 1 : 0;
  lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
  const QString family = chosen.family();
  if (family != platform::SubstituteFaceName(before.lfFaceName, before.lfPitchAndFamily)) {
    lf.lfFaceName = CutJobTitle(family.toStdString(), 31);
  }
  return lf;
}

CFontDialog::CFontDialog(const QFont& initial, QWidget* parent) : QFontDialog(parent) {
  // The boxes are put into the layout of Qt's own widgets, which a native dialog does not have.
  setOptions(QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
  setCurrentFont(initial);
  bold_ = new QCheckBox(QString::fromStdString(res::LoadString(res::IDS_FONT_BOLD)), this);
  bold_->setObjectName("bold");
  italic_ = new QCheckBox(QString::fromStdString(res::LoadString(res::IDS_FONT_ITALIC)), this);
  italic_->setObjectName("italic");
  // The stored emphasis, also where the style list cannot show it.
  bold_->setChecked(initial.weight() >= QFont::DemiBold);
  italic_->setChecked(initial.italic());
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(bold_);
  boxes->addWidget(italic_);
  boxes->addStretch();
  // The boxes go in the row of the dialog's buttons, which move one row down.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  // Qt does not promise this inner layout, so each part is tested: without the button row the
  // boxes go into a new last row, and without a grid nothing is moved.
  auto* buttons = findChild<QDialogButtonBox*>();
  int row = 0, column = 0, row_span = 1, column_span = 1;
  if (grid && buttons && grid->indexOf(buttons) >= 0) {
    // The position must be read before removeWidget, after which the grid no longer knows it.
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &row_span, &column_span);
    grid->removeWidget(buttons);
    grid->addLayout(boxes, row, 0, 1, grid->columnCount());
    grid->addWidget(buttons, row + 1, column, row_span, column_span);
  } else if (grid) {
    grid->addLayout(boxes, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // A style the face really has is shown in the boxes too.
  connect(this, &QFontDialog::currentFontChanged, this, [this](const QFont& font) {
    // Ticks are only added here: a face without a bold style reports a normal weight, and clearing
    // the box would lose the emphasis the user asked for.
    if (font.weight() >= QFont::DemiBold) bold_->setChecked(true);
    if (font.italic()) italic_->setChecked(true);
  });
}

// selectedFont is the font confirmed with OK, so this is for use after the dialog was accepted.
QFont CFontDialog::ChosenFont() const {
  QFont font = selectedFont();
  if (bold_->isChecked()) {
    // Raises 600 to 700 but leaves a heavier 900 alone. Unticked, weights from 600 up fall to 400,
    // while a light 300 stays.
    font.setWeight(std::max(font.weight(), QFont::Bold));
  } else if (font.weight() >= QFont::DemiBold) {
    font.setWeight(QFont::Normal);
  }
  font.setItalic(italic_->isChecked());
  return font;
}

bool SetupFont(CDeviceSetDlg& sets, Dialogs& dialogs, QWidget* parent) {
  if (!dialogs.CanWait()) return false;
  Dialogs::SettingsScope open(dialogs);
  CFontDialog dlg(LogFontToDialogFont(sets.Set().Font), parent);
  dlg.setObjectName("SetupFont");
  if (dialogs.Exec(dlg) != QDialog::Accepted) return false;
  return sets.AcceptFont(DialogFontToLogFont(dlg.ChosenFont(), sets.Set().Font));
}

bool SetupPrinter(CDeviceSetDlg& sets, Dialogs& dialogs, QWidget* parent) {
  const PrintDlgData data = PreparePrintDialog(sets.Set());
  std::optional<PrinterIdentity> chosen;
  {
    // The scope ends with the dialog, so it no longer counts as open while the set takes the
    // printer.
    Dialogs::SettingsScope open(dialogs);
    chosen = dialogs.ChoosePrinter(data, parent);
  }
  if (!chosen) return false;
  return sets.AcceptPrinter(*chosen);
}

}  // namespace folvet
