// The filter program as a print server loads it: it draws with QtGui's fonts but needs
// neither Qt's widgets nor its printer support, directly or through a library it uses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "program_run.h"

namespace folvet {
namespace {

// No Qt library at all (the fonts come from fontconfig and FreeType), nor what only a
// file's removal needs (GIO, loaded when a file goes to the trash): every library loaded
// costs each job its start-up.
TEST(FilterProgram, LoadsNoQtNorGio) {
  const std::string filter = FOLVET_BINARY_DIR "/folvet/folvettopdf";
  const test_support::RunResult ldd = test_support::RunProgram(
      {"/usr/bin/ldd", filter}, {{"PATH", "/usr/bin:/bin"}}, "/", std::chrono::seconds(60));
  ASSERT_EQ(ldd.exit_code, 0) << ldd.output;
  EXPECT_NE(ldd.output.find("libfontconfig"), std::string::npos) << ldd.output;
  for (const char* library : {"libQt6", "libgio-2.0"})
    EXPECT_EQ(ldd.output.find(library), std::string::npos) << library << " in\n" << ldd.output;
}

}  // namespace
}  // namespace folvet
