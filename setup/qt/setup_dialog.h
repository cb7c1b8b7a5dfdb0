// The setup dialog (101): the install folder, the option boxes that Setup.ini offers,
// the installer group and the execute, cancel and ReadMe buttons. It adapts itself to
// the working Setup.ini when made (hidden rows collapse, installed and version-up
// states) and runs the install or uninstall sequence on the execute button. It is the
// dialog the steps see through its own step context; the run's objects stay its caller's.
#pragma once

#include <QIcon>
#include <string>

#include "platform/qt/dialog_template.h"
#include "setup/dialog_plan.h"
#include "setup/qt/ui_support.h"
#include "setup/sequences.h"
#include "setup/step_context.h"

namespace setup {

// The objects one run of setup works with; owned by the caller.
struct SetupRun {
  std::string ini_path;        // the working Setup.ini
  std::string program_path;    // the running setup program file
  std::string package_folder;  // the setup program's folder: relative names start there
  platform::Registry* registry = nullptr;
  SystemFolders folders;
  ProgramFlags* flags = nullptr;
  MessageBoxes* messages = nullptr;
  platform::Env* system = nullptr;
};

class SetupDialog : public platform::TemplateDialog,
                    public DialogState,
                    public SequenceControls,
                    public SelfRunningDialog {
  Q_OBJECT
 public:
  // Adapts the dialog to the working Setup.ini at once (this may show the ReadMe).
  SetupDialog(const SetupRun& run, UiHooks hooks, QWidget* host = nullptr);

  StepContext& context() { return ctx_; }
  // Height of one row of option boxes in pixels.
  int row_height() const { return row_height_; }
  // Rows the dialog was made lower by.
  int rows_collapsed() const { return rows_collapsed_; }
  bool running() const { return running_; }
  // The dialog has ended (or asked to end) through execute, cancel or a declined ReadMe.
  bool finished() const { return finished_; }
  bool WaitsForUser() const override { return !starts_by_itself_; }
  const QIcon& large_icon() const { return large_icon_; }

  // Handlers, public so the program and tests can press them as a user would.
  void OnExecute();
  void OnCancel();
  void OnReadme();
  void OnBrowseFolder();
  void OnBrowseMenu();
  void OnMenuClicked();
  void OnCopyClicked();

  // DialogState
  std::string InstallFolderText() const override;
  void SetInstallFolderText(const std::string& text) override;
  bool IsChecked(ControlId id) const override;
  void SetStatus(const std::string& text) override;
  void Pause(ControlId id) override;
  void RepaintHost() override;
  void RepaintDialog() override;
  // SequenceControls
  void Hide(ControlId id) override;
  void Disable(ControlId id) override;
  void Wait(int milliseconds) override;

  // Escape: the cancel button, unless a sequence runs.
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* C(ControlId id) const { return Control(static_cast<int>(id)); }
  void Check(ControlId id, bool on);
  void MoveUp(ControlId id, int pixels);
  void Post(void (SetupDialog::*handler)());
  void Finish();

  // Applies the dialog plans: the opening, the ReadMe when it opens first, the settling.
  void InitSetupDialog();
  void LoadIcon(const std::string& file, int index);
  // Shows, checks and moves the controls as the plan says.
  void ApplyPlan(const DialogPlan& plan);

  UiHooks hooks_;
  StepContext ctx_;
  int row_height_ = 0;
  int rows_collapsed_ = 0;
  bool starts_by_itself_ = false;
  bool running_ = false;
  bool finished_ = false;
  QIcon large_icon_;
  QIcon small_icon_;
};

}  // namespace setup
