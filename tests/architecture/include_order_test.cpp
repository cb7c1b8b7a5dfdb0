// The layers of the source tree, as the README's "Source tree" lists them, checked
// against every include of the programs' sources: a file may include headers of its own
// library and of the libraries its library uses, directly or through others, and nothing
// else of the project. The list is read from the README so that it is written once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Layers = std::map<std::string, std::vector<std::string>>;  // library -> uses

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "name -> use use ..." lines between the README's layer markers.
Layers ParseLayers(const std::string& readme) {
  Layers layers;
  const auto begin = readme.find("<!-- layers: begin -->");
  const auto end = readme.find("<!-- layers: end -->");
  if (begin == std::string::npos || end == std::string::npos) return layers;
  std::istringstream lines(readme.substr(begin, end - begin));
  std::string line;
  while (std::getline(lines, line)) {
    const auto arrow = line.find("->");
    if (arrow == std::string::npos || line.rfind("<!--", 0) == 0) continue;
    std::istringstream name(line.substr(0, arrow));
    std::istringstream uses(line.substr(arrow + 2));
    std::string library, use;
    name >> library;
    auto& list = layers[library];
    while (uses >> use) list.push_back(use);
  }
  return layers;
}

// The library a project path belongs to: the longest listed folder (or file) it lies in.
std::string LibraryOf(const Layers& layers, const std::string& path) {
  std::string best;
  for (const auto& [library, uses] : layers) {
    const bool inside = path == library || path.rfind(library + "/", 0) == 0;
    if (inside && library.size() > best.size()) best = library;
  }
  return best;
}

std::set<std::string> Reachable(const Layers& layers, const std::string& library) {
  std::set<std::string> seen;
  std::vector<std::string> todo = {library};
  while (!todo.empty()) {
    const std::string next = todo.back();
    todo.pop_back();
    const auto it = layers.find(next);
    if (it == layers.end()) continue;
    for (const auto& use : it->second) {
      if (seen.insert(use).second) todo.push_back(use);
    }
  }
  return seen;
}

struct SourceFile {
  std::string path;  // relative to the source root
  std::string text;
};

// One line per include that points the wrong way, and per source file in no library.
std::vector<std::string> Violations(const Layers& layers, const std::vector<SourceFile>& files) {
  static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> found;
  for (const auto& file : files) {
    const std::string own = LibraryOf(layers, file.path);
    if (own.empty()) {
      found.push_back(file.path + ": in no library of the list");
      continue;
    }
    const auto allowed = Reachable(layers, own);
    std::istringstream lines(file.text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      std::smatch match;
      if (!std::regex_search(line, match, include_line)) continue;
      const std::string target = LibraryOf(layers, match[1]);
      if (target.empty() || target == own || allowed.count(target)) continue;
      found.push_back(file.path + ":" + std::to_string(number) + ": " + own + " includes " +
                      match[1].str() + " (" + target + ")");
    }
  }
  return found;
}

std::vector<SourceFile> ProjectSources(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const char* top : {"platform", "folvet", "setup"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      files.push_back({fs::relative(entry.path(), root).generic_string(), ReadFile(entry.path())});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

const Layers kSmall = ParseLayers(R"(<!-- layers: begin -->
base      ->
base/qt   -> base
app/text  -> base
app/doc   -> app/text
app/ui    -> app/doc base/qt
<!-- layers: end -->)");

TEST(IncludeOrder, FindsIncludesThatPointTheWrongWay) {
  struct Case {
    const char* path;
    const char* text;
    bool allowed;
  };
  const Case cases[] = {
      {"app/doc/doc.cpp", "#include \"app/doc/doc.h\"\n", true},     // its own library
      {"app/doc/doc.cpp", "#include \"app/text/lines.h\"\n", true},  // a library it uses
      {"app/doc/doc.cpp", "#include \"base/files.h\"\n", true},      // used through text
      {"app/ui/view.cpp", "#include <QWidget>\n#include \"base/qt/dc.h\"\n", true},
      {"app/doc/doc.cpp", "#include \"app/ui/view.h\"\n", false},        // up into the UI
      {"app/text/lines.cpp", "#include \"app/doc/doc.h\"\n", false},     // text into doc
      {"app/text/lines.cpp", "  #  include \"base/qt/dc.h\"\n", false},  // Qt into logic
      {"base/files.cpp", "#include \"app/text/lines.h\"\n", false},
      {"app/view/view.cpp", "", false},  // a folder missing from the list
  };
  for (const auto& c : cases) {
    const auto found = Violations(kSmall, {{c.path, c.text}});
    EXPECT_EQ(found.empty(), c.allowed) << c.path << ": " << c.text;
  }
  // The line number of the wrong include is given.
  const auto found = Violations(kSmall, {{"app/text/a.cpp", "// x\n#include \"app/ui/v.h\"\n"}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "app/text/a.cpp:2: app/text includes app/ui/v.h (app/ui)");
}

TEST(IncludeOrder, TheReadmeListsAnOrderWithoutCycles) {
  const Layers layers = ParseLayers(ReadFile(fs::path(FOLVET_SOURCE_DIR) / "README.md"));
  ASSERT_GE(layers.size(), 10u) << "README.md: no layer list between the layer markers";
  for (const auto& [library, uses] : layers) {
    EXPECT_EQ(Reachable(layers, library).count(library), 0u) << library << " uses itself";
    for (const auto& use : uses) EXPECT_TRUE(layers.count(use)) << library << " uses " << use;
    EXPECT_TRUE(fs::exists(fs::path(FOLVET_SOURCE_DIR) / library)) << library;
  }
}

TEST(IncludeOrder, EveryIncludeOfTheProgramsFollowsTheLayers) {
  const fs::path root = FOLVET_SOURCE_DIR;
  const Layers layers = ParseLayers(ReadFile(root / "README.md"));
  const auto files = ProjectSources(root);
  ASSERT_GT(files.size(), 100u);
  const auto found = Violations(layers, files);
  std::string report;
  for (const auto& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

}  // namespace
