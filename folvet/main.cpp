// Folvet's entry point.
#include "folvet/ui/folvet_main.h"

int main(int argc, char** argv) {
  return folvet::RunFolvet(argc, argv);
}
