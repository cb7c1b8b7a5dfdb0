/*
 * Checks how setup entries with prefixes such as %programs% or "!" turn into file system paths,
 * and how the default install folder is chosen. The fixture's SetupWorld supplies the registry,
 * the system folders and the path of the ini file; tests fill these first and then pass them on
 * through Sources(). Order matters within a test, because ResolveDefaultInstallFolder rewrites
 * Name in the ini and seeding leaves existing registry values alone. Expected paths are spelled
 * out in full, so separators, doubled ones included, are part of the contract.
 */
#include "setup/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "setup_test_env.h"

namespace {

using platform::RegRoot;
using platform::RegValue;
using setup::PathSources;
using setup_test::SetupWorld;
using setup_test::WriteText;

class PathsTest : public ::testing::Test {
 protected:
  // Built anew on each call, so a change to world.folders or the registry made earlier in the test
  // is seen by the next lookup.
  PathSources Sources() { return PathSources{*world.registry, world.folders}; }
  // Creates the key before setting the value, so a test can name a key that does not exist yet. An
  // empty name addresses the key's default value.
  void SetString(RegRoot root, const std::string& key, const std::string& name,
                 const std::string& text) {
    world.registry->CreateKey(root, key);
    world.registry->SetValue(root, key, RegValue::String(name, text));
  }
  void SetProgramFiles(const std::string& dir) {
    SetString(RegRoot::kLocalMachine, setup::kCurrentVersionKey, "ProgramFilesDir", dir);
  }
  // Builds the two-step chain a document lookup follows: the extension's default value names a
  // kind, and the kind's shell\open\command key holds the command line. For ".txt" and "txtfile"
  // the command ends up under txtfile\shell\open\command.
  void Register(const std::string& ext, const std::string& kind, const std::string& command) {
    SetString(RegRoot::kClassesRoot, ext, "", kind);
    SetString(RegRoot::kClassesRoot, kind + "\\shell\\open\\command", "", command);
  }

