// What the `folvet` program does before it needs its window, and often instead of it:
// --help, --version, usage errors, --list-sets and a quiet print to the built-in PDF
// printer or an -o file. None of it loads the window's code or a toolkit's widgets, so
// these runs start in a fraction of a window's time. Main thread, once per process.
#pragma once

#include <optional>

namespace folvet {

// Works through the program's line as far as it can without a window: the exit status
// when the run is done, or nullopt when the window must run the line (nothing was
// printed or written then, apart from the factory sets a first start installs).
// `quiet_print`: false runs every print through the window (test harnesses that look at
// the window's state).
std::optional<int> RunWithoutWindow(int& argc, char** argv, bool quiet_print = true);

}  // namespace folvet
