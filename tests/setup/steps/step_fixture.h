// A step context in a private temporary home: HOME, the XDG folders and REGISTRY_HOME
// point into a fresh folder, the registry is in memory, and the dialog, message boxes
// and system actions are test doubles. Every test of the steps starts from here.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fake_env.h"
#include "files.h"
#include "platform/registry.h"
#include "setup/messages.h"
#include "setup/step_context.h"
#include "setup/step_context_fakes.h"

namespace setup {

using test_support::ReadText;
using test_support::WriteText;

// GLib remembers the home and data folders (and with them the trash) from their first
// use in a process, so every test shares one home folder, emptied before each test.
inline const std::string& SharedHome() {
  static const test_support::TempFolder folder("setupsteps-home");
  return folder.path();
}

class StepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_folder_.path().empty());
    root_ = root_folder_.path();
    home_ = SharedHome();
    package_ = root_ + "/package";
    install_ = home_ + "/.local/opt/Sample";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(package_);
    setenv("HOME", home_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    data_home_ = home_ + "/.local/share";
    std::filesystem::create_directories(data_home_);
    setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ + "/.cache").c_str(), 1);
    setenv("REGISTRY_HOME", (root_ + "/registry").c_str(), 1);
    SetLanguageOverride(Language::kEnglish);
    registry_ = platform::NewMemoryRegistry();
    folders_ = SystemFolders::FromEnvironment();
    ini_path_ = package_ + "/Setup.ini";
    context_ = std::make_unique<StepContext>(StepContext{SetupIni(ini_path_), package_ + "/setup",
                                                         package_, *registry_, folders_, flags_,
                                                         dialog_, messages_, system_});
  }

  void TearDown() override {
    SetLanguageOverride(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  void WriteIni(const std::string& text) { test_support::WriteText(ini_path_, text); }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  std::string Ini(const std::string& section, const std::string& key) {
    return context_->ini.GetString(section, key);
  }

  // A string value of the registry, "<missing>" when absent.
  std::string RegString(platform::RegRoot root, const std::string& key, const std::string& name) {
    platform::RegValue value;
    if (registry_->QueryValue(root, key, name, &value) != platform::RegStatus::kOk) {
      return "<missing>";
    }
    return value.data;
  }

  // Runs desktop-file-validate on a generated entry; returns its complaints (empty: valid).
  static std::string ValidateDesktopEntry(const std::string& path) {
    const std::string command = "desktop-file-validate '" + path + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
      int status = pclose(pipe);
      if (status != 0 && output.empty()) output = "exit status " + std::to_string(status);
    }
    return output;
  }

  test_support::TempFolder root_folder_{"setupsteps"};
  std::string root_, home_, package_, install_, ini_path_, data_home_;
  std::unique_ptr<platform::Registry> registry_;
  SystemFolders folders_;
  ProgramFlags flags_;
  FakeDialog dialog_;
  FakeMessageBoxes messages_;
  testing_support::FakeEnv system_;
  std::unique_ptr<StepContext> context_;
};

}  // namespace setup
