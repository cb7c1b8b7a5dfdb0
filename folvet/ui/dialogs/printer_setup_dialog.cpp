/*
 * Lets the user pick a printer, paper and orientation, with one QPrinter as the working copy of
 * the page settings. SelectPrinter loads a listed printer into it, ShowSettings brings its page to
 * the controls, and TakeSettings carries the controls back. The list of identities is the dialog's
 * own, so a folder chosen for the built-in printer changes just that list until Chosen hands out
 * the result.
 */
#include "folvet/ui/dialogs/printer_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "folvet/ui/print/printers.h"

namespace folvet {
namespace {

// The papers offered; the printer's own page settings reach any other.
constexpr QPageSize::PageSizeId kPapers[] = {
    QPageSize::A3, QPageSize::A4,     QPageSize::A5,    QPageSize::B4,
    QPageSize::B5, QPageSize::Letter, QPageSize::Legal, QPageSize::Postcard,
};

}  // namespace

CPrinterSetupDlg::CPrinterSetupDlg(const PrintDlgData& data, QtPrinterSystem& printers,
                                   QWidget* parent)
    : QDialog(parent), list_(printers.ListPrinters()), printer_(QPrinter::HighResolution) {
  setObjectName("SetupPrinter");
  setWindowTitle("ﾌﾟﾘﾝﾀの設定");

  auto* printer_group = new QGroupBox("ﾌﾟﾘﾝﾀ", this);
  printer_box_ = new QComboBox(printer_group);
  // Row i of the box is list_[i] throughout this class, so the box must be neither sorted nor
  // filtered.
  for (const PrinterIdentity& p : list_) printer_box_->addItem(QString::fromStdString(p.Device));
  auto* properties = new QPushButton("ﾌﾟﾛﾊﾟﾃｨ(&P)...", printer_group);
  driver_ = new QLabel(printer_group);
  where_ = new QLabel(printer_group);
  auto* name_row = new QHBoxLayout;
  name_row->addWidget(printer_box_, 1);
  name_row->addWidget(properties);
  // The built-in printer's place is a folder of the user's choosing.
  browse_ = new QPushButton("参照(&B)...", printer_group);
  auto* where_row = new QHBoxLayout;
  where_row->addWidget(where_, 1);
  where_row->addWidget(browse_);
  auto* printer_form = new QFormLayout(printer_group);
  auto* name_label = new QLabel("名前(&N):", printer_group);
  name_label->setBuddy(printer_box_);
  printer_form->addRow(name_label, name_row);
  printer_form->addRow("種類:", driver_);
  printer_form->addRow("場所:", where_row);

  auto* paper_group = new QGroupBox("用紙", this);
  paper_box_ = new QComboBox(paper_group);
  // The paper's id travels as item data; ShowSettings finds the row by it and TakeSettings reads
  // it back.
  for (QPageSize::PageSizeId id : kPapers) paper_box_->addItem(QPageSize::name(id), int(id));
  auto* paper_form = new QFormLayout(paper_group);
  paper_form->addRow("ｻｲｽﾞ(&Z):", paper_box_);

  auto* orientation_group = new QGroupBox("印刷の向き", this);
  portrait_ = new QRadioButton("縦(&O)", orientation_group);
  landscape_ = new QRadioButton("横(&A)", orientation_group);
  auto* orientation_column = new QVBoxLayout(orientation_group);
  orientation_column->addWidget(portrait_);
  orientation_column->addWidget(landscape_);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);

  auto* lower = new QHBoxLayout;
  lower->addWidget(paper_group, 1);
  lower->addWidget(orientation_group);
  auto* column = new QVBoxLayout(this);
  column->addWidget(printer_group);
  column->addLayout(lower);
  column->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(properties, &QPushButton::clicked, this, &CPrinterSetupDlg::OnProperties);
  connect(browse_, &QPushButton::clicked, this, [this] {
    const int index = printer_box_->currentIndex();
    if (index < 0 || index >= static_cast<int>(list_.size())) return;
    // A reference into the list: the folder is stored with the printer, so it is still there after
    // switching to another one and back, and Chosen returns it.
    PrinterIdentity& p = list_[static_cast<std::size_t>(index)];
    const QString folder = QFileDialog::getExistingDirectory(
        this, "ﾌｫﾙﾀﾞの参照", QString::fromStdString(PdfOutputFolder(p.Output)));
    if (folder.isEmpty()) return;
    p.Output = folder.toStdString();
    where_->setText(folder);
  });
  // activated is raised by the user and not by setCurrentIndex, so filling the boxes from code
  // does not run these handlers.
  connect(printer_box_, &QComboBox::activated, this, &CPrinterSetupDlg::SelectPrinter);
  connect(paper_box_, &QComboBox::activated, this, [this] { TakeSettings(); });
  // The two buttons exclude each other, so this one toggles whichever way the orientation changes,
  // and one connection is enough.
  connect(portrait_, &QRadioButton::toggled, this, [this] { TakeSettings(); });

