/*
 * Checks how Setup.ini is read and updated, and how the language of message texts is chosen. The
 * ini tests write a small file into a temporary world, open it through SetupIni and compare lists,
 * lengths and option states with fixed expectations. Several of them rewrite the file while the
 * same SetupIni stays open, so they also rely on it noticing new content. The message tests touch
 * process-wide state, the language override and LC_ALL, and put it back before they end.
 */
#include "setup/setup_ini.h"

#include <gtest/gtest.h>

#include "setup/messages.h"
#include "setup_test_env.h"

namespace {

using setup::SetupIni;
using setup_test::SetupWorld;

TEST(SetupIniTest, NumberedListsStopAtTheFirstGap) {
  SetupWorld world;
  world.WriteIni(
      "[Menu0]\r\nName=A\r\n[Menu2]\r\nName=C\r\n"
      "[Reg]\r\nMake0=x\r\nMake1=y\r\nMake3=z\r\nErase0=e\r\n"
      "[MakeDirectory]\r\n0=zero\r\n1=one\r\n2=\r\n3=three\r\n");
  SetupIni ini(world.IniPath());
  // Menu0 has a Name and Menu1 does not exist, so the count is 1 although Menu2 is there. Make
  // likewise ends at the missing Make2 and Make3 is not reached.
  EXPECT_EQ(ini.NumberedSectionCount("Menu", "Name"), 1);
  EXPECT_EQ(ini.NumberedList("Reg", 0, "Make"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(ini.NumberedList("Reg", 0, "Erase"), (std::vector<std::string>{"e"}));
  // An empty value reads as absent, so it ends the list too.
  EXPECT_EQ(ini.NumberedList("MakeDirectory", 1), (std::vector<std::string>{"one"}));
}

TEST(SetupIniTest, ReadLimitsCutLongValues) {
  SetupWorld world;
  const std::string long_value(1200, 'v');
  world.WriteIni("[Go2]\nMake0=" + long_value + "\n[Ext0]\nExt=" + long_value +
                 "\n[Root]\nName=" + long_value + "\n");
  SetupIni ini(world.IniPath());
  // The same 1200-byte value comes back at three lengths: 1039 with the long entry limit, 255 with
  // the extension limit, and 259 from GetString, which is given no limit here.
  EXPECT_EQ(ini.Get("Go2", "Make0", setup::kLongEntryLimit)->size(), 1039u);
  EXPECT_EQ(ini.Get("Ext0", "Ext", setup::kExtLimit)->size(), 255u);
  EXPECT_EQ(ini.GetString("Root", "Name").size(), 259u);
}

TEST(SetupIniTest, CountedListsSkipAbsentEntries) {
  SetupWorld world;
  // Count=4 covers indexes 0 to 3. Entries 1 and 3 are absent and skipped, 5 lies past the count,
  // and the survivors keep their own index, so the second item is number 2.
  world.WriteIni("[CopiedFile]\nCount=4\n0=/a\n2=/c\n5=/beyond\n");
  SetupIni ini(world.IniPath());
  auto list = ini.CountedList("CopiedFile");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].index, 2);
  EXPECT_EQ(list[1].value, "/c");

  world.WriteIni("[CopiedFile]\nCount=1\n");
  EXPECT_TRUE(ini.RecordsInstallation());  // Count 1 without entry 0 still records one
  world.WriteIni("");
  EXPECT_FALSE(ini.RecordsInstallation());
}

TEST(SetupIniTest, CountedListWithAHugeCountReadsOnlyThePresentEntries) {
  // A damaged log must not make the uninstall walk two thousand million indexes.
  SetupWorld world;
  // The count is the largest 32-bit int. The result comes back in index order although 7 is
  // written before 0, and neither "01" nor "x" passes for an index.
  world.WriteIni("[CopiedFile]\nCount=2147483647\n7=/seven\n0=/zero\n01=/not-one\nx=/no\n");
  SetupIni ini(world.IniPath());
  auto list = ini.CountedList("CopiedFile");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].index, 0);
  EXPECT_EQ(list[0].value, "/zero");
  EXPECT_EQ(list[1].index, 7);
  EXPECT_EQ(list[1].value, "/seven");
}

