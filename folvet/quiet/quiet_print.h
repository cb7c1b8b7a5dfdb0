// `folvet -p` without the window: every file of the line printed quietly to the built-in
// PDF printer or to the -o file, read a window of lines at a time, in a run that starts
// no widgets, icons, dialogs, tray or printer discovery. What goes wrong is written to
// standard error as the window's quiet print writes it, and the exit status is the
// same. A line that would print on a CUPS queue (-P, or a set whose printer is one)
// is left to the window's printing, which knows the queue's paper.
// Main thread.
#pragma once

#include <optional>

#include "folvet/app/command_line.h"
#include "platform/registry.h"

namespace folvet {

// Prints the line of `options` (options.print is set); the exit status, or nullopt
// when the whole program must run it (nothing was printed or written then, apart from
// the factory sets a first start installs in either case).
std::optional<int> RunQuietPrint(const ProgramOptions& options, platform::Registry& registry);

}  // namespace folvet
