// Starts one QApplication for a test program (fonts, images and widgets need it).
#pragma once

#include <QApplication>

namespace test_support {

inline void EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace test_support
