// Work setup cannot finish while it runs: renames and deletions postponed to the next
// login, the restart itself, starting a detached follow-up process, and removing its
// own program file. Postponed operations are kept in a list file of records (paths as
// data, never a shell line) that an autostart entry hands to "setup reboot-moves" at
// the next login; that run carries them out and removes the list and the entry. The
// program the entry starts is a copy of setup kept beside the list (the package's setup
// or the uninstaller may be gone by then); the carrier run removes it too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "setup/step_context.h"

namespace setup {

// Where the restart-time list and its autostart entry live.
struct PendingMoveFiles {
  std::string list;       // $XDG_DATA_HOME/setup/pending-moves
  std::string autostart;  // $XDG_CONFIG_HOME/autostart/setup-pending-moves.desktop
  std::string carrier;    // $XDG_DATA_HOME/setup/setup; empty: the entry starts `program`

  static PendingMoveFiles FromEnvironment();
};

// The command-line word of the carrier run.
extern const char kRebootMovesMode[];  // "reboot-moves"

struct PendingMove {
  std::string source;
  std::optional<std::string> target;  // none: delete the source (a file or empty folder)
  bool operator==(const PendingMove& o) const { return source == o.source && target == o.target; }
};

// Adds "rename source to target (replacing it)" or "delete source" to the list and makes
// sure the autostart entry exists and starts the carrier (a copy of `program`, the setup
// program file, or of the running program when that file is gone already) in carrier
// mode. Relative paths are made absolute first.
platform::Status ScheduleRebootMove(const PendingMoveFiles& files, const std::string& program,
                                    const std::string& source,
                                    const std::optional<std::string>& target);
// The operations waiting in the list, oldest first.
std::vector<PendingMove> ReadPendingMoves(const PendingMoveFiles& files);

struct PendingMovesResult {
  int done = 0;
  std::vector<PendingMove> failed;  // dropped: the list does not outlive one login
};
// Carries out the list in order, then removes the list, the autostart entry and the
// carrier copy.
PendingMovesResult RunPendingMoves(const PendingMoveFiles& files);

// Environment variable of the "remove" run: empty folders to remove after the program's
// own, one path a line, deepest first.
extern const char kEmptyFoldersVariable[];  // "SETUP_REMOVE_EMPTY_FOLDERS"

// Starts "<program> remove" deferred: that run removes the program file and its folder.
bool RelaunchForRemoval(platform::Env& env, const std::string& program_path);
// Deletes the program file, then its folder when that is empty. Returns the exit code (0).
int RemoveSelf(const std::string& program_path);
// Asks for the restart through the Env.
bool RebootWindows(platform::Env& env);
}  // namespace setup
