// The PDF writer and its device context and fonts, and the platform layer below them,
// draw without Qt: the quiet print and the CUPS filter must start without loading
// QtGui. No source of those folders includes a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// "file:line: include" for each Qt header a source under `folder` includes, leaving out
// the folders named `qt`.
std::string QtIncludesUnder(const fs::path& root, const std::string& folder) {
  static const std::regex qt_include(
      R"re(^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*)[>"])re");
  std::string found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const fs::path relative = fs::relative(entry.path(), root);
    bool in_qt = false;
    for (const auto& part : relative) in_qt = in_qt || part == "qt";
    const auto ext = entry.path().extension();
    if (in_qt || !entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (std::regex_search(line, qt_include)) {
        found += relative.generic_string() + ":" + std::to_string(number) + ": " + line + "\n";
      }
    }
  }
  return found;
}

TEST(QtFree, ThePdfWriterItsFontsAndThePlatformIncludeNoQtHeader) {
  const fs::path root = FOLVET_SOURCE_DIR;
  for (const char* folder :
       {"folvet/res", "folvet/outputset", "folvet/text", "folvet/doc", "folvet/sheet",
        "folvet/print", "folvet/app", "folvet/quiet", "folvet/cups", "platform"}) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
    EXPECT_EQ(QtIncludesUnder(root, folder), "") << folder;
  }
}

TEST(QtFree, TheCheckSeesAQtInclude) {
  const fs::path dir = fs::temp_directory_path() / ("qt_free_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "lib" / "qt");
  std::ofstream(dir / "lib" / "a.cpp") << "#include <vector>\n  #  include <QImage>\n";
  std::ofstream(dir / "lib" / "b.h") << "#include <QtGui/QFont>\n";
  std::ofstream(dir / "lib" / "qt" / "c.cpp") << "#include <QImage>\n";
  const std::string found = QtIncludesUnder(dir, "lib");
  fs::remove_all(dir);
  EXPECT_NE(found.find("lib/a.cpp:2:"), std::string::npos) << found;
  EXPECT_NE(found.find("lib/b.h:1:"), std::string::npos) << found;
  EXPECT_EQ(found.find("c.cpp"), std::string::npos) << found;
}

}  // namespace
