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

// Copies (unless the working Setup.ini already records an installation), makes or
// removes the shortcuts and associations the boxes ask for, registers the uninstall
// entry and the [Reg] entries, places the uninstaller, then starts what [LastGo] and
// [Go2] name. The program state stays as it was.
void RunInstallSequence(StepContext& ctx, SequenceControls& controls);

// Runs the [Go2] Erase entries, removes shortcuts, associations, registry entries and
// the installed files, reports leftovers, and marks the run as uninstalled.
void RunUninstallSequence(StepContext& ctx, SequenceControls& controls);

}  // namespace setup
