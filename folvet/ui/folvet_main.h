// The program's start-up shell: early options (--help, --version), the offscreen
// platform when there is no display, the show command from the environment, Qt's
// Japanese texts, the application with its printers and real dialogs, and the event
// loop. The program's main() is this; a test harness passes `started` to look at the
// application after its start-up sequence (it runs before the event loop).
#pragma once

#include <functional>

namespace folvet {

class CFolvetApp;

// The exit status: 1 when the start-up failed or a file of the command line did not
// open or print.
int RunFolvet(int argc, char** argv, const std::function<void(CFolvetApp& app)>& started = {});

}  // namespace folvet
