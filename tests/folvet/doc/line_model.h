// The plain rule for cutting one source line into display lines, one character after
// another: tabs move to the next stop by cells, a character that does not fit starts the
// next display line, a character of no cells stays with the one before it, and nothing is
// split. The quick cutters and the fuzz harness for document loading are checked against it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace folvet::testing_support {

inline std::vector<std::string> CutLineByCharacters(const platform::CodePage& cp,
                                                    const std::string& line, std::size_t tab,
                                                    std::size_t cpl) {
  std::string expanded;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\t') {
      const std::size_t spaces = tab - column % tab;
      expanded.append(spaces, ' ');
      column += spaces;
      ++i;
      continue;
    }
    int cells = 0;
    const std::size_t len = cp.Measure(line, i, cells);
    expanded.append(line, i, len);
    column += static_cast<std::size_t>(std::max(cells, 0));
    i += len;
  }
  std::vector<std::string> out;
  std::string cur;
  std::size_t cells = 0;
  for (std::size_t i = 0; i < expanded.size();) {
    int c = 0;
    const std::size_t len = cp.Measure(expanded, i, c);
    const std::size_t width = static_cast<std::size_t>(std::max(c, 0));
    if (width > 0 && cells + width > cpl && !cur.empty()) {
      out.push_back(cur);
      cur.clear();
      cells = 0;
    }
    cur.append(expanded, i, len);
    cells += width;
    i += len;
  }
  out.push_back(cur);
  return out;
}

}  // namespace folvet::testing_support
