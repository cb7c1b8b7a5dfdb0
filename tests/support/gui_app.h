// Starts one QGuiApplication for a test program (fonts and images need it).
#pragma once

#include <QGuiApplication>

namespace test_support {

inline void EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace test_support