  SetupWorld world;
};

TEST(JoinPathTest, AddsOneSeparatorAndKeepsDoubledOnes) {
  // A separator is added unless the left side is empty or already ends in one. The right side is
  // never trimmed, so "/opt/App" and "/bin" give "/opt/App//bin".
  struct Case {
    const char* left;
    const char* right;
    const char* joined;
  } cases[] = {
      {"", "bin", "bin"},
      {"/opt/App", "bin", "/opt/App/bin"},
      {"/opt/App/", "bin", "/opt/App/bin"},
      {"/opt/App", "/bin", "/opt/App//bin"},
      {"/", "x", "/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::JoinPath(c.left, c.right), c.joined) << c.left << " + " << c.right;
  }
}

TEST_F(PathsTest, SystemDriveRootIsTheRoot) {
  EXPECT_EQ(setup::SystemDriveRoot(world.folders), "/");
  // A system folder without a leading slash has no root to find, so its first component takes the
  // place of the drive: "lib" gives "lib/".
  setup::SystemFolders odd;
  odd.system_dir = "lib";
  EXPECT_EQ(setup::SystemDriveRoot(odd), "lib/");
}

TEST_F(PathsTest, ExpandsEveryPrefix) {
  SetProgramFiles("/opt/progs");
  world.folders.desktop_dir = world.home + "/Desktop/";  // the trailing "/" is dropped
  const std::string h = world.home;
  // %ROOT% stands for the base folder and the remainder is joined to it, so the separator in
  // "%ROOT%\bin" survives as a second slash, while the other folder prefixes yield just one.
  // Prefix names match in any case. "!" takes the rest without the base, turning backslashes into
  // slashes. An unknown prefix is treated as an ordinary folder name below the base.
  struct Case {
    std::string entry;
    std::string expanded;
  } cases[] = {
      {"%ROOT%\\bin", "/opt/App//bin"},
      {"%root%bin", "/opt/App/bin"},
      {"%System%/x.so", h + "/.local/lib/x.so"},
      {"%desktop%\\a.desktop", h + "/Desktop/a.desktop"},
      {"%WINDOWS%/fonts", h + "/.local/share/fonts"},
      {"%programs%\\Tool", "/opt/progs/Tool"},
      {"!/srv/Data", "/srv/Data"},
      {"!D:\\Data", "D:/Data"},
      {"sub\\file.txt", "/opt/App/sub/file.txt"},
      {"%other%/x", "/opt/App/%other%/x"},
      {"", "/opt/App/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::ExpandPathPrefix(Sources(), c.entry, "/opt/App", false), c.expanded)
        << c.entry;
  }
}

TEST_F(PathsTest, ProgramsFallsBackToWindowsDirectory) {
  // No ProgramFilesDir is set here. The prefix form then uses the Windows folder, while the
  // variable form leaves %programs% in the text.
  EXPECT_EQ(setup::ExpandPathPrefix(Sources(), "%programs%\\Tool", "/b", false),
            world.home + "/.local/share/Tool");
  EXPECT_EQ(setup::ExpandPathVariables(Sources(), setup::SetupIni(world.IniPath()), "%programs%/t"),
            "%programs%/t");
}

TEST_F(PathsTest, ExpandedPathIsCutAt259BytesOnACharacterBoundary) {
  // The slash and the 256 letters take 257 bytes, and "é" takes two in UTF-8. The first one
  // therefore ends exactly at byte 259 and the other two are dropped. The leading "!" is gone from
  // the result and does not count.
  std::string entry = "!/" + std::string(256, 'a') + "ééé";
  std::string out = setup::ExpandPathPrefix(Sources(), entry, "/b", false);
  EXPECT_LE(out.size(), 259u);
  EXPECT_EQ(out, "/" + std::string(256, 'a') + "é");
}

TEST_F(PathsTest, FindProgramTakesAnExistingProgramFile) {
  const std::string app = world.root + "/App";
  WriteText(app + "/Tool", "#!/bin/sh\n");
  chmod((app + "/Tool").c_str(), 0755);
  // The last argument turns on the program lookup. The joined path already names an executable
  // file, so it comes back unchanged without any registered type.
  EXPECT_EQ(setup::ExpandPathPrefix(Sources(), "Tool", app, true), app + "/Tool");
}

TEST_F(PathsTest, FindProgramGivesTheRegisteredProgramForADocument) {
  const std::string app = world.root + "/App";
  // The space in the file name matters for the unquoted command below: stopping at the first blank
  // would give ".../bin/view", which does not exist.
  const std::string viewer = world.root + "/bin/view er";
  WriteText(app + "/readme.txt", "hello");
  WriteText(viewer, "#!/bin/sh\n");
  chmod(viewer.c_str(), 0755);

  Register(".txt", "txtfile", "\"" + viewer + "\" \"%1\"");
  EXPECT_EQ(setup::ExpandPathPrefix(Sources(), "readme.txt", app, true), viewer);

  // Unquoted: the longest front part of the command that names a file.
  Register(".txt", "txtfile", viewer + " %1");
  EXPECT_EQ(setup::FindProgramFor(Sources(), "readme.txt", app), viewer);
}

TEST_F(PathsTest, FindProgramFallsBackToTheJoinedPath) {
  const std::string app = "/nonexistent/App";
  // Each entry breaks the lookup chain at a different step, from finding an extension to finding
  // the program on disk. The result is then the plain joined path, never an empty string.
  struct Case {
    const char* entry;
    const char* why;
  } cases[] = {
      {"noext", "no extension"},
      {"dir.d/noext", "dot only in a folder name"},
      {"a.unknown", "extension not registered"},
      {"a.nocmd", "type without open command"},
      {"a.gone", "command names no existing file"},
  };
  // Only the extension is registered, so the kind "nocmdfile" has no command key to read.
  SetString(RegRoot::kClassesRoot, ".nocmd", "", "nocmdfile");
  Register(".gone", "gonefile", "/nonexistent/prog %1");
  for (const Case& c : cases) {
    EXPECT_EQ(setup::FindProgramFor(Sources(), c.entry, app), app + "/" + c.entry) << c.why;
  }
}

TEST_F(PathsTest, ExpandPathVariablesReplacesKnownNamesOnly) {
  setup::SetupIni ini(world.IniPath());
  const std::string w = world.home + "/.local/share";
  // A backslash after a folder variable is a path separator up to the end of the word;
  // other backslashes stay.
  EXPECT_EQ(setup::ExpandPathVariables(Sources(), ini, "run %windows%\\x.exe %other% 50%"),
            "run " + w + "/x.exe %other% 50%");
  // Conversion of backslashes stops at the blank: "\a\b.sh" becomes "/a/b.sh", but "c\d" belongs
  // to the next word and keeps its backslash.
  EXPECT_EQ(setup::ExpandPathVariables(Sources(), ini, "%system%\\a\\b.sh c\\d"),
            world.home + "/.local/lib/a/b.sh c\\d");
  // There is no base folder argument here; %root% comes from Named in the ini's [Root] section.
  // Until that is written the variable stays in the text.
  EXPECT_EQ(setup::ExpandPathVariables(Sources(), ini, "%root%/x"), "%root%/x");
  ini.Write("Root", "Named", "/opt/App");
  SetProgramFiles("/opt/progs");
  EXPECT_EQ(setup::ExpandPathVariables(Sources(), ini, "%ROOT%/x %Programs% %SYSTEM% 100%%"),
            "/opt/App/x /opt/progs " + world.home + "/.local/lib 100%%");
  // The result is limited to 1039 bytes, so 61 of the 1100 are cut off.
  EXPECT_EQ(setup::ExpandPathVariables(Sources(), ini, std::string(1100, 'x')).size(), 1039u);
}

TEST_F(PathsTest, DefaultInstallFolderFromRootName) {
  SetProgramFiles("/opt/progs");
  const std::string h = world.home;
  // A leading folder variable is replaced and the rest appended; a name without a known variable
  // lands directly below "/". Afterwards Name holds just the last component, so
  // "%system%/lib/Product" is rewritten to "Product".
  struct Case {
    std::string name;
    std::string folder;
    std::string rewritten;
  } cases[] = {
      {"%programs%\\Product", "/opt/progs/Product", "Product"},
      {"%WINDOWS%\\Product", h + "/.local/share/Product", "Product"},
      {"%system%/lib/Product", h + "/.local/lib/lib/Product", "Product"},
      {"Product", "/Product", "Product"},
      {"%unknown%\\Product", "/%unknown%/Product", "Product"},
  };
  for (const Case& c : cases) {
    world.WriteIni("[Root]\nName=" + c.name + "\n");
    setup::SetupIni ini(world.IniPath());
    setup::DefaultInstallFolder d = setup::ResolveDefaultInstallFolder(Sources(), ini);
    EXPECT_EQ(d.folder, c.folder) << c.name;
    EXPECT_FALSE(d.previous_installation);
    EXPECT_EQ(ini.GetString("Root", "Name"), c.rewritten) << c.name;
    // A second run of the same package (no installation in between) offers the same folder.
    EXPECT_EQ(setup::ResolveDefaultInstallFolder(Sources(), ini).folder, c.folder) << c.name;
  }
}

TEST_F(PathsTest, KeptOriginalNameIsIgnoredOnceNameNamesAnotherFolder) {
  SetProgramFiles("/opt/progs");
  // OriginalName ends in "Product" but Name says "Other", so the kept value no longer belongs to
  // it and Name decides.
  world.WriteIni("[Root]\nName=Other\nOriginalName=%programs%\\Product\n");
  setup::SetupIni ini(world.IniPath());
  EXPECT_EQ(setup::ResolveDefaultInstallFolder(Sources(), ini).folder, "/Other");
}

TEST_F(PathsTest, DirectoryEndingWithSlashSkipsTheNextCharacter) {
  // The folder already ends in a separator, so the backslash after %programs% is skipped; keeping
  // it would give "/opt/progs//Product".
  SetProgramFiles("/opt/progs/");
  world.WriteIni("[Root]\nName=%programs%\\Product\n");
  setup::SetupIni ini(world.IniPath());
  EXPECT_EQ(setup::ResolveDefaultInstallFolder(Sources(), ini).folder, "/opt/progs/Product");
}

TEST_F(PathsTest, PreviousInstallationFromQuotedOrPlainUninstallString) {
  // The uninstall key is named after the last component of Name, here "Product", not after the
  // whole text with its variable.
  const std::string key = std::string(setup::kCurrentVersionKey) + "\\Uninstall\\Product";
  // The folder is the parent of the program in the command. Quotes are what allow a blank inside
  // the path; without them the program ends at the first blank, before "uninstall".
  struct Case {
    std::string command;
    std::string folder;
  } cases[] = {
      {"\"/opt/My Apps/Product/setup\" uninstall", "/opt/My Apps/Product"},
      {"\"/opt/My Apps/Product/setup\"", "/opt/My Apps/Product"},
      {"/opt/Product/setup uninstall", "/opt/Product"},
      {"/opt/Product/setup", "/opt/Product"},
  };
  for (const Case& c : cases) {
    // Overwrites the same registry value on each pass, while the ini is written afresh because the
    // previous pass rewrote Name.
    SetString(RegRoot::kLocalMachine, key, "UninstallString", c.command);
    world.WriteIni("[Root]\nName=%programs%\\Product\n");
    setup::SetupIni ini(world.IniPath());
    setup::DefaultInstallFolder d = setup::ResolveDefaultInstallFolder(Sources(), ini);
    EXPECT_EQ(d.folder, c.folder) << c.command;
    EXPECT_TRUE(d.previous_installation) << c.command;
    EXPECT_EQ(ini.GetString("Root", "Name"), "Product");
  }
}

TEST_F(PathsTest, LookupOfAMissingUninstallEntryLeavesNoKeyBehind) {
  world.WriteIni("[Root]\nName=Product\n");
  setup::SetupIni ini(world.IniPath());
  setup::ResolveDefaultInstallFolder(Sources(), ini);
  // Reading must not create the key, since an empty Uninstall entry would otherwise remain for a
  // product that was never installed.
  EXPECT_FALSE(world.registry->KeyExists(
      RegRoot::kLocalMachine, std::string(setup::kCurrentVersionKey) + "\\Uninstall\\Product"));
}

TEST_F(PathsTest, MissingSetupIniOffersTheRootAndWritesNothing) {
  // The ini file does not exist, so Name reads as empty and the result is the bare root. The usual
  // rewrite of Name must not bring the file into being.
  setup::SetupIni ini(world.IniPath());
  setup::DefaultInstallFolder d = setup::ResolveDefaultInstallFolder(Sources(), ini);
  EXPECT_EQ(d.folder, "/");
  EXPECT_FALSE(setup_test::fs::exists(world.IniPath()));
}

TEST_F(PathsTest, ShellFoldersAreSeededOnlyWhenAbsent) {
  // Set before seeding, so this Desktop value has to survive while the absent folders receive
  // their defaults.
  SetString(RegRoot::kCurrentUser, setup::kShellFoldersKey, "Desktop", "/srv/desk");
  setup::SeedFolderValues(*world.registry, world.folders);
  EXPECT_EQ(setup::ProgramFilesDir(*world.registry), world.home + "/.local/opt");
  const std::string h = world.home;
  EXPECT_EQ(setup::ShellFolder(*world.registry, world.folders, "Programs"),
            h + "/.local/share/applications");
  EXPECT_EQ(setup::ShellFolder(*world.registry, world.folders, "Desktop"), "/srv/desk");
  EXPECT_EQ(setup::ShellFolder(*world.registry, world.folders, "Startup"),
            h + "/.config/autostart");
  EXPECT_EQ(setup::ShellFolder(*world.registry, world.folders, "SendTo"),
            h + "/.local/share/Thunar/sendto");
  // A name with no seeded value gives an empty string, not an error.
  EXPECT_EQ(setup::ShellFolder(*world.registry, world.folders, "Fonts"), "");

  SetProgramFiles("/opt/system-wide");
  // Seeding again must keep the changed value, which makes it repeatable without undoing an
  // administrator's choice.
  setup::SeedFolderValues(*world.registry, world.folders);
  EXPECT_EQ(setup::ProgramFilesDir(*world.registry), "/opt/system-wide");
}

}  // namespace
