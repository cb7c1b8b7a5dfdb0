/*
 * Turns the command line into a run mode and does the work around the setup dialog. The end of an
 * uninstall is shared by two processes: RunExitChecks lists the created folders that still exist
 * in an environment variable and starts the program again, and RunRemoveMode reads that list after
 * removing the program. When leftovers wait for a restart, RunExitChecks asks the question that
 * the "reboot" run also uses.
 */
#include "setup/modes.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "setup/copy_files.h"
#include "setup/reboot.h"
#include "setup/uninstall.h"

namespace setup {

std::string CommandLineText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

std::string VersionText() {
#ifdef FOLVET_VERSION
  return std::string("setup ") + FOLVET_VERSION;
#else
  return "setup 1.0";
#endif
}

ProgramMode ModeFromCommandLine(const std::string& text) {
  if (text == "remove") return ProgramMode::kRemove;
  if (text == "reboot") return ProgramMode::kReboot;
  if (text == "uninstall") return ProgramMode::kUninstall;
  if (text == kRebootMovesMode) return ProgramMode::kRebootMoves;
  return ProgramMode::kNormal;
}

std::string JoinChosenFolder(const std::string& chosen, const std::string& name) {
  if (name.empty()) return chosen;
  // "/opt/App" with the name "App" matches at 5, and 5 + 3 is the full length 8, so the path
  // stays; "/opt" has no match and gets the name joined.
  const std::size_t at = chosen.find(name);
  if (at != std::string::npos && at + name.size() == chosen.size()) return chosen;
  return JoinPath(chosen, name);
}

void AskForRestart(MessageBoxes& messages, platform::Env& env, const std::string& caption,
                   Msg question) {
  if (messages.Ask(Text(question), caption, Buttons::kYesNo, Icon::kQuestion, Answer::kNo) ==
      Answer::kYes) {
    RebootWindows(env);
  }
}

int RunRemoveMode(platform::Env& env, const std::string& program_path) {
  env.Sleep(kFollowUpDelayMs);
  const int code = RemoveSelf(program_path);
  // Fixed folders the installation had to create (~/.local/opt) are empty only now.
  if (const char* folders = std::getenv(kEmptyFoldersVariable)) {
    std::istringstream lines(folders);
    for (std::string folder; std::getline(lines, folder);) {
      // rmdir fails on a folder that still holds something, so one that is in use elsewhere stays.
      // Its result does not affect the exit code.
      if (!folder.empty() && folder[0] == '/') ::rmdir(folder.c_str());
    }
  }
  return code;
}

int RunRebootMode(MessageBoxes& messages, platform::Env& env, const SetupIni& ini) {
  env.Sleep(kFollowUpDelayMs);
  AskForRestart(messages, env, ini.Caption(), Msg::kRebootAfterReplace);
  return 0;
}

int RunExitChecks(const ProgramFlags& flags, const SetupIni& ini, const std::string& program_path,
                  MessageBoxes& messages, platform::Env& env) {
  // A failed run leaves before any cleanup, so Setup.ini is still there afterwards.
  if (flags.failed) return 1;
  if (flags.state != SetupState::kUninstalled) return 0;
  if (!flags.reboot_to_delete) {
    std::string folders;
    for (const std::string& folder : CreatedFixedFolders(ini)) {
      if (platform::DirectoryExists(folder)) folders += folder + "\n";
    }
    // Must come before the relaunch: a new process inherits the environment as it stands when it
    // is started.
    if (!folders.empty()) ::setenv(kEmptyFoldersVariable, folders.c_str(), 1);
    // Without a usable trash the file is deleted outright.
    if (!DeleteToRecycleBin(ini.path()).ok()) ::unlink(ini.path().c_str());
    // The uninstall may already have trashed the program file (this system lets a
    // running program's file go); then there is nothing to relaunch, and the folder is
    // removed here, as the "remove" run would have done.
    if (!platform::FileExists(program_path) || !RelaunchForRemoval(env, program_path)) {
      RemoveSelf(program_path);
    }
    return 0;
  }
  AskForRestart(messages, env, ini.Caption(), Msg::kRebootAfterUninstall);
  return 0;
}

}  // namespace setup
