// The association step tells the desktop too: install, version-up and uninstall through
// MakeAssociations with a private home and a private system MIME database.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

#include "../setup_test_env.h"
#include "setup/associations.h"
#include "setup/desktop_assoc.h"
#include "setup/desktop_entry.h"

namespace {

namespace fs = std::filesystem;
using setup_test::ReadText;
using setup_test::WriteText;

// Redirects XDG_DATA_DIRS to a folder whose single glob makes .txt text/plain, so the outcome does
// not depend on the MIME types installed on the machine.
class AssociationStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable belongs to the whole process, so later tests would inherit the change. The
    // optional keeps "not set" apart from "set but empty" for TearDown.
    if (const char* dirs = std::getenv("XDG_DATA_DIRS")) saved_dirs_ = dirs;
    const std::string system = world_.root + "/system";
    WriteText(system + "/mime/globs2", "50:text/plain:*.txt\n");
    setenv("XDG_DATA_DIRS", system.c_str(), 1);
    install_ = world_.home + "/opt/Folvet";
    WriteText(install_ + "/folvet", "#!/bin/sh\n");
    chmod((install_ + "/folvet").c_str(), 0755);
    world_.dialog.install_folder = install_;
    places_ = setup::DesktopPlaces::FromFolders(world_.folders);
  }
  void TearDown() override {
    if (saved_dirs_) {
      setenv("XDG_DATA_DIRS", saved_dirs_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_DIRS");
    }
  }

  // The box is checked (Ext=2) and one association is listed. Since .txt is a known type, Verb2
  // names the desktop entry, and changing it imitates a new version.
  std::string Ini(const std::string& verb2) const {
    return "[Root]\nNamed=" + install_ +
           "\n[Check]\nExt=2\n"
           "[Ext0]\nExt=.txt\nKind=Folvet.Text\nVerb=open\nVerb2=" +
           verb2 + "\nCommand=\"folvet\" /Hide \"%1\" /Print /Quit\n";
  }
  // Empty when the key is absent, so callers that dereference it expect an association to be
  // there.
  std::optional<std::string> Added() const {
    return setup::MimeAppsValue(ReadText(places_.MimeAppsList()), "Added Associations",
                                "text/plain");
  }

  setup_test::SetupWorld world_;
  std::optional<std::string> saved_dirs_;
  std::string install_;
  setup::DesktopPlaces places_;
};

TEST_F(AssociationStepTest, InstallVersionUpAndUninstall) {
  // Version 1, already installed: its Setup.ini in the install folder logs its entry.
  const std::string old_entry = places_.ApplicationsFolder() + "/Folvet.Text-Print.desktop";
  {
    // The context works on the ini in the install folder, so the log of version 1 ends up where
    // version 2 will look for it.
    WriteText(install_ + "/Setup.ini", Ini("Print"));
    auto context = world_.Context();
    const setup::SetupIni installed(install_ + "/Setup.ini");
    context.ini = installed;
    setup::MakeAssociations(context, true);
    ASSERT_TRUE(fs::exists(old_entry));
    ASSERT_EQ(*Added(), "Folvet.Text-Print.desktop;");
  }

  // Version 2 from the package folder names its verb differently.
  world_.WriteIni(Ini("Folvetで印刷"));
  auto context = world_.Context();
  // The package's ini knows nothing of the old entry; the log in the install folder leads to it.
  // Without that, both versions would stay in the menu.
  setup::MakeAssociations(context, true);
  EXPECT_FALSE(fs::exists(old_entry));
  const std::string id = setup::AssociationDesktopId("Folvet.Text", "Folvetで印刷");
  const std::string entry = places_.ApplicationsFolder() + "/" + id;
  auto keys = setup::ReadDesktopEntry(entry);
  ASSERT_TRUE(keys);
  // The bare program name gains the install folder, and the quoted "%1" becomes %f.
  EXPECT_EQ((*keys)["Exec"], install_ + "/folvet /Hide %f /Print /Quit");
  EXPECT_EQ(*Added(), id + ";");

  // Uninstall from the installed copy of version 2's Setup.ini.
  fs::copy_file(world_.IniPath(), install_ + "/Setup.ini", fs::copy_options::overwrite_existing);
  // Removal follows the log, so the context must point to the ini that carries it.
  context.ini = setup::SetupIni(install_ + "/Setup.ini");
  setup::MakeAssociations(context, false);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(places_.MimeAppsList()));
  EXPECT_EQ(context.ini.GetInt(setup::kDesktopLogSection, "Count", 0), 0);
}

TEST_F(AssociationStepTest, UncheckedBoxMakesNothingOnTheDesktop) {
  world_.WriteIni(Ini("Folvetで印刷"));
  auto context = world_.Context();
  // The same call that uninstalls has no log to follow here, and it must not create folders or a
  // log section.
  setup::MakeAssociations(context, false);
  EXPECT_FALSE(fs::exists(places_.ApplicationsFolder()));
  EXPECT_FALSE(fs::exists(places_.MimeAppsList()));
  EXPECT_FALSE(ReadText(world_.IniPath()).find("DesktopAssociations") != std::string::npos);
}

}  // namespace
