/*
 * Checks the Make and Erase lines of [Reg], which create and delete registry keys and values. An
 * entry is one string: a root name, the keys, then after a doubled backslash a value name and its
 * data. Most tests feed such strings to MakeRegEntry or EraseRegEntry and inspect the in-memory
 * registry. Others go through Setup.ini with ApplyRegEntries, or use the lower-level path helpers
 * that work under the classes root. The shared concern is that deletion removes what was made and
 * stops at anything else.
 */
#include "setup/reg_entries.h"

#include <gtest/gtest.h>

#include "step_fixture.h"

namespace setup {
namespace {

using platform::RegRoot;

class RegEntriesTest : public StepTest {
 protected:
  // Treats value data as a path entry relative to the install folder. The returned function holds
  // on to the fixture and reads its context when called, so it must not outlive the test.
  DataExpander Expander() {
    return [this](const std::string& data) {
      return ExpandPathPrefix(context_->paths(), data, install_, true);
    };
  }
};

TEST(MapRegRootName, KnownNamesAnyCaseElseLocalMachine) {
  const struct {
    const char* name;
    RegRoot root;
  } cases[] = {
      {"HKEY_CLASSES_ROOT", RegRoot::kClassesRoot},
      {"hkey_current_user", RegRoot::kCurrentUser},
      {"HKEY_USERS", RegRoot::kUsers},
      {"HKEY_CURRENT_CONFIG", RegRoot::kCurrentConfig},
      {"HKEY_DYN_DATA", RegRoot::kDynData},
      {"HKEY_PERFORMANCE_DATA", RegRoot::kPerformanceData},
      {"HKEY_LOCAL_MACHINE", RegRoot::kLocalMachine},
      {"SOFTWARE", RegRoot::kLocalMachine},
      {"HKCU", RegRoot::kLocalMachine},
      {"", RegRoot::kLocalMachine},
  };
  // The whole name has to match, in either case. The short form HKCU, an ordinary key name and an
  // empty string all fall back to the local machine.
  for (const auto& c : cases) EXPECT_EQ(MapRegRootName(c.name), c.root) << c.name;
}

TEST_F(RegEntriesTest, MakeEntryCreatesKeysAndExpandedValue) {
  // Without the C++ escapes the tail reads Tool\\Path\%root%: keys up to the doubled backslash,
  // then the value name Path, then its data.
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\\\Path\\%root%", Expander());
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor\\Tool", "Path"), install_ + "/");

  // Data is a path entry: "!" keeps it literal, anything else joins the install folder.
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\\\Literal\\!1", Expander());
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\\\Joined\\1", Expander());
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor\\Tool", "Literal"), "1");
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor\\Tool", "Joined"), install_ + "/1");
}

TEST_F(RegEntriesTest, MakeEntryVariants) {
  // Without a doubled backslash only keys are made; an unknown root is the local machine
  // (the first part is the root's name, not a key).
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\OnlyKeys\\Deep", Expander());
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\OnlyKeys\\Deep"));
  MakeRegEntry(*registry_, "SOFTWARE\\X\\\\V\\!data", Expander());
  // SOFTWARE is used up as an unknown root name, so the first key made is X, directly under the
  // local machine.
  EXPECT_EQ(RegString(RegRoot::kLocalMachine, "X", "V"), "data");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kLocalMachine, "SOFTWARE\\X"));
  // The default value has the empty name.
  MakeRegEntry(*registry_, "HKEY_CLASSES_ROOT\\.smp\\\\\\!Sample.Doc", Expander());
  // Three backslashes in a row are the doubled one plus the separator before the data, with an
  // empty name between them.
  EXPECT_EQ(RegString(RegRoot::kClassesRoot, ".smp", ""), "Sample.Doc");
}

TEST_F(RegEntriesTest, MalformedMakeEntriesWriteNothingOutsideTheirKeys) {
  // The entries break off at successive points: no text, no key, an empty key, no key before the
  // value, and a value name without data.
  for (const char* entry : {"", "HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\",
                            "HKEY_CURRENT_USER\\\\Name\\!v",  // a value in the root itself
                            "HKEY_CURRENT_USER\\Key\\\\NoData"}) {
    MakeRegEntry(*registry_, entry, Expander());
  }
  std::string name;
  platform::RegValue value;
  // Index 0 is the first value, so a failure here means the key holds no values.
  EXPECT_NE(registry_->EnumValue(RegRoot::kCurrentUser, "", 0, &value), platform::RegStatus::kOk);
  // "Key" is created (the keys before the doubled backslash), but no value without data.
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "Key"));
  EXPECT_NE(registry_->EnumValue(RegRoot::kCurrentUser, "Key", 0, &value),
            platform::RegStatus::kOk);
}

// Deleting Tool takes Sub and both values with it. Vendor and then Software are left empty, so the
// climb continues until no created key remains.
TEST_F(RegEntriesTest, EraseEntryDeletesTreeThenEmptyAncestors) {
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\Sub\\\\A\\!1", Expander());
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\\\B\\!2", Expander());
  EraseRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\Vendor"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software"));
}

TEST_F(RegEntriesTest, EraseEntryKeepsAncestorsThatHoldOtherThings) {
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\\\A\\!1", Expander());
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\\\Keep\\!1", Expander());
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Other", Expander());
  // The climb ends at the first ancestor with content: Vendor still holds the value Keep, so
  // Software is not considered for removal.
  EraseRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\Tool");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\Vendor\\Tool"));
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor", "Keep"), "1");
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\Other"));
}

