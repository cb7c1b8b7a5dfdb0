// The entry of the window's shared module (libfolvet-window.so), which the `folvet`
// program loads from its own folder when a line needs the window. The program has done
// everything that needs no window by then; the process, its pid and its path stay the
// program's own.
#include "folvet/ui/folvet_main.h"

extern "C" __attribute__((visibility("default"))) int folvet_window_main(int argc, char** argv) {
  return folvet::RunFolvetWindow(argc, argv);
}
