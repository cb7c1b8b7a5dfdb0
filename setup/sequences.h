// The two things the execute button does, as display-free functions over the step
// context: the installation and the uninstall, step by step with their status texts and
// the short pauses in which each option's box disappears as its step finishes.
#pragma once

#include "setup/step_context.h"

namespace setup {

// What the sequences do to the setup dialog besides what DialogState offers.
class SequenceControls {
 public:
  virtual ~SequenceControls() = default;
  virtual void Hide(ControlId id) = 0;
  virtual void Disable(ControlId id) = 0;
  // Waits while the window stays responsive to painting.
  virtual void Wait(int milliseconds) = 0;
};

// How long the final status stays before the dialog closes.
constexpr int kFinalStatusMs = 1000;

enum class SequenceResult {
  kDone,
  // Refused before anything changed (a relative or unwritable install folder, a working
  // Setup.ini that cannot be written); the user has been told and may correct it.
  kRefused,
  // Started but did not finish; the run's `failed` flag is set.
  kFailed,
};

// Copies (unless the working Setup.ini already records an installation), makes or
// removes the shortcuts and associations the boxes ask for, registers the uninstall
// entry and the [Reg] entries, places the uninstaller, then starts what [LastGo] and
// [Go2] name. The program state stays as it was. When the program files could not be
// copied or logged nothing is registered for them: the uninstaller is still placed, so
// what was copied can be taken away, and the package itself stays uninstalled.
SequenceResult RunInstallSequence(StepContext& ctx, SequenceControls& controls);

// Runs the [Go2] Erase entries, removes shortcuts, associations, registry entries and
// the installed files, reports leftovers, and marks the run as uninstalled. When logged
// files could not be removed (and are not left for the next start) the uninstall
// failed: it says what is left, registers the uninstall entry again and keeps the
// uninstaller, so the user can try again.
SequenceResult RunUninstallSequence(StepContext& ctx, SequenceControls& controls);

}  // namespace setup
