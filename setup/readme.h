// The ReadMe's content, apart from its window: the text file it shows (with its name
// rules and decoding) and the structure of the painted "ReadMe.Special" pages, whose
// lines come from [Readme] and whose buttons jump between pages.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "setup/paths.h"
#include "setup/setup_ini.h"

namespace setup {

// Page ids with a name; other pages are numbered.
constexpr int kPageInstall = -1;
constexpr int kPageVersionUp = -2;
constexpr int kPageUninstall = -3;
constexpr int kPageNone = -4;

// The [Readme] File word that selects the painted pages.
extern const char kSpecialReadme[];  // "ReadMe.Special"
bool IsSpecialReadme(const std::string& file);

// The text of a line before its first comma (the whole line without one).
std::string PageLineKeyword(const std::string& line);
// A "page" line's id: one of the four names, whole and without regard to case, or else
// a decimal number.
int ParsePageId(const std::string& text);
// A button's target: the text begins with one of the four names (without regard to
// case), or else it is a decimal number.
int ParseButtonTarget(const std::string& text);

struct ReadmePage {
  std::size_t first_line = 0;  // the line after the page's "page" line
  std::array<int, 3> targets = {kPageNone, kPageNone, kPageNone};
  std::array<std::optional<std::string>, 3> labels;  // nullopt: the button keeps its label
};
// The page with the id: the lines after the first "page" line that carries it up to the
// next "page" line; without such a page, the page starts at the list's second line.
ReadmePage FindReadmePage(const std::vector<std::string>& lines, int page_id);

// More page lines than this are not read ([Readme] No is a count the author writes).
constexpr int kMaxPageLines = 10000;
// [Readme] 0 .. No-1; absent lines read as empty (the painter skips them).
std::vector<std::string> ReadPageLines(const SetupIni& ini);

// Bytes of a ReadMe file beyond this are not shown.
constexpr std::size_t kMaxReadmeBytes = 4u << 20;
// The text for the edit: UTF-8 kept, other bytes read as Shift-JIS; line breaks become
// "\n" and other control characters (a binary file's) become U+FFFD.
std::string ReadmeTextForDisplay(const std::string& bytes);

// The ReadMe file: with [Root] Named, File expanded against it, else File as written
// (relative names in `package_folder`); when that cannot be read, its file name in
// `package_folder`. nullopt when neither reads or File is absent.
std::optional<std::string> LoadReadmeText(const PathSources& sources, const SetupIni& ini,
                                          const std::string& package_folder);

}  // namespace setup
