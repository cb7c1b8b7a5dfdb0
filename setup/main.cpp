// setup's entry point.
#include "setup/qt/setup_app.h"

int main(int argc, char** argv) {
  return setup::RunSetupProgram(argc, argv);
}
