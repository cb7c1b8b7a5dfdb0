// The program's window: the offscreen platform when there is no display, the show
// command from the environment, Qt's Japanese texts, the application with its printers
// and real dialogs, and the event loop. The `folvet` program runs what needs no window
// itself (folvet/quiet/program_front.h) and loads this from its shared module only when
// a window is needed (window_module.cpp); a test harness links it and passes `started`
// to look at the application after its start-up sequence (it runs before the event
// loop). Main thread.
#pragma once

#include <functional>

namespace folvet {

class CFolvetApp;

// The whole program: the runs without a window first (with `started`, every print goes
// through the window), then the window. The exit status: 1 when the start-up failed or a
// file of the command line did not open or print.
int RunFolvet(int argc, char** argv, const std::function<void(CFolvetApp& app)>& started = {});
// The window alone, for a line the runs without a window left to it.
int RunFolvetWindow(int argc, char** argv,
                    const std::function<void(CFolvetApp& app)>& started = {});

}  // namespace folvet
