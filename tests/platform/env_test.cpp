/*
 * Exercises PosixEnv against the real system, with real child programs, links and pipes. Each test
 * builds its own PosixEnv, and those that need files make them in a TempFolder of their own, so no
 * state passes between tests.
 */
#include "platform/env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "reg_test_support.h"

namespace platform {
namespace {

TEST(PosixEnvTest, RunTellsSuccessFailureAndAMissingProgramApart) {
  PosixEnv env;
  EXPECT_EQ(env.Run({"true"}), RunResult::kOk);
  EXPECT_EQ(env.Run({"false"}), RunResult::kFailed);
  EXPECT_EQ(env.Run({"no-such-program-folvet-test"}), RunResult::kMissing);
  // An empty command counts as a failure, not as a missing program.
  EXPECT_EQ(env.Run({}), RunResult::kFailed);
}

TEST(PosixEnvTest, RunCaptureReadsAllOutputWithTheVariablesReplaced) {
  PosixEnv env;
  // Set here first, so that a child which merely inherited the environment would print "ours". The
  // exact comparison also shows that "oops", written to stderr, stays out of the result.
  setenv("FOLVET_ENV_TEST", "ours", 1);
  EXPECT_EQ(env.RunCapture({"sh", "-c", "echo \"$FOLVET_ENV_TEST\"; echo oops >&2"},
                           {"FOLVET_ENV_TEST=theirs"}),
            "theirs\n");
  // Far more than a pipe holds: the output is read while the program runs.
  const std::optional<std::string> big = env.RunCapture({"head", "-c", "1000000", "/dev/zero"}, {});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), 1000000u);
  EXPECT_FALSE(env.RunCapture({"no-such-program-folvet-test"}, {}));
  unsetenv("FOLVET_ENV_TEST");
}

TEST(PosixEnvTest, LinksAreFollowedOnlyWhenAsked) {
  regtest::TempFolder folder;
  const std::string file = folder / "file";
  const std::string link = folder / "link";
  regtest::WriteFile(file, "12345");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  PosixEnv env;

  const auto followed = env.Stat(link, Links::kFollow);
  const auto itself = env.Stat(link, Links::kNoFollow);
  ASSERT_TRUE(followed && itself);
  EXPECT_TRUE(followed->regular);
  EXPECT_EQ(followed->size, 5u);
  EXPECT_FALSE(itself->regular);
  EXPECT_FALSE(itself->SameFileAs(*followed));

  FileInfo opened;
  EXPECT_EQ(env.OpenForReading(link, Links::kNoFollow, &opened), -1);
  const int fd = env.OpenForReading(link, Links::kFollow, &opened);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(opened.SameFileAs(*followed));

  // Cleared so that an ENOENT left by an earlier call cannot satisfy the check below.
  errno = 0;
  EXPECT_FALSE(env.Stat(folder / "missing", Links::kFollow));
  EXPECT_EQ(errno, ENOENT);  // the caller tells the user why
}

TEST(PosixEnvTest, OpeningAPipeDoesNotWaitForAWriter) {
  regtest::TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PosixEnv env;
  FileInfo opened;
  // A plain blocking open of a fifo for reading would hang here, as nobody ever opens the writing
  // end.
  const int fd = env.OpenForReading(fifo, Links::kNoFollow, &opened);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(opened.regular);
}

}  // namespace
}  // namespace platform
