// Test doubles for the step context's interfaces: a dialog with settable state and
// message boxes that record what they show and answer from a script. The Env's double
// is tests/support/fake_env.h.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "setup/step_context.h"

namespace setup {

class FakeDialog : public DialogState {
 public:
  std::string install_folder;
  std::map<ControlId, bool> checked;
  std::vector<std::string> statuses;
  std::vector<ControlId> paused;
  int host_repaints = 0;
  int dialog_repaints = 0;

  std::string InstallFolderText() const override { return install_folder; }
  void SetInstallFolderText(const std::string& text) override { install_folder = text; }
  bool IsChecked(ControlId id) const override {
    auto it = checked.find(id);
    return it != checked.end() && it->second;
  }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void Pause(ControlId id) override { paused.push_back(id); }
  void RepaintHost() override { ++host_repaints; }
  void RepaintDialog() override { ++dialog_repaints; }
};

class FakeMessageBoxes : public MessageBoxes {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    Buttons buttons;
    Icon icon;
    Answer default_answer;
  };
  std::vector<Shown> shown;
  std::deque<Answer> answers;  // taken in order; when empty the default answer is given

  Answer Ask(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
             Answer default_answer) override {
    shown.push_back({text, caption, buttons, icon, default_answer});
    if (answers.empty()) return default_answer;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace setup
