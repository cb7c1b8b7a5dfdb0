// platform::AbsoluteFilePath and AbsoluteFolderOf, which stand in for QFileInfo's
// absoluteFilePath and absolutePath where no toolkit is loaded (the quiet print's recent
// files and messages, the job device's output folder): the same text for relative,
// absolute and untidy paths.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>

#include "platform/files.h"

namespace {

TEST(AbsoluteFilePathTest, GivesWhatQFileInfoGives) {
  for (const char* path : {"", "a.txt", "./a.txt", "../a.txt", "a//b/../c.txt", "sub/./d.txt",
                           "sub/", "/x/./y/../z", "//x//y", "/../a", "/../../b/../c", "/..", "/",
                           ".", "..", "a/b/..", "/tmp/名前 with space.txt"}) {
    const QFileInfo info(QString::fromStdString(path));
    EXPECT_EQ(platform::AbsoluteFilePath(path), info.absoluteFilePath().toStdString()) << path;
    EXPECT_EQ(platform::AbsoluteFolderOf(path), info.absolutePath().toStdString()) << path;
  }
}

}  // namespace
