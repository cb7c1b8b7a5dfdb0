// A private temporary world for setup's tests: a folder tree with its own HOME and
// XDG folders, an in-memory registry, a working Setup.ini, and the fake dialog,
// message boxes and system actions, bound together in a StepContext.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace setup_test {

namespace fs = std::filesystem;

using test_support::ReadText;
using test_support::WriteText;

// Sets access and modification time alike, to a whole second, so a test can compare times exactly.
inline void SetMtime(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Owns everything a setup step works on. Environment variables and the language override belong to
// the process, so two worlds alive at once would disturb each other.
class SetupWorld {
 public:
  SetupWorld() : root(folder_.path()) {
    home = root + "/home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    // Points inside the temporary folder like the variables above it, although Context() hands the
    // steps the in-memory registry.
    setenv("REGISTRY_HOME", (root + "/registry").c_str(), 1);
    package = root + "/package";
    fs::create_directories(package);
    // These paths agree with the variables set above: windows_dir is XDG_DATA_HOME and config_dir
    // is XDG_CONFIG_HOME. Code that uses either source therefore lands in the same tree.
    folders.home_dir = home;
    folders.system_dir = home + "/.local/lib";
    folders.windows_dir = home + "/.local/share";
    folders.desktop_dir = home + "/Desktop";
    folders.config_dir = home + "/.config";
    // Fixes the language so that expected message texts do not depend on the host's locale.
    setup::SetLanguageOverride(setup::Language::kEnglish);
  }
  ~SetupWorld() { setup::SetLanguageOverride(std::nullopt); }
  SetupWorld(const SetupWorld&) = delete;
  SetupWorld& operator=(const SetupWorld&) = delete;

  // Lies beside the program path that Context() passes, package + "/setup", which is where
  // WorkingSetupIniPath looks.
  std::string IniPath() const { return package + "/Setup.ini"; }
  void WriteIni(const std::string& text) { WriteText(IniPath(), text); }

  // Opens Setup.ini by path for each context. The world has to outlive the context, which works on
  // the world's registry.
  setup::StepContext Context() {
    return setup::StepContext{setup::SetupIni(IniPath()),
                              package + "/setup",
                              package,
                              *registry,
                              folders,
                              flags,
                              dialog,
                              messages,
                              system};
  }

 private:
  // Must stay declared ahead of root: members are built in declaration order and root is read from
  // this folder's path. It is also destroyed last, after the members that may still refer to the
  // tree.
  test_support::TempFolder folder_{"setupcore-test"};  // removed with what tests made read-only

 public:
  std::string root, home, package;
  setup::SystemFolders folders;
  std::unique_ptr<platform::Registry> registry = platform::NewMemoryRegistry();
  setup::ProgramFlags flags;
  setup::FakeDialog dialog;
  setup::FakeMessageBoxes messages;
  testing_support::FakeEnv system;
};

}  // namespace setup_test
