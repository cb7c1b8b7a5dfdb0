/*
 * Checks how a shortcut becomes a .desktop file and which command it runs. Table tests cover the
 * parsing of argument text, hot keys and window states. The fixture tests write real files,
 * validate them and read them back, then compare the parsed Exec line with the expected arguments.
 * ShortcutCommand and the Exec line must describe the same command.
 */
#include "setup/desktop_entry.h"

#include <gtest/gtest.h>

#include "step_fixture.h"

namespace setup {
namespace {

TEST(SplitCommandLine, RunTimeLibraryRules) {
  const struct {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  /a   b ", {"/a", "b"}},
      {"\"two words\" x", {"two words", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\\\"quoted\\\"", {"\"quoted\""}},
      {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
      {"\"\"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(HotKeyFromShort, DecimalWordOrKeyCodeWithCtrlAlt) {
  // Both forms meet in the same number: 1617 is 0x0600 plus 81, and 81 is the code of 'Q'.
  EXPECT_EQ(HotKeyFromShort("\\1617"), 1617 | 0x0600);
  EXPECT_EQ(HotKeyFromShort("Q"), 'Q' | 0x0600);
  EXPECT_EQ(HotKeyFromShort(""), std::nullopt);
}

TEST(ShowCommandFromShowValue, KnownValuesAndNormalOtherwise) {
  EXPECT_EQ(ShowCommandFromShowValue(0), kShowNormal);
  EXPECT_EQ(ShowCommandFromShowValue(1), kShowMaximized);
  EXPECT_EQ(ShowCommandFromShowValue(2), kShowMinNoActive);
  // A value outside the known ones falls back to a normal window.
  EXPECT_EQ(ShowCommandFromShowValue(9), kShowNormal);
}

class DesktopEntryTest : public StepTest {};

// Arguments with every character the Exec rules treat specially survive the trip through
// the file: written, validated, read back and parsed, they are the same arguments.
TEST_F(DesktopEntryTest, ExecRoundTripsAwkwardArgumentsAndValidates) {
  // The space and the dollar sign put the program path itself through the escaping, not just the
  // arguments.
  const std::string program = root_ + "/my tools/run$it";
  WriteText(program, "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  Shortcut s;
  s.name = "Sample \\ Tool";
  s.target = program;
  s.arguments = "plain \"with space\" 50% back\\slash \"q\\\"uote\" `tick` $HOME ;&|<>~*?#()'";
  s.working_folder = root_ + "/work dir";
  s.icon = root_ + "/icon.png";
  s.icon_index = 3;
  s.show_command = kShowMinNoActive;
  s.hot_key = HotKeyFromShort("Q");
  const std::string path = root_ + "/Sample.desktop";
  ASSERT_TRUE(WriteDesktopEntry(path, s, false));
  EXPECT_EQ(ValidateDesktopEntry(path), "") << ReadText(path);

  auto keys = ReadDesktopEntry(path);
  ASSERT_TRUE(keys);
  EXPECT_EQ((*keys)["Type"], "Application");
  EXPECT_EQ((*keys)["Name"], "Sample \\ Tool");
  EXPECT_EQ((*keys)["Path"], root_ + "/work dir");
  EXPECT_EQ((*keys)["Icon"], root_ + "/icon.png");
  EXPECT_EQ((*keys)["X-Setup-IconIndex"], "3");
  EXPECT_EQ((*keys)["X-Setup-ShowCommand"], "7");
  EXPECT_EQ((*keys)["X-Setup-HotKey"], std::to_string('Q' | 0x0600));
  // A window state other than normal cannot be expressed in Exec, so the command is wrapped in env
  // with the state as a variable. The 7 is kShowMinNoActive, the same number stored under
  // X-Setup-ShowCommand.
  std::vector<std::string> expected = {"env", "WINDOW_SHOW_COMMAND=7", program};
  for (auto& arg : SplitCommandLine(s.arguments)) expected.push_back(arg);
  EXPECT_EQ(ParseExec((*keys)["Exec"]), expected);
  EXPECT_EQ(ShortcutCommand(s), expected);
}

TEST_F(DesktopEntryTest, DocumentsOpenWithXdgOpenAndSendToPassesFiles) {
  const std::string doc = root_ + "/Read Me.txt";
  WriteText(doc, "text");
  Shortcut s;
  s.name = "Read Me";
  s.target = doc;
  s.arguments = "ignored";
  // The target is not executable, so it is handed to xdg-open and the shortcut's arguments are
  // dropped.
  EXPECT_EQ(ShortcutCommand(s), (std::vector<std::string>{"xdg-open", doc}));

  const std::string program = root_ + "/viewer";
  WriteText(program, "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  Shortcut send;
  send.name = "Viewer";
  send.target = program;
  send.pass_files = true;
  const std::string path = root_ + "/Viewer.desktop";
  ASSERT_TRUE(WriteDesktopEntry(path, send, true));
  EXPECT_EQ(ValidateDesktopEntry(path), "");
  EXPECT_EQ((*ReadDesktopEntry(path))["Exec"], program + " %F");
  // The %F placeholder is for the desktop to fill in, so ParseExec leaves it out of the argument
  // list.
  EXPECT_EQ(ParseExec(program + " %F"), std::vector<std::string>{program});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Passing true as the last argument makes the written entry executable for its owner.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

}  // namespace
}  // namespace setup
