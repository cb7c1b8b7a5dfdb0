// Folvet's command line: any line of text splits into tokens and is worked through in
// order without undefined behaviour; printing and closing act only on a document that
// opened, and a set is always chosen in the end.
//
// Input: the text of one command line (program path first).
#include <cstdint>
#include <string>
#include <vector>

#include "folvet/app/command_line.h"
#include "fuzz_support.h"

namespace {

// Files whose name ends in ".txt" exist; opening any other fails (the host says so itself).
class FakeHost : public folvet::CommandLineHost {
 public:
  void LoadSet(const std::string&) override { ++sets; }
  void* OpenDocument(const std::string& path) override {
    return Exists(path) ? &documents : nullptr;
  }
  bool PrintFirstView(void* document, bool) override {
    FUZZ_CHECK(document == &documents);
    return true;
  }
  void CloseDocument(void* document) override { FUZZ_CHECK(document == &documents); }
  bool IsExistingFile(const std::string& path) override { return Exists(path); }
  void* OpenStandardInput(const std::string&) override { return &documents; }
  static bool Exists(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
  }
  int sets = 0;
  int documents = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args = folvet::TokenizeCommandText(text);
  for (const std::string& token : args) {
    FUZZ_CHECK(!token.empty() || text.find('"') != std::string::npos);
  }
  (void)folvet::FindEarlyOption(args);
  FakeHost host;
  // The tokens after the program's path.
  const std::vector<std::string> after(args.begin() + (args.empty() ? 0 : 1), args.end());
  const folvet::CommandLineResult result = folvet::RunCommandLine(after, host);
  FUZZ_CHECK(host.sets >= 1);
  (void)result;
  return 0;
}
