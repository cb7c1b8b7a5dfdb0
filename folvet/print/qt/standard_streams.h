// A print run's text from standard input and its PDF to standard output, through files:
// the text is saved whole before it is read (so it can be read twice and named), and the
// PDF goes out only once it is complete. Main thread.
#pragma once

#include <string>

namespace folvet {

// Copies what standard input brings, to its end, into a new file `path`; empty on
// success, else why it failed.
std::string SaveStandardInput(const std::string& path);
// Copies the file `path` to standard output and flushes it; empty on success, else why
// it failed.
std::string CopyToStandardOutput(const std::string& path);

}  // namespace folvet
