#include "folvet/ui/dialogs/printer_setup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include "folvet/ui/dialogs/printer_setup_dialog.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/message_box.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/print/print_job.h"
#include "platform/qt/qt_font.h"

namespace folvet {

namespace {

int g_open_dialogs = 0;
std::optional<bool> g_can_wait_override;
PrinterDialogFn g_printer_dialog;

// The printer set-up dialog on the set's printer.
std::optional<PrinterIdentity> RunPrinterSetupDialog(const PrintDlgData& data,
                                                     QtPrinterSystem& printers, QWidget* parent) {
  CPrinterSetupDlg dlg(data, printers, parent);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.Chosen();
}

}  // namespace

bool IsSettingsDialogOpen() {
  return g_open_dialogs > 0;
}
SettingsDialogScope::SettingsDialogScope() {
  ++g_open_dialogs;
}
SettingsDialogScope::~SettingsDialogScope() {
  --g_open_dialogs;
}

bool DialogsCanWait() {
  return g_can_wait_override.value_or(HasDisplay());
}
void SetDialogsCanWaitForTest(std::optional<bool> can_wait) {
  g_can_wait_override = can_wait;
}
void SetPrinterDialogForTest(PrinterDialogFn fn) {
  g_printer_dialog = std::move(fn);
}

PrintDlgData PreparePrintDialog(const CDeviceSet& set) {
  PrintDlgData data;
  data.hDevNames = BuildDevNames(set.Driver, set.Device, set.Output);
  if (set.DevMode) {
    if (std::optional<std::size_t> length = DevModeLength(*set.DevMode)) {
      // A fresh copy of exactly the block's own bytes; the set keeps its own.
      data.hDevMode = set.DevMode->substr(0, *length);
    }
  }
  return data;
}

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

platform::LogFont DialogFontToLogFont(const QFont& chosen, const platform::LogFont& before) {
  platform::LogFont lf = before;
  const int points = chosen.pointSize() > 0 ? chosen.pointSize()
                                            : static_cast<int>(std::lround(chosen.pointSizeF()));
  lf.lfHeight = -std::max(1, points);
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
  auto* buttons = findChild<QDialogButtonBox*>();
  int row = 0, column = 0, row_span = 1, column_span = 1;
  if (grid && buttons && grid->indexOf(buttons) >= 0) {
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &row_span, &column_span);
    grid->removeWidget(buttons);
    grid->addLayout(boxes, row, 0, 1, grid->columnCount());
    grid->addWidget(buttons, row + 1, column, row_span, column_span);
  } else if (grid) {
    grid->addLayout(boxes, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // A style the face really has is shown in the boxes too.
  connect(this, &QFontDialog::currentFontChanged, this, [this](const QFont& font) {
    if (font.weight() >= QFont::DemiBold) bold_->setChecked(true);
    if (font.italic()) italic_->setChecked(true);
  });
}

QFont CFontDialog::ChosenFont() const {
  QFont font = selectedFont();
  if (bold_->isChecked()) {
    font.setWeight(std::max(font.weight(), QFont::Bold));
  } else if (font.weight() >= QFont::DemiBold) {
    font.setWeight(QFont::Normal);
  }
  font.setItalic(italic_->isChecked());
  return font;
}

bool SetupFont(CDeviceSetDlg& sets, QWidget* parent) {
  if (!DialogsCanWait()) return false;
  SettingsDialogScope open;
  CFontDialog dlg(LogFontToDialogFont(sets.Set().Font), parent);
  dlg.setObjectName("SetupFont");
  if (dlg.exec() != QDialog::Accepted) return false;
  return sets.AcceptFont(DialogFontToLogFont(dlg.ChosenFont(), sets.Set().Font));
}

bool SetupPrinter(CDeviceSetDlg& sets, QtPrinterSystem& printers, QWidget* parent) {
  const PrintDlgData data = PreparePrintDialog(sets.Set());
  std::optional<PrinterIdentity> chosen;
  {
    SettingsDialogScope open;
    if (g_printer_dialog) {
      chosen = g_printer_dialog(data, parent);
    } else if (DialogsCanWait()) {
      chosen = RunPrinterSetupDialog(data, printers, parent);
    }
  }
  if (!chosen) return false;
  return sets.AcceptPrinter(*chosen);
}

}  // namespace folvet
