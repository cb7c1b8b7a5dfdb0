/*
 * Checks how file extensions are tied to a program in the classes root and released again. Each
 * fixture test writes [ExtN] sections to Setup.ini, calls MakeAssociations with true to install
 * and in most cases again with false to uninstall, then compares the registry. The cases cover a
 * free extension, one owned by another type, a forced takeover and incomplete entries. A separate
 * table test covers how the stored command line is built from the program and its arguments.
 */
#include "setup/associations.h"

#include <gtest/gtest.h>

#include "step_fixture.h"

namespace setup {
namespace {

using platform::RegRoot;

class AssociationsTest : public StepTest {
 protected:
  // Icon and Command both name "viewer", so it is put in the install folder as an executable file.
  void SetUp() override {
    StepTest::SetUp();
    WriteText(install_ + "/viewer", "#!/bin/sh\n");
    chmod((install_ + "/viewer").c_str(), 0755);
  }
  // [Ext0] comes last on purpose: whatever is passed as extra, such as "Force=1\n", becomes part
  // of that section.
  std::string Assoc(const std::string& extra) {
    return "[Root]\nNamed=" + install_ +
           "\n[Check]\nExt=1\n"
           "[Ext0]\nExt=.smp\nKind=Sample.Doc\nIcon=viewer\nIconNo=2\nVerb=open\n"
           "Verb2=Open with Sample\nCommand=viewer %1\n" +
           extra;
  }
  // With no name given it reads the key's default value. A value that does not exist reads as
  // "<missing>".
  std::string Cr(const std::string& key, const std::string& name = "") {
    return RegString(RegRoot::kClassesRoot, key, name);
  }
  // Gives .smp an owner before setup runs. The edit verb belongs to that owner and serves as the
  // probe that uninstalling leaves foreign keys alone.
  void BindToOtherType() {
    registry_->CreateKey(RegRoot::kClassesRoot, ".smp");
    registry_->SetValue(RegRoot::kClassesRoot, ".smp",
                        platform::RegValue::String("", "Other.Type"));
    registry_->CreateKey(RegRoot::kClassesRoot, "Other.Type\\shell\\edit\\command");
  }
};

TEST_F(AssociationsTest, FreeExtensionIsBoundAndRemovedAgain) {
  WriteIni(Assoc(""));
  MakeAssociations(*context_, true);
  EXPECT_EQ(Cr(".smp"), "Sample.Doc");
  EXPECT_EQ(Cr("Sample.Doc"), "Sample.Doc");
  // Built from Icon=viewer and IconNo=2: the path is joined to the install folder and the number
  // follows a comma.
  EXPECT_EQ(Cr("Sample.Doc\\DefaultIcon"), install_ + "/viewer,2");
  EXPECT_EQ(Cr("Sample.Doc\\shell\\open\\command"), install_ + "/viewer %1");
  // Check/Ext moves from 1 to 2 when the association is made and returns to 1 when it is removed.
  EXPECT_EQ(Ini("Check", "Ext"), "2");

  MakeAssociations(*context_, false);
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, ".smp"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Sample.Doc"));
  EXPECT_EQ(Ini("Check", "Ext"), "1");
}

TEST_F(AssociationsTest, ExtensionOfAnotherTypeGetsOnlyTheSecondVerb) {
  BindToOtherType();
  WriteIni(Assoc(""));
  MakeAssociations(*context_, true);
  EXPECT_EQ(Cr(".smp"), "Other.Type");
  // Without Force the owner keeps .smp, and the program is added under the owner's type with Verb2
  // as the verb. Neither Verb nor Kind is used, so Sample.Doc does not appear.
  EXPECT_EQ(Cr("Other.Type\\shell\\Open with Sample\\command"), install_ + "/viewer %1");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Sample.Doc"));

  MakeAssociations(*context_, false);
  EXPECT_EQ(Cr(".smp"), "Other.Type");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Other.Type\\shell\\Open with Sample"));
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kClassesRoot, "Other.Type\\shell\\edit\\command"));
}

