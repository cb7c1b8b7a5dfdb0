// The pieces every Folvet window test program shares: one QApplication with Folvet's
// resources loaded, and a notification area that is there or not as the test says.
#pragma once

#include <QApplication>

#include "folvet/ui/icons.h"
#include "folvet/ui/tray_icon.h"

namespace test_support {

inline QApplication& FolvetTestApp() {
  static int argc = 1;
  static char name[] = "folvet_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    folvet::InitFolvetResources();
    return a;
  }();
  return *app;
}

// Accepts every request; `available` says whether there is a notification area.
class SwitchableTray : public folvet::TrayShell {
 public:
  explicit SwitchableTray(bool is_available = true) : available(is_available) {}
  bool Notify(folvet::NotifyOp, const folvet::NotifyIconData&) override { return true; }
  bool Available() const override { return available; }
  bool available;
};

}  // namespace test_support
