/*
 * Checks where the XDG base and user folders are looked up, and how MakePath creates folders. A
 * temporary folder plays the home folder: the fixture points HOME to it and unsets the three XDG
 * variables, then a test changes the environment or writes a user-dirs.dirs file and asks again.
 * The results follow these changes within one test, so nothing may be remembered between calls.
 */
#include "platform/xdg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "env_guard.h"
#include "platform/files.h"
#include "reg_test_support.h"

namespace platform {
namespace {

class XdgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty home the paths below would start at "/"; a failure here also skips the test
    // body.
    ASSERT_FALSE(home_.empty());
    env_.Set("HOME", home_.c_str());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      env_.Set(name, nullptr);
    }
  }
  // Replaces the whole file. The stream is a temporary and closes at the end of its statement, so
  // the text is on disk before the next lookup.
  void WriteUserDirs(const std::string& text) {
    ASSERT_TRUE(MakePath(home_ + "/.config"));
    std::ofstream(home_ + "/.config/user-dirs.dirs") << text;
  }

  // Must stay above `home_`, which is initialised from it.
  regtest::TempFolder temp_;
  const std::string home_ = temp_.path();
  filestest::EnvGuard env_;
};

TEST_F(XdgTest, BaseFoldersIgnoreUnsetEmptyAndRelativeValues) {
  struct Case {
    const char* value;
    std::string expected_config;
  };
  const Case cases[] = {
      {nullptr, home_ + "/.config"},
      {"", home_ + "/.config"},
      {"relative/config", home_ + "/.config"},
      {"/abs/config", "/abs/config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    env_.Set("XDG_CONFIG_HOME", c.value);
    env_.Set("XDG_DATA_HOME", c.value);
    env_.Set("XDG_CACHE_HOME", c.value);
    EXPECT_EQ(XdgConfigHome(), c.expected_config);
    const bool absolute = c.value && c.value[0] == '/';
    EXPECT_EQ(XdgDataHome(), absolute ? std::string(c.value) : home_ + "/.local/share");
    EXPECT_EQ(XdgCacheHome(), absolute ? std::string(c.value) : home_ + "/.cache");
  }
}

TEST_F(XdgTest, HomeFallsBackToThePasswdEntry) {
  env_.Set("HOME", nullptr);
  const std::string home = HomeFolder();
  // The entry depends on who runs the test, so only its form is checked.
  EXPECT_FALSE(home.empty());
  EXPECT_EQ(home.front(), '/');
  // A home of "/" must give "/.config", not "//.config".
  EXPECT_EQ(XdgConfigHome(), (home == "/" ? "/" : home + "/") + ".config");
  env_.Set("HOME", "");
  EXPECT_EQ(HomeFolder(), home);
}

TEST_F(XdgTest, UserDirsFile) {
  WriteUserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Doc \\\"x\\\"\"\n"
      "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
  EXPECT_EQ(XdgDesktopFolder(), "/srv/desk");
  EXPECT_EQ(XdgDocumentsFolder(), home_ + "/Doc \"x\"");

  // Forms the file does not allow fall back to the defaults.
  WriteUserDirs(
      "XDG_DESKTOP_DIR=\"relative/desk\"\n"
      "XDG_DOCUMENTS_DIR=$HOME/unquoted\n"
      "XDG_DESKTOP_DIRX=\"/wrong/key\"\n");
  // One line has a relative path, one has no quotes, and the last has a longer key that merely
  // starts like the desktop one.
  EXPECT_EQ(XdgDesktopFolder(), home_ + "/Desktop");
  EXPECT_EQ(XdgDocumentsFolder(), home_ + "/Documents");

  // "$HOME" alone means the home folder itself.
  WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/\"\n");
  // The slash after $HOME is dropped from the result.
  EXPECT_EQ(XdgDesktopFolder(), home_);
}

TEST_F(XdgTest, UserDirsAreReadFromXdgConfigHome) {
  const std::string config = home_ + "/elsewhere";
  ASSERT_TRUE(MakePath(config));
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/机\"\n";
  env_.Set("XDG_CONFIG_HOME", config.c_str());
  // The file moves with XDG_CONFIG_HOME, but $HOME inside it still means the home folder.
  EXPECT_EQ(XdgDesktopFolder(), home_ + "/机");
}

TEST_F(XdgTest, MakePathCreatesParentsPrivatelyInsideHome) {
  const std::string deep = home_ + "/a/b/c";
  EXPECT_TRUE(MakePath(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  struct stat st;
  ASSERT_EQ(stat((home_ + "/a").c_str(), &st), 0);
  // Looks at the topmost folder created, so parents are private too, not just the last one.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(MakePath(deep));  // already there

  std::ofstream(home_ + "/file") << "x";
  // Something exists at that path, but it is a plain file, so it counts neither as the folder nor
  // as a parent.
  EXPECT_FALSE(MakePath(home_ + "/file"));
  EXPECT_FALSE(MakePath(home_ + "/file/sub"));
  EXPECT_FALSE(MakePath(""));
}

}  // namespace
}  // namespace platform