TEST_F(RegEntriesTest, EraseEntryNamingAValueDeletesOnlyThatValue) {
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\\\A\\!1", Expander());
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\\\B\\!2", Expander());
  // Erase entries use a single backslash even before a value name. No key Vendor\A exists, so the
  // last part is taken as a value of Vendor.
  EraseRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\A");
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor", "A"), "<missing>");
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor", "B"), "2");
  // The last value gone, the empty keys go with it.
  EraseRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\B");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software"));
}

TEST_F(RegEntriesTest, MalformedEraseEntriesDeleteNothing) {
  MakeRegEntry(*registry_, "HKEY_CURRENT_USER\\Software\\Vendor\\\\A\\!1", Expander());
  for (const char* entry :
       {"", "HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\", "HKEY_CURRENT_USER\\\\Software",
        "HKEY_CURRENT_USER\\Software\\", "HKEY_CURRENT_USER\\Software\\\\Vendor",
        "HKEY_CURRENT_USER\\Missing\\Key"}) {
    EraseRegEntry(*registry_, entry);
  }
  // The value lies below every key the entries mention, so it would vanish if one of them deleted
  // anything on its path.
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor", "A"), "1");
}

TEST_F(RegEntriesTest, ApplyRegEntriesMakesThenErasesAndStopsAtGap) {
  WriteIni("[Root]\nNamed=" + install_ +
           "\n[Reg]\n"
           "Make0=HKEY_CURRENT_USER\\Software\\Vendor\\Tool\\\\Folder\\%root%\n"
           "Make1=HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\\\Version\\!1.0\n"
           "Make3=HKEY_CURRENT_USER\\Software\\AfterGap\n"
           "Erase0=HKEY_CURRENT_USER\\Software\\Vendor\n"
           "Erase1=HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Version\n");
  // With true only the Make lines are applied. The numbers run 0, 1, 3, so Make3 lies behind the
  // gap and AfterGap is not created.
  ApplyRegEntries(*context_, true);
  EXPECT_EQ(RegString(RegRoot::kCurrentUser, "Software\\Vendor\\Tool", "Folder"), install_ + "/");
  EXPECT_EQ(RegString(RegRoot::kLocalMachine, "SOFTWARE\\Vendor", "Version"), "1.0");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\AfterGap"));

  // Erase0 names a key and takes Tool along with it. Erase1 names the value Version, whose removal
  // empties the local machine's Vendor key, so that key goes too.
  ApplyRegEntries(*context_, false);
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "Software"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kLocalMachine, "SOFTWARE\\Vendor"));
}

TEST_F(RegEntriesTest, LongEntriesAreCutNotOverrun) {
  // A value name far beyond the entry limit: the entry is cut to 1039 bytes, so the
  // data part never arrives and no value is written.
  WriteIni("[Reg]\nMake0=HKEY_CURRENT_USER\\Software\\Long\\\\" + std::string(2000, 'n') +
           "\\!data\n");
  // The text up to the doubled backslash takes 33 bytes, which leaves 1006 of the 2000 name bytes
  // before the cut at 1039. The keys come early enough to be created.
  ApplyRegEntries(*context_, true);
  platform::RegValue value;
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "Software\\Long"));
  EXPECT_NE(registry_->EnumValue(RegRoot::kCurrentUser, "Software\\Long", 0, &value),
            platform::RegStatus::kOk);
}

TEST_F(RegEntriesTest, SetAndDeleteRegPathUnderClassesRoot) {
  // The trailing backslash leaves the value name empty, so the default value of Kind\DefaultIcon
  // is set and the missing keys are created.
  ASSERT_TRUE(SetRegPath(*registry_, "Kind\\DefaultIcon\\", "icon.png,0"));
  ASSERT_TRUE(SetRegPath(*registry_, "Kind\\", "Kind"));
  EXPECT_EQ(RegString(RegRoot::kClassesRoot, "Kind\\DefaultIcon", ""), "icon.png,0");
  // The icon value, its key, then the type key, which now is empty of subkeys.
  EXPECT_TRUE(DeleteRegPath(*registry_, "Kind\\DefaultIcon\\"));
  // Kind still had its default value when it was removed. This helper looks at subkeys alone,
  // unlike DeleteRegKeyIfEmpty, which keeps a key that has a value.
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Kind"));
  // A missing value fails; the classes root's own values are never touched.
  EXPECT_FALSE(DeleteRegPath(*registry_, "Kind\\DefaultIcon\\"));
  // An empty path would address the default value of the classes root itself, so it is refused.
  EXPECT_FALSE(SetRegPath(*registry_, "", "x"));
}

TEST_F(RegEntriesTest, DeleteRegKeyIfEmptyLeavesKeysWithContent) {
  registry_->CreateKey(RegRoot::kCurrentUser, "A\\WithValue");
  registry_->SetValue(RegRoot::kCurrentUser, "A\\WithValue", platform::RegValue::String("v", "1"));
  registry_->CreateKey(RegRoot::kCurrentUser, "A\\WithKey\\Child");
  registry_->CreateKey(RegRoot::kCurrentUser, "A\\Empty");
  // One key holds a value, one a subkey and one nothing. Each kind of content is enough to keep a
  // key, so Empty is the one that goes.
  for (const char* name : {"WithValue", "WithKey", "Empty"}) {
    DeleteRegKeyIfEmpty(*registry_, RegRoot::kCurrentUser, "A", name);
  }
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "A\\WithValue"));
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kCurrentUser, "A\\WithKey\\Child"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kCurrentUser, "A\\Empty"));
}

}  // namespace
}  // namespace setup