TEST(SetupIniTest, OptionBookkeepingAfterCreatingAndRemoving) {
  SetupWorld world;
  // Opened before the file exists and reused for each case, so every lookup must see what WriteIni
  // stored last.
  SetupIni ini(world.IniPath());
  struct Case {
    const char* stored;  // "" = absent
    const char* after_create;
    const char* after_remove;
  } cases[] = {
      {"", "", ""},  // absent reads 3 when creating (nothing written) and 0 when removing
      {"0", "2", "0"}, {"1", "2", "1"}, {"2", "2", "1"}, {"3", "3", "1"},
  };
  for (const Case& c : cases) {
    world.WriteIni(std::string("[Check]\nMenu=") + c.stored + "\n");
    ini.MarkOptionCreated("Menu");
    EXPECT_EQ(ini.GetString("Check", "Menu"), c.after_create) << c.stored;
    // The stored state is written again because MarkOptionCreated may have changed it. From "1",
    // creating gives "2" and removing gives "1"; a stored "3" survives creating but drops to "1"
    // on removal.
    world.WriteIni(std::string("[Check]\nMenu=") + c.stored + "\n");
    ini.MarkOptionRemoved("Menu");
    EXPECT_EQ(ini.GetString("Check", "Menu"), c.after_remove) << c.stored;
  }
}

TEST(SetupIniTest, WorkingSetupIniIsBesideTheProgram) {
  EXPECT_EQ(setup::WorkingSetupIniPath("/media/cd/setup"), "/media/cd/Setup.ini");
  // Without a slash in the program path the result is a bare relative file name.
  EXPECT_EQ(setup::WorkingSetupIniPath("setup"), "Setup.ini");
}

TEST(MessagesTest, LanguageFollowsTheFirstSetLocaleVariable) {
  using setup::Language;
  // LC_ALL outranks LC_MESSAGES, which outranks LANG, and an empty string counts as unset. So "C"
  // in LC_ALL gives English even with a Japanese LANG, while "jaX" shows that starting with "ja"
  // is enough.
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  } cases[] = {
      {"", "", "ja_JP.UTF-8", Language::kJapanese},  {"", "", "en_US.UTF-8", Language::kEnglish},
      {"C", "", "ja_JP.UTF-8", Language::kEnglish},  {"", "ja_JP", "en_US", Language::kJapanese},
      {"ja", "en_US", "en_US", Language::kJapanese}, {"", "", "", Language::kEnglish},
      {"", "", "jaX", Language::kJapanese},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::LanguageFromLocale(c.lc_all, c.lc_messages, c.lang), c.expected)
        << c.lc_all << "|" << c.lc_messages << "|" << c.lang;
  }
}

TEST(MessagesTest, EveryMessageExistsInBothLanguages) {
  // kCount bounds the loop, so it has to stay the last enumerator and the ids must run from 0
  // without holes.
  for (int i = 0; i < static_cast<int>(setup::Msg::kCount); ++i) {
    auto id = static_cast<setup::Msg>(i);
    EXPECT_FALSE(setup::Text(id, setup::Language::kEnglish).empty()) << i;
    EXPECT_FALSE(setup::Text(id, setup::Language::kJapanese).empty()) << i;
  }
  EXPECT_EQ(setup::Text(setup::Msg::kBrowseInstallTitle, setup::Language::kJapanese),
            "ｲﾝｽﾄｰﾙ先の指定");
}

TEST(MessagesTest, OverrideWinsOverTheEnvironment) {
  // LC_ALL is used because it ranks first, which makes the result independent of the host's LANG.
  // Clearing the override must bring the environment back into effect.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  setup::SetLanguageOverride(setup::Language::kEnglish);
  EXPECT_EQ(setup::Text(setup::Msg::kStatusInstallDone), "Completed.");
  setup::SetLanguageOverride(std::nullopt);
  EXPECT_EQ(setup::Text(setup::Msg::kStatusInstallDone), "終了しました．");
  unsetenv("LC_ALL");
}

}  // namespace
