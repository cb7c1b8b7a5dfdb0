// Folvet's entry point. What needs no window (help, version, usage errors, the output
// sets' list, a quiet print to the built-in PDF printer or a file) runs here without
// loading any of the window's code; everything else is in the shared module installed
// beside the program, loaded from the program's own folder only when a window is needed.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "folvet/quiet/program_front.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

namespace {

constexpr char kWindowModule[] = "libfolvet-window.so";
constexpr char kWindowEntry[] = "folvet_window_main";

// The folder the running program's file lies in. Only this folder is trusted for the
// module: a search path or the working folder may hold a file someone else planted.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof path)) return std::string();
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

int CannotOpenWindow(const std::string& module, const std::string& why) {
  std::fprintf(stderr, "%s\n",
               folvet::res::FormatString(folvet::res::LoadString(folvet::res::IDS_CLI_NO_WINDOW),
                                         {module, why})
                   .c_str());
  return 1;
}

int RunWindowModule(int argc, char** argv) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return CannotOpenWindow(kWindowModule, "/proc/self/exe");
  const std::string module = folder + "/" + kWindowModule;
  // A path with a slash: the loader takes this file and searches nowhere else. The
  // module stays loaded to the end of the process.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return CannotOpenWindow(module, why ? why : "dlopen");
  }
  using Entry = int (*)(int, char**);
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, kWindowEntry));
  if (!entry) return CannotOpenWindow(module, kWindowEntry);
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = folvet::RunWithoutWindow(argc, argv)) return *status;
  return RunWindowModule(argc, argv);
}
