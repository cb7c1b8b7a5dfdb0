// A Dialogs object that tests install instead of the real dialogs: each dialog is
// answered by a script of the test, and a dialog without a script is cancelled. Nothing
// ever waits for a user. `asked` lists the dialogs asked for, in order; `messages` the
// texts of the message boxes, which take their default answer unless `message_box`
// answers them.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folvet/ui/dialogs/dialogs.h"

namespace test_support {

class ScriptedDialogs : public folvet::Dialogs {
 public:
  // Whether dialogs can be shown at all (false: as without a display).
  bool can_wait = true;
  // The program's own modal dialogs (layout, font, about, preview): the dialog is shown
  // without waiting and handed to the script, which works its controls and buttons; one
  // still open afterwards is cancelled.
  std::function<void(QDialog& dialog)> exec;
  std::function<std::string()> open_file;
  std::function<std::string(const std::string& title, const std::string& start)> folder;
  std::function<std::optional<folvet::PrinterIdentity>(const folvet::PrintDlgData& data)> printer;
  std::function<bool(folvet::PrintDlgData& data, folvet::PrintInfo& info)> print_job;
  std::function<std::string(const std::string& proposed)> print_file;
  std::function<folvet::MbAnswer(const folvet::MessageBoxRequest& request)> message_box;
  std::vector<std::string> asked;
  std::vector<std::string> messages;

  bool CanWait() const override { return can_wait; }
  int Exec(QDialog& dialog) override {
    asked.push_back("exec:" + dialog.objectName().toStdString());
    if (!can_wait || !exec) return QDialog::Rejected;
    dialog.show();
    exec(dialog);
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
  }
  std::string ChooseOpenFile(QWidget*) override {
    asked.push_back("open");
    return can_wait && open_file ? open_file() : std::string();
  }
  std::string ChooseFolder(const std::string& title, const std::string& start, QWidget*) override {
    asked.push_back("folder");
    return can_wait && folder ? folder(title, start) : std::string();
  }
  std::optional<folvet::PrinterIdentity> ChoosePrinter(const folvet::PrintDlgData& data,
                                                       QWidget*) override {
    asked.push_back("printer");
    if (!can_wait || !printer) return std::nullopt;
    return printer(data);
  }
  bool ChoosePrintJob(folvet::PrintDlgData& data, folvet::PrintInfo& info, QWidget*) override {
    asked.push_back("print");
    return can_wait && print_job && print_job(data, info);
  }
  std::string ChoosePrintFile(const std::string& proposed, QWidget*) override {
    asked.push_back("print_file");
    return can_wait && print_file ? print_file(proposed) : std::string();
  }

 protected:
  folvet::MbAnswer ShowBox(const folvet::MessageBoxRequest& request, QWidget*) override {
    messages.push_back(request.text);
    return message_box ? message_box(request) : request.default_answer;
  }
};

}  // namespace test_support
