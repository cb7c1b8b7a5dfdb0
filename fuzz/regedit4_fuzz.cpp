// REGEDIT4 text: whatever the parser accepts, the text we format from it parses again
// to the same tree (formatting that tree gives the same text), and nothing it refuses
// leaves anything behind.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/regedit4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const platform::RegRoot root = platform::RegRoot::kCurrentUser;
  platform::RegTree tree;
  std::string error;
  if (!platform::ParseRegedit4(text, root, &tree, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(platform::FormatRegedit4(tree, root) ==
               platform::FormatRegedit4(platform::RegTree(), root));
    return 0;
  }
  const std::string formatted = platform::FormatRegedit4(tree, root);
  platform::RegTree again;
  if (!platform::ParseRegedit4(formatted, root, &again, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    fuzz::Fail("our own text parses");
  }
  FUZZ_CHECK(platform::FormatRegedit4(again, root) == formatted);
  return 0;
}
