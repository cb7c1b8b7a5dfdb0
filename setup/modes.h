// setup's command-line modes and what the program does around its dialog: the short
// runs that only remove the program or carry out restart-time work, the restart
// question, and the checks made when the dialog has ended.
#pragma once

#include <string>

#include "setup/messages.h"
#include "setup/setup_ini.h"
#include "setup/step_context.h"

namespace setup {

enum class ProgramMode {
  kNormal,       // no text, or any text that is not one of the words below
  kUninstall,    // "uninstall": the uninstall starts without a click on an installed copy
  kRemove,       // "remove": deletes the program file and its folder
  kReboot,       // "reboot": asks whether to restart for replaced files
  kRebootMoves,  // "reboot-moves": carries out the restart-time list at login
};

// The command-line text after the program name: the arguments joined by one blank.
std::string CommandLineText(int argc, const char* const* argv);
// The comparison is exact and case-sensitive against the whole text.
ProgramMode ModeFromCommandLine(const std::string& text);

// "setup <version>" for --version.
std::string VersionText();

// How long the "remove" and "reboot" runs wait for the process that started them.
constexpr int kFollowUpDelayMs = 5000;

// A folder picked in a folder chooser with the product or menu name added: unless the
// name's first occurrence in the path is at its very end, `name` is joined to it.
// An empty name leaves the path as it is.
std::string JoinChosenFolder(const std::string& chosen, const std::string& name);

// The restart question with the given text (kRebootAfterUninstall or
// kRebootAfterReplace); Yes asks the system to restart. No is the default button, so a
// run without anybody to answer never restarts the machine.
void AskForRestart(MessageBoxes& messages, platform::Env& env, const std::string& caption,
                   Msg question);

// The "remove" run: waits, then deletes the program file and its folder. Exit code.
int RunRemoveMode(platform::Env& env, const std::string& program_path);
// The "reboot" run: waits, then asks for the restart. Exit code.
int RunRebootMode(MessageBoxes& messages, platform::Env& env, const SetupIni& ini);

// What happens once the dialog has ended: after an uninstall the working Setup.ini goes
// to the trash and a "remove" run is started (or, when the program file is gone already,
// its folder is removed at once), or, when leftovers wait for a restart, the restart
// question is asked. Any other run just ends. Returns the exit code.
int RunExitChecks(const ProgramFlags& flags, const SetupIni& ini, const std::string& program_path,
                  MessageBoxes& messages, platform::Env& env);

}  // namespace setup
