// The help command where no manual is installed beside the program (this test program's
// folder has none): the missing file is reported with the program's message. The help
// tests proper run beside the installed manual (tests/folvet/help).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "folvet/res/resource.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

TEST(HelpMissingTest, MissingManualIsReported) {
  testing::AppFixture f;
  ASSERT_TRUE(f.Start());
  const QString manual = QCoreApplication::applicationDirPath() + "/folvet.html";
  ASSERT_FALSE(QFileInfo::exists(manual));
  f.app->OnCommand(res::ID_HELP);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], manual.toStdString() + " が見つかりませんでした。");
}

}  // namespace
}  // namespace folvet