TEST_F(AssociationsTest, ForcedTakeoverIsUndoneAtUninstall) {
  BindToOtherType();
  WriteIni(Assoc("Force=1\n"));
  MakeAssociations(*context_, true);
  EXPECT_EQ(Cr(".smp"), "Sample.Doc");
  // The previous owner is kept as a value on the extension's key, which is what the uninstall
  // restores from.
  EXPECT_EQ(Cr(".smp", "Old Name"), "Other.Type");
  // Running the installation again must not lose the saved owner.
  MakeAssociations(*context_, true);
  // By the second run .smp already names Sample.Doc. Saving the current owner again would
  // overwrite Other.Type and leave nothing to restore.
  EXPECT_EQ(Cr(".smp", "Old Name"), "Other.Type");

  MakeAssociations(*context_, false);
  EXPECT_EQ(Cr(".smp"), "Other.Type");
  EXPECT_EQ(Cr(".smp", "Old Name"), "<missing>");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Sample.Doc"));
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kClassesRoot, "Other.Type\\shell\\edit"));
}

TEST(ExpandAssociationCommand, QuotedAndUnquotedPrograms) {
  // A simple prefix makes it visible which part of the command was expanded: the program, not its
  // arguments.
  const DataExpander expand = [](const std::string& p) { return "/opt/App/" + p; };
  const struct {
    const char* command;
    const char* stored;
  } cases[] = {
      {"\"my viewer\" /n \"%1\"", "\"/opt/App/my viewer\" /n \"%1\""},
      {"\"viewer\"", "\"/opt/App/viewer\""},
      {"\"unterminated %1", "\"/opt/App/unterminated %1\""},
      {"viewer %1", "/opt/App/viewer %1"},
      {"viewer\t%1 %2", "/opt/App/viewer %1 %2"},
  };
  // A quoted program keeps its quotes, and one with no closing quote takes the rest of the text
  // and gains the quote. A tab after an unquoted program becomes a single space.
  for (const auto& c : cases) EXPECT_EQ(ExpandAssociationCommand(c.command, expand), c.stored);
}

TEST_F(AssociationsTest, EntriesWithMissingPartsTouchNothingAndTheListGoesOn) {
  registry_->CreateKey(RegRoot::kClassesRoot, ".keep");
  registry_->SetValue(RegRoot::kClassesRoot, ".keep", platform::RegValue::String("", "Keep"));
  WriteIni("[Root]\nNamed=" + install_ +
           "\n[Ext0]\nExt=.keep\nVerb=open\nCommand=viewer\n"  // no Kind
           "[Ext1]\nExt=.a\\b\nKind=X\n"                       // not one key name
           "[Ext2]\nExt=.ok\nKind=Ok.Type\nVerb=open\n"        // verb without command
           "[Ext3]\nExt=.long\nKind=Long\nVerb=" +
           std::string(400, 'v') + "\nCommand=viewer\n");
  MakeAssociations(*context_, true);
  EXPECT_EQ(Cr(".keep"), "Keep");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, ".a"));
  // A verb without a command is dropped, but the extension is still bound to its type.
  EXPECT_EQ(Cr(".ok"), "Ok.Type");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Ok.Type\\shell"));
  // The verb is cut to 255 bytes.
  EXPECT_TRUE(registry_->KeyExists(RegRoot::kClassesRoot,
                                   "Long\\shell\\" + std::string(255, 'v') + "\\command"));

  // Removal has to skip the same entries and cut the verb at the same length. Otherwise .keep
  // would lose its owner or the Long key would stay behind.
  MakeAssociations(*context_, false);
  EXPECT_EQ(Cr(".keep"), "Keep");
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, ".ok"));
  EXPECT_FALSE(registry_->KeyExists(RegRoot::kClassesRoot, "Long"));
}

}  // namespace
}  // namespace setup
