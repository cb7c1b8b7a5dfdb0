// Test doubles for the step context's interfaces: a dialog with settable state, message
// boxes that record what they show and answer from a script, and system actions that
// record starts, opens and restart requests instead of doing them.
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

class FakeSystemActions : public SystemActions {
 public:
  struct Start {
    std::vector<std::string> argv;
    int show;
    std::string folder;
    bool deferred;
  };
  std::vector<Start> starts;
  std::vector<std::string> opened;
  int reboot_requests = 0;
  int slept_ms = 0;
  bool start_result = true;
  bool open_result = true;

  bool StartDetached(const std::vector<std::string>& argv, int show,
                     const std::string& folder) override {
    starts.push_back({argv, show, folder, false});
    return start_result;
  }
  bool StartDeferred(const std::vector<std::string>& argv, int show) override {
    starts.push_back({argv, show, "/", true});
    return start_result;
  }
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return open_result;
  }
  bool RequestReboot() override {
    ++reboot_requests;
    return true;
  }
  void Sleep(int milliseconds) override { slept_ms += milliseconds; }
};

}  // namespace setup
