// The test double of platform::Env. Files are real (tests work in their own temporary
// folders), but single operations can be made to fail or be watched; programs are
// never started: starts, runs, desktop opens, restart requests and sleeps are recorded
// and answered from the fields below. Tests that need more override single calls and
// reach the real behaviour through PosixEnv::.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"

namespace testing_support {

class FakeEnv : public platform::PosixEnv {
 public:
  // ---- Files
  bool unreadable = false;                              // CanRead says no for every file
  bool remove_fails = false;                            // Remove fails for every file
  std::set<std::string> copy_refused;                   // CopyFile destinations that are "in use"
  std::function<void(const std::string&)> before_open;  // runs first in OpenForReading

  bool CanRead(const std::string& path) override { return !unreadable && PosixEnv::CanRead(path); }
  platform::Status Remove(const std::string& path) override {
    if (remove_fails) return platform::Status::Error(platform::StatusCode::kBusy, "in use");
    return PosixEnv::Remove(path);
  }
  platform::Status CopyFile(const std::string& source, const std::string& destination) override {
    if (copy_refused.count(destination)) {
      return platform::Status::Error(platform::StatusCode::kBusy, "in use");
    }
    return PosixEnv::CopyFile(source, destination);
  }
  platform::Status CopyFileUnsynced(const std::string& source,
                                    const std::string& destination) override {
    return CopyFile(source, destination);
  }
  int OpenForReading(const std::string& path, platform::Links links,
                     platform::FileInfo* opened) override {
    if (before_open) before_open(path);
    return PosixEnv::OpenForReading(path, links, opened);
  }

  // ---- Programs
  struct Start {
    std::vector<std::string> argv;
    int show;
    std::string folder;
    bool deferred;
  };
  std::vector<Start> starts;
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> runs;  // Run and RunCapture calls
  int reboot_requests = 0;
  int slept_ms = 0;
  bool start_result = true;
  bool open_result = true;
  platform::RunResult run_result = platform::RunResult::kOk;
  // What RunCapture returns for a program (argv[0]); programs not listed print nothing.
  std::map<std::string, std::string> printed;

  platform::RunResult Run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    return run_result;
  }
  std::optional<std::string> RunCapture(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& extra_env) override {
    (void)extra_env;
    runs.push_back(argv);
    auto it = argv.empty() ? printed.end() : printed.find(argv[0]);
    return it == printed.end() ? std::string() : it->second;
  }
  bool StartDetached(const std::vector<std::string>& argv, int show,
                     const std::string& folder) override {
    starts.push_back({argv, show, folder, false});
    return start_result;
  }
  bool StartDeferred(const std::vector<std::string>& argv, int show) override {
    starts.push_back({argv, show, "/", true});
    return start_result;
  }
  bool OpenWithDesktop(const std::string& path) override {
    opened.push_back(path);
    return open_result;
  }
  bool RequestReboot() override {
    ++reboot_requests;
    return true;
  }
  void Sleep(int milliseconds) override { slept_ms += milliseconds; }
};

}  // namespace testing_support
