// Dialogs: every dialog of Folvet's windows that waits for the user, behind one
// interface: message boxes, the open-file dialog, the folder chooser, the printer set-up
// dialog, the print dialog, the print-to-file dialog, and Exec for the program's own
// modal dialogs (layout, font, about, print preview). QtDialogs shows the real ones;
// tests install a scripted one (tests/support/scripted_dialogs.h). It also counts the
// settings dialogs that are open, which resident printing waits for.
//
// The application borrows one Dialogs object for its whole life and hands it to the
// windows and the printing object. User-interface thread only.
#pragma once

#include <optional>
#include <string>

#include "folvet/ui/message_box.h"
#include "folvet/ui/print/print_device.h"
#include "platform/qt/file_dialog_fit.h"

class QDialog;
class QWidget;

namespace folvet {

class QtPrinterSystem;

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Whether dialogs that wait for the user can be shown at all. When false, commands
  // that would need one act as if it was cancelled.
  virtual bool CanWait() const = 0;

  // A message box and its answer (without a display: its default answer).
  MbAnswer MessageBox(const MessageBoxRequest& request, QWidget* parent) {
    ++message_boxes_;
    return ShowBox(request, parent);
  }
  // The framework's plain error box: caption "Folvet", an OK button.
  void ShowError(const std::string& text, QWidget* parent) { MessageBox(ErrorBox(text), parent); }
  // How many boxes were asked for so far: a caller learns from it whether a step it
  // called has told the user already.
  int MessageBoxCount() const { return message_boxes_; }
  // While on, boxes are also written to standard error (what goes wrong on the command
  // line, for scripts).
  void SetMessageBoxEcho(bool on) { echo_ = on; }

  // Runs one of the program's modal dialogs and gives its result (QDialog::Accepted or
  // Rejected).
  virtual int Exec(QDialog& dialog) = 0;

  // The open command's file dialog (all files): the chosen path, "" for Cancel.
  virtual std::string ChooseOpenFile(QWidget* parent) = 0;
  // The layout dialog's folder chooser: the chosen folder, "" for Cancel.
  virtual std::string ChooseFolder(const std::string& title, const std::string& start,
                                   QWidget* parent) = 0;
  // The printer command's dialog on `data` (the output set's printer): the chosen
  // printer with its settings, nullopt for Cancel.
  virtual std::optional<PrinterIdentity> ChoosePrinter(const PrintDlgData& data,
                                                       QWidget* parent) = 0;
  // The print command's dialog. `data` holds the printer it opens on and, for the
  // built-in printer, the file it would write (output_file); `info` the page range.
  // Both are changed to what the user chose; false for Cancel.
  virtual bool ChoosePrintJob(PrintDlgData& data, PrintInfo& info, QWidget* parent) = 0;
  // The print-to-file dialog: the chosen path, "" for Cancel.
  virtual std::string ChoosePrintFile(const std::string& proposed, QWidget* parent) = 0;

  // True while the layout, font or printer dialog is open.
  bool SettingsDialogOpen() const { return open_settings_ > 0; }
  // Marks a settings dialog open for its scope (dialogs nest: a count, not a flag).
  class SettingsScope {
   public:
    explicit SettingsScope(Dialogs& dialogs) : dialogs_(dialogs) { ++dialogs_.open_settings_; }
    ~SettingsScope() { --dialogs_.open_settings_; }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

   private:
    Dialogs& dialogs_;
  };

 protected:
  virtual MbAnswer ShowBox(const MessageBoxRequest& request, QWidget* parent) = 0;
  bool message_box_echo() const { return echo_; }

 private:
  int open_settings_ = 0;
  int message_boxes_ = 0;
  bool echo_ = false;
};

// The real dialogs, through Qt. They can wait when there is a display; the printer
// system is borrowed (the printer lists of the dialogs).
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QtPrinterSystem& printers) : printers_(printers) {
    platform::FitFileDialogColumns();
  }

  bool CanWait() const override;
  int Exec(QDialog& dialog) override;
  std::string ChooseOpenFile(QWidget* parent) override;
  std::string ChooseFolder(const std::string& title, const std::string& start,
                           QWidget* parent) override;
  std::optional<PrinterIdentity> ChoosePrinter(const PrintDlgData& data, QWidget* parent) override;
  bool ChoosePrintJob(PrintDlgData& data, PrintInfo& info, QWidget* parent) override;
  std::string ChoosePrintFile(const std::string& proposed, QWidget* parent) override;

 protected:
  MbAnswer ShowBox(const MessageBoxRequest& request, QWidget* parent) override;

 private:
  QtPrinterSystem& printers_;
};

}  // namespace folvet
