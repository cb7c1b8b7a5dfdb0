/*
 * Runs the program's modal dialogs and turns their results into plain values. Every chooser asks
 * CanWait first and, without a display, returns the same result as a cancel: an empty string, no
 * printer or false. Choosing a print job is the longest path: the stored choice is loaded into a
 * QPrinter, Qt's dialog edits that printer, and the outcome is packed back into the choice and the
 * page range.
 */
#include "folvet/ui/dialogs/dialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/dialogs/printer_setup_dialog.h"
#include "folvet/ui/message_box.h"
#include "folvet/ui/print/printers.h"

namespace folvet {

namespace {

// "text (*.a)|*.a|text (*.*)|*.*||" as Qt's file dialog takes it.
QString QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // Only the text half of each pair is kept, since Qt reads the patterns from its parentheses.
    // "A (*.a)|*.a||" splits into "A (*.a)", "*.a" and two empty parts; the empty pair is skipped.
    if (!parts[i].isEmpty()) out << parts[i];
  }
  return out.join(";;");
}

}  // namespace

bool QtDialogs::CanWait() const {
  return HasDisplay();
}

MbAnswer QtDialogs::ShowBox(const MessageBoxRequest& request, QWidget* parent) {
  return ShowMessageBox(parent, request, message_box_echo());
}

int QtDialogs::Exec(QDialog& dialog) {
  // A modal loop without a display would wait for an answer that cannot come, so the dialog counts
  // as cancelled.
  if (!CanWait()) return QDialog::Rejected;
  return dialog.exec();
}

std::string QtDialogs::ChooseOpenFile(QWidget* parent) {
  if (!CanWait()) return std::string();
  // The document type has no filter of its own: only "all files" is offered.
  return QFileDialog::getOpenFileName(
             parent, QString(), QString(),
             QString::fromStdString(res::LoadString(res::IDS_ALL_FILES_FILTER)))
      .toStdString();
}

std::string QtDialogs::ChooseFolder(const std::string& title, const std::string& start,
                                    QWidget* parent) {
  if (!CanWait()) return std::string();
  return QFileDialog::getExistingDirectory(parent, QString::fromStdString(title),
                                           QString::fromStdString(start), QFileDialog::ShowDirsOnly)
      .toStdString();
}

std::optional<PrinterIdentity> QtDialogs::ChoosePrinter(const PrintDlgData& data, QWidget* parent) {
  if (!CanWait()) return std::nullopt;
  CPrinterSetupDlg dlg(data, printers_, parent);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.Chosen();
}

bool QtDialogs::ChoosePrintJob(PrintDlgData& choice, PrintInfo& info, QWidget* parent) {
  if (!CanWait()) return false;
  // This may be empty; with no output file either, the dialog then opens on QPrinter's own
  // defaults.
  const std::optional<JobPrinter> current = CreatePrinterDC(choice, printers_);
  QPrinter printer(QPrinter::HighResolution);
  if (!choice.output_file.empty()) {
    // The built-in printer is Qt's "print to file (PDF)" entry.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(choice.output_file));
  } else if (current) {
    // The printer is selected before its settings are applied, so that they land on that printer.
    printer.setPrinterName(QString::fromStdString(current->identity.Device));
    ApplyDevMode(printer, current->settings);
  }
  QPrintDialog qdlg(&printer, parent);
  qdlg.setMinMax(info.nMinPage, info.nMaxPage);
  // The range starts as the whole document, within the limits set just above.
  qdlg.setFromTo(info.nMinPage, info.nMaxPage);
  qdlg.setOption(QAbstractPrintDialog::PrintSelection, false);
  qdlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // A cancel leaves before anything below writes to choice or info.
  if (qdlg.exec() != QDialog::Accepted) return false;
  if (qdlg.printRange() == QAbstractPrintDialog::PageRange) {
    // Without an explicit page range, nFromPage and nToPage keep the values the caller gave them.
    info.nFromPage = qdlg.fromPage();
    info.nToPage = qdlg.toPage();
  }
  PrinterIdentity chosen;
  // The format is read back from the printer because the user may have switched between PDF and a
  // real printer in the dialog.
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    PrinterIdentity pdf = PdfPrinterIdentity();
    // If the PDF printer was already current, its output is carried over; otherwise the identity's
    // own default stands.
    pdf.Output =
        current && IsPdfPrinter(current->identity.Device) ? current->identity.Output : pdf.Output;
    pdf.DevMode = BuildDevMode(DevModeFromPrinter(printer));
    chosen = pdf;
    // Qt's dialog has asked before a typed name replaces a file.
    choice.output_file = printer.outputFileName().toStdString();
  } else if (auto found = printers_.FindPrinter(printer.printerName().toStdString())) {
    chosen = *found;
    // The settings made in the dialog replace those that came with the found printer.
    chosen.DevMode = BuildDevMode(DevModeFromPrinter(printer));
  }
  // Names and settings are replaced together, so both describe the same printer.
  choice.hDevNames = BuildDevNames(chosen.Driver, chosen.Device, chosen.Output);
  choice.hDevMode = chosen.DevMode;
  return true;
}

std::string QtDialogs::ChoosePrintFile(const std::string& proposed, QWidget* parent) {
  if (!CanWait()) return std::string();
  QFileDialog dlg(
      parent, QString::fromStdString(res::LoadString(res::IDS_PRINT_FILE_CAPTION, "ﾌｧｲﾙへ出力")));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QtFilter(res::LoadString(res::IDS_PRINT_FILE_FILTER,
                                             "ﾌﾟﾘﾝﾀ ﾌｧｲﾙ (*.prn)|*.prn|すべてのﾌｧｲﾙ (*.*)|*.*||")));
  // Qt appends this suffix when the typed name has none: with "prn", "out" becomes "out.prn".
  dlg.setDefaultSuffix(QString::fromStdString(res::LoadString(res::IDS_PRINT_FILE_EXT, "prn")));
  dlg.selectFile(QString::fromStdString(proposed));
  // A cancel and an empty selection both come back as an empty string, which callers must take as
  // no file chosen.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::string();
  return dlg.selectedFiles().front().toStdString();
}

}  // namespace folvet
