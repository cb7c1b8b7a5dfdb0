// The folvet program without its window's module: what needs no window (help, version,
// the sets' list, a quiet print) runs from the program alone; a line that needs the
// window fails with a message and status 1 when the module is missing or broken, and the
// module is only ever taken from the program's own folder. Also what the program and the
// CUPS filter load at start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files.h"
#include "folvet_program.h"
#include "program_run.h"

namespace folvet {
namespace {

namespace fs = std::filesystem;
using test_support::RunProgram;
using test_support::RunResult;

constexpr char kModuleName[] = "libfolvet-window.so";
constexpr auto kTimeout = std::chrono::seconds(120);

// A copy of the program in a folder of its own, without the module; a private account.
class ProgramAloneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    for (const char* sub : {"bin", "home", "reg", "pdf", "tmp", "work"})
      fs::create_directories(folder_ / sub);
    program_ = folder_ / "bin/folvet";
    fs::copy_file(test_support::kFolvetProgram, program_);
    env_ = {{"PATH", "/usr/bin:/bin"},
            {"HOME", folder_ / "home"},
            {"REGISTRY_HOME", folder_ / "reg"},
            {"FOLVET_PDF_DIR", folder_ / "pdf"},
            {"TMPDIR", folder_ / "tmp"},
            {"XDG_CONFIG_HOME", folder_ / "home/.config"},
            {"XDG_DATA_HOME", folder_ / "home/.local/share"},
            {"CUPS_SERVER", folder_ / "no-cups.sock"},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"LANG", "C.UTF-8"}};
    test_support::WriteText(folder_ / "work/one.txt", "one line of text\n");
  }
  void TearDown() override {
    if (HasFailure()) folder_.Keep();
  }

  RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{program_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, env_, folder_ / "work", kTimeout);
  }

  test_support::TempFolder folder_{"folvet-alone"};
  std::string program_;
  std::map<std::string, std::string> env_;
};

TEST_F(ProgramAloneTest, RunsWhatNeedsNoWindowWithoutTheModule) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0) << help.output;
  EXPECT_NE(help.output.find("--print"), std::string::npos) << help.output;

  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0) << version.output;
  EXPECT_NE(version.output.find("Folvet "), std::string::npos) << version.output;

  const RunResult usage = Run({"--no-such-option"});
  EXPECT_EQ(usage.exit_code, 2) << usage.output;

  const RunResult sets = Run({"--list-sets"});
  EXPECT_EQ(sets.exit_code, 0) << sets.output;
  EXPECT_NE(sets.output.find("* Default"), std::string::npos) << sets.output;

  const RunResult to_file = Run({"-p", "-o", folder_ / "work/out.pdf", "one.txt"});
  EXPECT_EQ(to_file.exit_code, 0) << to_file.output;
  EXPECT_EQ(to_file.output, "");
  EXPECT_EQ(test_support::ReadText(folder_ / "work/out.pdf").rfind("%PDF-", 0), 0u);

  // The set's printer, the built-in PDF printer.
  const RunResult to_printer = Run({"-p", "one.txt"});
  EXPECT_EQ(to_printer.exit_code, 0) << to_printer.output;
  EXPECT_TRUE(fs::exists(folder_ / "pdf/one.txt.pdf")) << to_printer.output;
}

// Without the module beside the program, nothing else is taken for it: neither a module
// in the working folder nor one on the library search path.
TEST_F(ProgramAloneTest, AWindowStartWithoutTheModuleFailsWithAMessage) {
  const std::string module = fs::path(test_support::kFolvetProgram).parent_path() / kModuleName;
  fs::copy_file(module, folder_ / ("work/" + std::string(kModuleName)));
  env_["LD_LIBRARY_PATH"] = folder_ / "work";

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"one.txt"}, {"/Hide", "one.txt", "/Print", "/Quit"}}) {
    const RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(folder_ / ("bin/" + std::string(kModuleName))), std::string::npos)
        << run.output;
  }
  EXPECT_TRUE(fs::is_empty(folder_ / "pdf"));
}

TEST_F(ProgramAloneTest, ABrokenModuleFailsWithAMessage) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"not a library", "this is no shared object\n"}, Case{"empty", ""}}) {
    test_support::WriteText(folder_ / ("bin/" + std::string(kModuleName)), c.bytes);
    const RunResult run = Run({"one.txt"});
    EXPECT_EQ(run.exit_code, 1) << c.what << "\n" << run.output;
    EXPECT_NE(run.output.find(kModuleName), std::string::npos) << c.what << "\n" << run.output;
  }
  // A library without the window's entry.
  fs::remove(folder_ / ("bin/" + std::string(kModuleName)));
  fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", folder_ / ("bin/" + std::string(kModuleName)));
  const RunResult run = Run({"one.txt"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("folvet_window_main"), std::string::npos) << run.output;
}

// A server the program would rightly ask: the system's socket or configuration, or
// something on the loopback address's port 631.
bool MachineHasACupsServer() {
  for (const char* file : {"/run/cups/cups.sock", "/etc/cups/client.conf", "/etc/cups/lpoptions"}) {
    if (fs::exists(file)) return true;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(631);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool listens =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listens;
}

// Where no CUPS server is configured or listens and nothing names a default
// destination, a quiet print of a set without a printer goes to the built-in printer
// without loading libcups (the loader's own report shows what was loaded); with a
// destination named, libcups is asked.
TEST_F(ProgramAloneTest, LoadsLibcupsOnlyWhenCupsCouldNameADefault) {
  if (MachineHasACupsServer()) GTEST_SKIP() << "a CUPS server of this machine could answer";
  env_.erase("CUPS_SERVER");
  env_["LD_DEBUG"] = "files";
  const RunResult alone = Run({"-p", "one.txt"});
  EXPECT_EQ(alone.exit_code, 0) << alone.output;
  EXPECT_TRUE(fs::exists(folder_ / "pdf/one.txt.pdf")) << alone.output;
  EXPECT_EQ(alone.output.find("libcups"), std::string::npos) << alone.output;

  env_["LPDEST"] = "no-such-queue";
  env_["CUPS_SERVER"] = folder_ / "no-cups.sock";
  const RunResult named = Run({"-p", "-o", folder_ / "work/out.pdf", "one.txt"});
  EXPECT_NE(named.output.find("libcups"), std::string::npos) << named.output;
}

std::string LoadedLibraries(const std::string& program) {
  const RunResult ldd = RunProgram({"/usr/bin/ldd", program}, {{"PATH", "/usr/bin:/bin"}}, "/",
                                   std::chrono::seconds(60));
  EXPECT_EQ(ldd.exit_code, 0) << ldd.output;
  return ldd.output;
}

// A quiet print starts without the window's libraries: no Qt library at all, nor GIO
// (loaded when a file goes to the trash).
TEST(ProgramLibraries, TheProgramLoadsNoQtNorGio) {
  const std::string loaded = LoadedLibraries(test_support::kFolvetProgram);
  EXPECT_NE(loaded.find("libfontconfig"), std::string::npos) << loaded;
  for (const char* library : {"libQt6", "libgio-2.0"})
    EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in\n" << loaded;
}

}  // namespace
}  // namespace folvet
