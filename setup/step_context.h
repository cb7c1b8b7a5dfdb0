// What every install and uninstall step works with: the working Setup.ini, the
// program's own file, the registry, the run's flags, and small interfaces to the
// setup dialog, to message boxes and the Env (files, process start, restart), so the
// steps run unchanged under tests. StepContext only refers to objects its creator owns.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/registry.h"
#include "setup/paths.h"
#include "setup/setup_ini.h"

namespace setup {

enum class SetupState { kFresh = 0, kInstalled = 1, kUninstalled = 2 };

// The program-wide state of one run.
struct ProgramFlags {
  SetupState state = SetupState::kFresh;
  bool uninstall_mode = false;     // command line "uninstall"
  bool reboot_to_delete = false;   // leftovers are deleted at the next start
  bool reboot_to_replace = false;  // a copied file replaces its destination at the next start
  int readme_start_page = -1;      // -1 install, -2 version-up, -3 uninstall
  // The installation or the uninstall did not finish: the program exits non-zero.
  bool failed = false;
};

// Controls of the setup dialog the steps look at or hide.
enum class ControlId : int {
  kExecute = 1,
  kCancel = 2,
  kReadme = 3,
  kMenu = 1004,
  kStartup = 1005,
  kDesktop = 1006,
  kInstallFolder = 1007,
  kBrowseFolder = 1008,
  kCopy = 1009,
  kDeleteAfter = 1010,
  kExt = 1011,
  kSendTo = 1012,
  kStatus = 1013,
  kIconPlace = 1018,
  kBrowseMenu = 1021,
  kInstallerGroup = 1022,
};

// The setup dialog as the steps see it.
class DialogState {
 public:
  virtual ~DialogState() = default;
  virtual std::string InstallFolderText() const = 0;
  // Puts a folder into the install-folder box (a typed "~/..." once it is expanded).
  virtual void SetInstallFolderText(const std::string& text) = 0;
  virtual bool IsChecked(ControlId id) const = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // Hides the control and waits 500 ms so the user sees the step finish.
  virtual void Pause(ControlId id) = 0;
  // Repaints the host window (after a message box) or the dialog.
  virtual void RepaintHost() = 0;
  virtual void RepaintDialog() = 0;
};

enum class Buttons { kOk, kYesNo };
enum class Icon { kNone, kInformation, kQuestion, kWarning, kError };
enum class Answer { kOk, kYes, kNo, kCancel };

// Modal message boxes owned by the setup dialog; a test answers them.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual Answer Ask(const std::string& text, const std::string& caption, Buttons buttons,
                     Icon icon, Answer default_answer) = 0;
  void Show(const std::string& text, const std::string& caption, Icon icon) {
    Ask(text, caption, Buttons::kOk, icon, Answer::kOk);
  }
};

// Show commands a started program gets (WINDOW_SHOW_COMMAND).
constexpr int kShowHide = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
constexpr int kShowMinNoActive = 7;
using platform::kShowDefault;

struct StepContext {
  SetupIni ini;                // the working Setup.ini
  std::string program_path;    // the running setup program file
  std::string package_folder;  // the setup program's current folder: copy sources
  platform::Registry& registry;
  SystemFolders folders;
  ProgramFlags& flags;
  DialogState& dialog;
  MessageBoxes& messages;
  platform::Env& env;  // files and programs

  PathSources paths() const { return PathSources{registry, folders}; }
  // [Root] Named: the install folder once the copy step has started.
  std::string InstallFolder() const { return ToSlashes(ini.GetString("Root", "Named")); }
};

}  // namespace setup
