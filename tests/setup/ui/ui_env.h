// Shared set-up of setup's window tests: one QApplication, a private SetupWorld, and the
// run objects and hooks a SetupDialog needs, with waits cut to nothing and the folder
// chooser and modal runs answered by the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "gui_app.h"
#include "setup/qt/setup_dialog.h"
#include "tests/setup/setup_test_env.h"

namespace setup_ui_test {

inline void EnsureApp() {
  test_support::EnsureGuiApp();
}

// Clicks a button or box the way a user can: only when it is shown and enabled.
inline void Click(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->isHidden());
  ASSERT_TRUE(button->isEnabled());
  button->click();
}

inline void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// GIO keeps the first home and data folders it sees for the whole process, so every test
// trashes into one folder of this test program, removed when it ends.
inline const std::string& ProcessDataHome() {
  static const test_support::TempFolder folder("setupui-data");
  return folder.path();
}

struct UiWorld : setup_test::SetupWorld {
  UiWorld() {
    EnsureApp();
    setenv("XDG_DATA_HOME", (ProcessDataHome() + "/share").c_str(), 1);
    setenv("HOME", ProcessDataHome().c_str(), 1);
    setup_test::WriteText(package + "/setup", "#!/bin/sh\n");
    hooks.wait_percent = 0;
    hooks.run_modal = [this](QDialog* d) {
      ++modal_runs;
      if (on_modal) return on_modal(d);
      return static_cast<int>(QDialog::Accepted);
    };
    hooks.choose_folder = [this](QWidget*, const std::string& title,
                                 const std::string& start) -> std::optional<std::string> {
      chooser_titles.push_back(title);
      chooser_starts.push_back(start);
      if (chosen.empty()) return std::nullopt;
      std::string next = chosen.front();
      chosen.pop_front();
      return next;
    };
  }

  setup::SetupRun Run() {
    setup::SetupRun run;
    run.ini_path = IniPath();
    run.program_path = package + "/setup";
    run.package_folder = package;
    run.registry = registry.get();
    run.folders = folders;
    run.flags = &flags;
    run.messages = &messages;
    run.system = &system;
    return run;
  }

  setup::UiHooks hooks;
  std::function<int(QDialog*)> on_modal;
  int modal_runs = 0;
  std::deque<std::string> chosen;  // answers of the folder chooser; empty = cancelled
  std::vector<std::string> chooser_titles;
  std::vector<std::string> chooser_starts;
};

}  // namespace setup_ui_test
