// The printer command's dialog (ﾌﾟﾘﾝﾀの設定): which printer an output set prints on, its
// paper and orientation, and the printer's own page settings behind ﾌﾟﾛﾊﾟﾃｨ; OK and
// ｷｬﾝｾﾙ. It chooses, it never prints. The printer system is borrowed.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <optional>
#include <vector>

#include "folvet/outputset/printer_system.h"
#include "folvet/ui/print/print_device.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace folvet {

class QtPrinterSystem;

class CPrinterSetupDlg : public QDialog {
  Q_OBJECT
 public:
  // Opens on the printer and settings of `data` (PreparePrintDialog of the set); on the
  // system's default printer when that printer is gone.
  CPrinterSetupDlg(const PrintDlgData& data, QtPrinterSystem& printers, QWidget* parent);

  // The chosen printer with its settings block (after OK).
  PrinterIdentity Chosen() const;

  QComboBox* printer_box() const { return printer_box_; }
  QComboBox* paper_box() const { return paper_box_; }
  QRadioButton* landscape() const { return landscape_; }

 private:
  void SelectPrinter(int index);
  void ShowSettings();
  void TakeSettings();
  void OnProperties();

  std::vector<PrinterIdentity> list_;
  QPrinter printer_;
  QComboBox* printer_box_;
  QLabel* driver_;
  QLabel* where_;
  QPushButton* browse_;
  QComboBox* paper_box_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
};

}  // namespace folvet
