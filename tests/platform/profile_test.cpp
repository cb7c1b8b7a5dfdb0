/*
 * Checks AppProfile, which keeps a program's settings in a registry below one base key, with the
 * section as the path beneath it and the entry as a value's name. The tests write through the
 * profile and look at the store directly, or plant values in the store and read them through the
 * profile. The store lives in memory and is new for each test.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// reg_ is declared before profile_ because the profile is built on it, and so also outlives it.
// set_key_ spells out the full path of one section, for reaching the store past the profile.
class AppProfileTest : public ::testing::Test {
 protected:
  std::unique_ptr<Registry> reg_ = NewMemoryRegistry();
  AppProfile profile_{*reg_, "Software\\By Oskavi\\Folvet"};
  const std::string set_key_ = "Software\\By Oskavi\\Folvet\\DeviceSet\\A4Port";
};

TEST_F(AppProfileTest, WritesUnderTheProgramKeyAndReadsBack) {
  EXPECT_TRUE(profile_.WriteString("DeviceSet\\A4Port", "Col", "92"));
  EXPECT_TRUE(profile_.WriteInt("DeviceSet\\A4Port", "PrinterInit", 1));
  // The sign has to survive the trip through the store, whose DWORD values are unsigned.
  EXPECT_TRUE(profile_.WriteInt("Settings", "Negative", -5));
  EXPECT_EQ(profile_.GetString("DeviceSet\\A4Port", "col", "99"), "92");
  EXPECT_EQ(profile_.GetInt("DeviceSet\\A4Port", "PRINTERINIT", 0), 1);
  EXPECT_EQ(profile_.GetInt("Settings", "Negative", 0), -5);

  // The values are where other code (and the uninstall) expects them, with their types.
  RegKey key(*reg_, RegRoot::kCurrentUser, set_key_);
  EXPECT_EQ(key.GetString("Col"), "92");
  EXPECT_EQ(key.GetDword("PrinterInit"), 1u);
  EXPECT_EQ(profile_.SectionPath("DeviceSet"), "Software\\By Oskavi\\Folvet\\DeviceSet");
  // An empty section means the base key itself, with no backslash left at the end.
  EXPECT_EQ(profile_.SectionPath(""), "Software\\By Oskavi\\Folvet");
}

TEST_F(AppProfileTest, ReadsGiveTheDefaultForMissingOrWrongTypedValues) {
  RegKey key = *RegKey::Create(*reg_, RegRoot::kCurrentUser, set_key_);
  key.SetDword("Folder", 3);          // text expected
  key.SetString("PrinterInit", "1");  // number expected
  key.SetBinary("DevModeSize", "\x94");
  EXPECT_EQ(profile_.GetString("DeviceSet\\A4Port", "Folder", "dflt"), "dflt");
  EXPECT_EQ(profile_.GetString("DeviceSet\\A4Port", "Missing", "dflt"), "dflt");
  // The text "1" is not turned into a number; a value of the wrong type counts as missing.
  EXPECT_EQ(profile_.GetInt("DeviceSet\\A4Port", "PrinterInit", 0), 0);
  EXPECT_EQ(profile_.GetInt("DeviceSet\\A4Port", "DevModeSize", 148), 148);
  EXPECT_EQ(profile_.GetInt("DeviceSet\\A4Port", "Missing", 148), 148);
  // An empty stored text is a value, not a missing one.
  key.SetString("Folder", "");
  EXPECT_EQ(profile_.GetString("DeviceSet\\A4Port", "Folder", "dflt"), "");
}

// A read is not free of side effects: asking for a value in a section that does not exist creates
// the section's key, without values.
TEST_F(AppProfileTest, ReadingAMissingSectionLeavesItsEmptyKey) {
  EXPECT_EQ(profile_.GetString("DeviceSet\\Nowhere", "Col", "99"), "99");
  auto key =
      RegKey::Open(*reg_, RegRoot::kCurrentUser, "Software\\By Oskavi\\Folvet\\DeviceSet\\Nowhere");
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->Values().empty());
}

TEST_F(AppProfileTest, DeleteEntryRemovesOnlyThatValue) {
  profile_.WriteString("Settings", "A", "1");
  profile_.WriteString("Settings", "B", "2");
  EXPECT_TRUE(profile_.DeleteEntry("Settings", "a"));
  // The second delete reports false because the value is already gone.
  EXPECT_FALSE(profile_.DeleteEntry("Settings", "a"));
  EXPECT_EQ(profile_.GetString("Settings", "A", "gone"), "gone");
  EXPECT_EQ(profile_.GetString("Settings", "B", ""), "2");
}

TEST_F(AppProfileTest, OtherRootsAndFailingStores) {
  AppProfile machine(*reg_, "SOFTWARE\\Vendor", RegRoot::kLocalMachine);
  // With an empty section the value lies directly on the base key, here under the local machine
  // root; without the third constructor argument it would be the current user's.
  EXPECT_TRUE(machine.WriteString("", "Path", "/opt"));
  EXPECT_TRUE(reg_->KeyExists(RegRoot::kLocalMachine, "software\\vendor"));
  EXPECT_FALSE(reg_->KeyExists(RegRoot::kCurrentUser, "software\\vendor"));
  // A key path the store refuses: writes fail, reads give defaults.
  AppProfile bad(*reg_, "Software\nBroken");
  // The line break in the base key makes the path one the store refuses. The writes report it by
  // returning false, not by throwing.
  EXPECT_FALSE(bad.WriteString("S", "E", "v"));
  EXPECT_FALSE(bad.WriteInt("S", "E", 1));
  EXPECT_EQ(bad.GetInt("S", "E", 42), 42);
}

}  // namespace
}  // namespace platform