  // The set's printer with its settings, else the default printer with its own.
  int index = 0;
  std::optional<JobPrinter> current = CreatePrinterDC(data, printers);
  // Without a usable printer in the set the default one is looked for. If there is none either,
  // the empty name matches no entry and the first row stays selected.
  const std::string device = current ? current->identity.Device
                                     : printers.DefaultPrinter().value_or(PrinterIdentity{}).Device;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].Device == device) index = static_cast<int>(i);
  // Puts the set's own output and page settings in place of those the system listed for this
  // printer.
  if (current) list_[static_cast<std::size_t>(index)] = current->identity;
  printer_box_->setCurrentIndex(index);
  // setCurrentIndex did not raise activated, so the printer is loaded by an explicit call.
  SelectPrinter(index);
}

// Settings come from the list entry, which TakeSettings does not update: going to another printer
// and back brings up the stored block again, not the paper picked in between.
void CPrinterSetupDlg::SelectPrinter(int index) {
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  const PrinterIdentity& p = list_[static_cast<std::size_t>(index)];
  if (IsPdfPrinter(p.Device)) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(QString::fromStdString(p.Device));
  }
  // Applied after the format and name are set, so that the page settings land on the printer just
  // selected. A missing or unreadable block is passed over.
  if (p.DevMode) {
    if (std::optional<DevModeFields> f = ParseDevMode(*p.DevMode)) ApplyDevMode(printer_, *f);
  }
  driver_->setText(QString::fromStdString(p.Driver));
  browse_->setVisible(IsPdfPrinter(p.Device));
  where_->setText(
      QString::fromStdString(IsPdfPrinter(p.Device) ? PdfOutputFolder(p.Output) : p.Output));
  ShowSettings();
}

void CPrinterSetupDlg::ShowSettings() {
  const QPageLayout layout = printer_.pageLayout();
  const int paper = paper_box_->findData(int(layout.pageSize().id()));
  // Without a row of its own such a paper could not be shown, and the next TakeSettings would
  // replace it with another. The added row stays in the box.
  if (paper < 0) {
    // A paper chosen in the printer's properties that the list does not name.
    paper_box_->addItem(layout.pageSize().name(), int(layout.pageSize().id()));
    paper_box_->setCurrentIndex(paper_box_->count() - 1);
  } else {
    paper_box_->setCurrentIndex(paper);
  }
  // The portrait button's toggled signal calls TakeSettings, which would write the controls back
  // to the printer while they are still being filled.
  const QSignalBlocker quiet(portrait_);
  const bool wide = layout.orientation() == QPageLayout::Landscape;
  portrait_->setChecked(!wide);
  // Needed even after the line above: Qt ignores unchecking the active button of an exclusive
  // pair, so it is this call that turns portrait off.
  landscape_->setChecked(wide);
}

// Writes paper and orientation together, whichever of them changed, so the printer matches what
// the controls show.
void CPrinterSetupDlg::TakeSettings() {
  const auto id = static_cast<QPageSize::PageSizeId>(paper_box_->currentData().toInt());
  printer_.setPageSize(QPageSize(id));
  printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
}

void CPrinterSetupDlg::OnProperties() {
  // The page dialog works on printer_ itself, so it has to hold what the controls show before the
  // dialog opens.
  TakeSettings();
  QPageSetupDialog properties(&printer_, this);
  if (properties.exec() == QDialog::Accepted) ShowSettings();
}

// Names and output come from the list entry, the settings from the working printer. With no row
// selected the names are empty. The entry is copied, so calling this changes nothing in the
// dialog.
PrinterIdentity CPrinterSetupDlg::Chosen() const {
  const int index = printer_box_->currentIndex();
  PrinterIdentity chosen = index >= 0 && index < static_cast<int>(list_.size())
                               ? list_[static_cast<std::size_t>(index)]
                               : PrinterIdentity{};
  chosen.DevMode = BuildDevMode(DevModeFromPrinter(printer_));
  return chosen;
}

}  // namespace folvet
