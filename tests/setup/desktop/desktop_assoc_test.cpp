// The desktop side of file associations: MIME lookup in globs2 files, the desktop entry
// of a verb, mimeapps.list edits that undo byte for byte, and install/uninstall through
// the log in a private data and config folder.
#include "setup/desktop_assoc.h"
#include "files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_env.h"

namespace {

namespace fs = std::filesystem;
using setup::DesktopAssociation;
using setup::DesktopPlaces;
using setup::SetupIni;

using test_support::ReadText;
using test_support::WriteText;

using test_support::HaveProgram;

TEST(MimeTypeFromGlobs, PicksTheTypeTheDesktopWould) {
  // A globs2 line holds weight, type and glob, optionally followed by flags such as "cs". Both
  // files give *.dat the weight 50, so this one must win by its place in the list, not by weight.
  const std::string user = "50:application/x-mine:*.dat\n50:text/x-user:__NOGLOBS__\n";
  const std::string system =
      "# comment\n"
      "60:text/x-weighty:*.txt\n"
      "50:text/plain:*.txt\n"
      "50:text/x-user:*.usr\n"
      "50:application/x-data:*.dat\n"
      "50:text/x-cs:*.C:cs\n"
      "50:text/x-c:*.c\n";
  struct Case {
    const char* ext;
    const char* want;
  } cases[] = {
      {".txt", "text/x-weighty"},      // the higher weight wins
      {".TXT", "text/x-weighty"},      // globs without "cs" ignore case
      {".dat", "application/x-mine"},  // same weight: the user's file first
      {".usr", ""},                    // the user's __NOGLOBS__ hides the system glob
      {".C", "text/x-cs"},             // case-sensitive glob matches its own case only
      {".c", "text/x-c"},
      {".none", ""},
  };
  for (const auto& c : cases) {
    // The order of the list matters: the user's globs go first, ahead of the system's.
    EXPECT_EQ(setup::MimeTypeFromGlobs({user, system}, c.ext), c.want) << c.ext;
  }
}

TEST(AssociationNames, AreSafeForFileNamesAndMimeTypes) {
  // Letters become lower case, and a space or slash becomes "-". "My Kind/../x" therefore turns
  // into "my-kind-..-x", which has no second slash after "application/".
  EXPECT_EQ(setup::NewMimeTypeName("Folvet.Text"), "application/x-folvet.text");
  EXPECT_EQ(setup::NewMimeTypeName("My Kind/../x"), "application/x-my-kind-..-x");
  // The id joins kind and verb with "-". Bytes that do not suit a file name are written as "_" and
  // two hex digits: the slash in "../a b" becomes _2F and the space _20.
  EXPECT_EQ(setup::AssociationDesktopId("Folvet.Text", "print"), "Folvet.Text-print.desktop");
  // A verb never names a folder, and non-ASCII names stay distinct.
  EXPECT_EQ(setup::AssociationDesktopId("K", "../a b"), "K-.._2Fa_20b.desktop");
  EXPECT_NE(setup::AssociationDesktopId("K", "印刷"), setup::AssociationDesktopId("K", "表示"));
}

TEST(AssociationExec, TurnsTheDocumentPlaceholderIntoTheFileCode) {
  struct Case {
    const char* command;
    const char* exec;
  } cases[] = {
      {"\"/opt/App/folvet\" /Hide \"%1\" /Print /Quit", "/opt/App/folvet /Hide %f /Print /Quit"},
      {"/opt/App/folvet %1", "/opt/App/folvet %f"},
      {"/opt/App/folvet /Print", "/opt/App/folvet /Print %f"},  // no placeholder: appended
      {"\"/opt/My App/x\" %L", "\"/opt/My App/x\" %f"},
      {"/opt/x 50% %1 %1", "/opt/x 50%% %f"},  // literal percent doubled; one file code
  };
  // Quotes remain where the program path contains a space and disappear elsewhere. Desktop entries
  // treat "%" as the start of a field code, which is why a literal one has to be doubled.
  for (const auto& c : cases) EXPECT_EQ(setup::AssociationExec(c.command), c.exec) << c.command;
}

TEST(MimeApps, AddingThenRemovingGivesTheFileBackByteForByte) {
  // The lists differ on purpose: some end in ";" and some do not, and one key has spaces around
  // "=". Removal has to restore these details as well.
  const std::string original =
      "# my associations\n"
      "[Default Applications]\n"
      "text/plain=gedit.desktop\n"
      "image/png=eog.desktop;\n"
      "\n"
      "[Added Associations]\n"
      "text/plain = mousepad.desktop;gedit.desktop\n"
      "text/html=firefox.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "text/plain=vim.desktop;\n";
  const std::string id = "Folvet.Text-print.desktop";
  // Starts as true, so the false expected below proves that the call wrote to it.
  bool group_added = true;
  std::string text =
      setup::MimeAppsAdd(original, "Added Associations", "text/plain", id, false, &group_added);
  EXPECT_FALSE(group_added);
  // The list had no final ";", so none is added after the new id. The text/html list below had one
  // and keeps it. This lets removal recover the original ending.
  EXPECT_EQ(*setup::MimeAppsValue(text, "Added Associations", "text/plain"),
            "mousepad.desktop;gedit.desktop;" + id);
  text = setup::MimeAppsAdd(text, "Added Associations", "text/html", id, false, nullptr);
  EXPECT_EQ(*setup::MimeAppsValue(text, "Added Associations", "text/html"),
            "firefox.desktop;" + id + ";");
  // With true the id goes to the front of the list, where the preferred program stands; with false
  // it goes to the end.
  text = setup::MimeAppsAdd(text, "Default Applications", "text/plain", id, true, nullptr);
  EXPECT_EQ(*setup::MimeAppsValue(text, "Default Applications", "text/plain"),
            id + ";gedit.desktop");
  // This key does not exist yet, so a whole line is added, and removal has to take the line out
  // again rather than leave an empty value.
  text = setup::MimeAppsAdd(text, "Default Applications", "text/x-new", id, true, nullptr);
  // Adding twice changes nothing.
  EXPECT_EQ(setup::MimeAppsAdd(text, "Added Associations", "text/html", id, false, nullptr), text);
  // Removed Associations is somebody else's choice and stays untouched.
  EXPECT_EQ(*setup::MimeAppsValue(text, "Removed Associations", "text/plain"), "vim.desktop;");

  // The last argument is false because both groups were in the file before; their headers must
  // remain.
  text = setup::MimeAppsRemove(text, "Added Associations", "text/plain", id, false);
  text = setup::MimeAppsRemove(text, "Added Associations", "text/html", id, false);
  text = setup::MimeAppsRemove(text, "Default Applications", "text/plain", id, false);
  text = setup::MimeAppsRemove(text, "Default Applications", "text/x-new", id, false);
  EXPECT_EQ(text, original);
}

TEST(MimeApps, GroupsWeCreatedGoWhenEmptyOthersStay) {
  bool group_added = false;
  // The input lacks a final line break. One is inserted before the new group so that its header
  // starts on a line of its own, and it stays after removal.
  std::string text = setup::MimeAppsAdd("[Other]\nk=v", "Added Associations", "text/plain",
                                        "a.desktop", false, &group_added);
  EXPECT_TRUE(group_added);
  EXPECT_EQ(text, "[Other]\nk=v\n[Added Associations]\ntext/plain=a.desktop;\n");
  // With true the header goes too once its last key is gone. The caller has to remember from
  // group_added whether the group was its own.
  EXPECT_EQ(setup::MimeAppsRemove(text, "Added Associations", "text/plain", "a.desktop", true),
            "[Other]\nk=v\n");
  // Not ours to drop: the header stays even when its last key goes.
  EXPECT_EQ(setup::MimeAppsRemove("[Added Associations]\nx=a.desktop;\n", "Added Associations", "x",
                                  "a.desktop", false),
            "[Added Associations]\n");
  // An id that only starts like ours is not ours.
  const std::string other = "[Added Associations]\nx=a.desktop.old;\n";
  EXPECT_EQ(setup::MimeAppsRemove(other, "Added Associations", "x", "a.desktop", true), other);
}

// Gives the desktop code private data, config and system folders and a FakeEnv for tools. Tests
// usually take a snapshot or keep the original text, add associations, and compare again after
// removal through the log in Setup.ini.
class DesktopAssocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
    places_.data_home = root_ + "/data";
    places_.config_home = root_ + "/config";
    places_.data_dirs = {root_ + "/system"};
    // The one type known to the system: .txt takes the path for known types, and other extensions
    // take the path for new ones.
    WriteText(root_ + "/system/mime/globs2", "50:text/plain:*.txt\n");
  }

  // Carries both verbs. Which of them names the entry depends on the case: Verb2 for a known type
  // without force, Verb with force or for a new type.
  DesktopAssociation Txt(bool force) const {
    DesktopAssociation a;
    a.ext = ".txt";
    a.kind = "Folvet.Text";
    a.verb = "open";
    a.verb2 = "Folvetで印刷";
    a.command = "\"" + root_ + "/app/folvet\" /Hide \"%1\" /Print /Quit";
    a.icon = root_ + "/app/folvet.svg";
    a.force = force;
    return a;
  }

  // Every file under the data and config folders with its content.
  std::map<std::string, std::string> Snapshot() const {
    // Folders are recorded as well, so an empty one left behind makes two snapshots differ. A top
    // folder that does not exist is skipped, because iterating over it would throw.
    std::map<std::string, std::string> files;
    for (const char* top : {"/data", "/config"}) {
      if (!fs::exists(root_ + top)) continue;
      for (auto& e : fs::recursive_directory_iterator(root_ + top)) {
        files[e.path()] = e.is_regular_file() ? ReadText(e.path()) : "<dir>";
      }
    }
    return files;
  }

  test_support::TempFolder folder_{"desktop-assoc"};
  std::string root_;
  DesktopPlaces places_;
  // Records the commands in runs, which lets tests check their order and arguments.
  testing_support::FakeEnv tools_;
};

TEST_F(DesktopAssocTest, KnownTypeWithoutForceAddsTheSecondVerbBesideOtherPrograms) {
  // Holds the log that removal follows. It lies outside the data and config folders, so snapshots
  // do not include it.
  const SetupIni ini(root_ + "/Setup.ini");
  WriteText(places_.MimeAppsList(), "[Default Applications]\ntext/plain=gedit.desktop;\n");
  const auto before = Snapshot();
  setup::AddDesktopAssociations(places_, tools_, ini, {Txt(false)});

  // The Japanese part of the verb appears as its UTF-8 bytes: で is E3 81 A7, 印 is E5 8D B0 and 刷
  // is E5 88 B7. The id stays plain ASCII while Name in the entry keeps the readable text.
  const std::string entry =
      places_.ApplicationsFolder() + "/Folvet.Text-Folvet_E3_81_A7_E5_8D_B0_E5_88_B7.desktop";
  const std::string text = ReadText(entry);
  EXPECT_NE(text.find("Name=Folvetで印刷\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MimeType=text/plain;\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=" + root_ + "/app/folvet /Hide %f /Print /Quit\n"), std::string::npos);
  const std::string list = ReadText(places_.MimeAppsList());
  // The added list names the entry by its file name, without the folder.
  EXPECT_EQ(*setup::MimeAppsValue(list, "Added Associations", "text/plain"),
            fs::path(entry).filename().string() + ";");
  EXPECT_EQ(*setup::MimeAppsValue(list, "Default Applications", "text/plain"),
            "gedit.desktop;");  // the default stays with the other program
  ASSERT_FALSE(tools_.runs.empty());
  // The desktop database is refreshed last, when the new entry is already in its folder.
  EXPECT_EQ(tools_.runs.back(), (std::vector<std::string>{"update-desktop-database", "-q",
                                                          places_.ApplicationsFolder()}));
  // An extra check by the desktop's own tool, left out on machines that do not have it.
  if (HaveProgram("desktop-file-validate")) {
    const std::string command = "desktop-file-validate '" + entry + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << text;
  }

  setup::RemoveDesktopAssociations(places_, tools_, ini);
  auto after = Snapshot();
  after.erase(places_.ApplicationsFolder());  // the folder made for the entry, now empty
  EXPECT_EQ(after, before);
}

TEST_F(DesktopAssocTest, ForceMakesItTheDefaultAndRemovalRestoresTheOldDefault) {
  const SetupIni ini(root_ + "/Setup.ini");
  // No ";" at the end, so an exact restore also shows that removal does not tidy up the user's
  // line.
  const std::string original = "[Default Applications]\ntext/plain=gedit.desktop\n";
  WriteText(places_.MimeAppsList(), original);
  setup::AddDesktopAssociations(places_, tools_, ini, {Txt(true)});
  const std::string list = ReadText(places_.MimeAppsList());
  // The new entry is placed before gedit instead of replacing it. The old default is therefore
  // still in the file, and removal needs to take out one id to bring it back.
  EXPECT_EQ(*setup::MimeAppsValue(list, "Default Applications", "text/plain"),
            "Folvet.Text-open.desktop;gedit.desktop");
  EXPECT_TRUE(fs::exists(places_.ApplicationsFolder() + "/Folvet.Text-open.desktop"));

  setup::RemoveDesktopAssociations(places_, tools_, ini);
  EXPECT_EQ(ReadText(places_.MimeAppsList()), original);
  EXPECT_FALSE(fs::exists(places_.ApplicationsFolder() + "/Folvet.Text-open.desktop"));
}

TEST_F(DesktopAssocTest, UnknownExtensionGetsItsOwnTypeAndLeavesNothingBehind) {
  const SetupIni ini(root_ + "/Setup.ini");
  DesktopAssociation a = Txt(false);
  // The system globs do not know .fvt, so a type has to be derived from the kind and declared in a
  // package file.
  a.ext = ".fvt";
  setup::AddDesktopAssociations(places_, tools_, ini, {a});

  const std::string package = places_.MimeFolder() + "/packages/setup-Folvet.Text.xml";
  // The package file is named after the kind and links the new type to the extension through a
  // glob.
  const std::string xml = ReadText(package);
  EXPECT_NE(xml.find("type=\"application/x-folvet.text\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<glob pattern=\"*.fvt\"/>"), std::string::npos);
  // No other program knows the type: Verb names the entry, and it is no default.
  const std::string list = ReadText(places_.MimeAppsList());
  EXPECT_EQ(*setup::MimeAppsValue(list, "Added Associations", "application/x-folvet.text"),
            "Folvet.Text-open.desktop;");
  EXPECT_FALSE(setup::MimeAppsValue(list, "Default Applications", "application/x-folvet.text"));
  // The MIME database is updated first, so the type exists by the time the desktop database is
  // refreshed.
  EXPECT_EQ(tools_.runs.front(),
            (std::vector<std::string>{"update-mime-database", places_.MimeFolder()}));

  setup::RemoveDesktopAssociations(places_, tools_, ini);
  // The MIME folder, mimeapps.list and the entry were all ours.
  auto after = Snapshot();
  after.erase(places_.ApplicationsFolder());
  // The streamed text is evaluated on failure alone, so begin() is not dereferenced while the map
  // is empty.
  EXPECT_TRUE(after.empty()) << after.begin()->first;
}

TEST_F(DesktopAssocTest, WithTheRealMimeDatabaseTheNewTypeComesAndGoes) {
  if (!HaveProgram("update-mime-database")) GTEST_SKIP() << "update-mime-database missing";
  const SetupIni ini(root_ + "/Setup.ini");
  // A MIME folder that was already there keeps its own packages.
  WriteText(places_.MimeFolder() + "/packages/other.xml",
            setup::MimePackageXml("application/x-other", ".oth", "Other"));
  // Unlike the fake, the environment below starts the real tools. The lookups then read the globs2
  // file that update-mime-database generated, not text written by the test.
  DesktopAssociation a = Txt(false);
  a.ext = ".fvt";
  platform::PosixEnv tools;
  setup::AddDesktopAssociations(places_, tools, ini, {a});
  EXPECT_EQ(setup::FindMimeType(places_, ".fvt"), "application/x-folvet.text");

  setup::RemoveDesktopAssociations(places_, tools, ini);
  // Removal has to run the database tool again as well; deleting the package file alone would
  // leave .fvt in the generated globs.
  EXPECT_EQ(setup::FindMimeType(places_, ".fvt"), "");
  EXPECT_EQ(setup::FindMimeType(places_, ".oth"), "application/x-other");
}

TEST_F(DesktopAssocTest, InstallingAgainDoesNotStackAndTheLogIsEmptiedOnRemoval) {
  const SetupIni ini(root_ + "/Setup.ini");
  setup::AddDesktopAssociations(places_, tools_, ini, {Txt(true)});
  setup::RemoveDesktopAssociations(places_, tools_, ini);
  // The second installation must find a clean list and log. A leftover from the first would show
  // as a repeated id or as a Count of 2.
  setup::AddDesktopAssociations(places_, tools_, ini, {Txt(true)});
  const std::string list = ReadText(places_.MimeAppsList());
  EXPECT_EQ(*setup::MimeAppsValue(list, "Default Applications", "text/plain"),
            "Folvet.Text-open.desktop;");
  EXPECT_EQ(ini.GetInt(setup::kDesktopLogSection, "Count", 0), 1);
  setup::RemoveDesktopAssociations(places_, tools_, ini);
  // The log is emptied as well, so a further removal would find no entries to follow.
  EXPECT_EQ(ini.GetInt(setup::kDesktopLogSection, "Count", 0), 0);
  EXPECT_FALSE(fs::exists(places_.MimeAppsList()));  // created by us, nothing else in it
}

TEST_F(DesktopAssocTest, ALogEntryPointingElsewhereDeletesNothing) {
  const SetupIni ini(root_ + "/Setup.ini");
  // Lies outside the applications folder, so the log may name it but removal must not follow.
  const std::string precious = root_ + "/precious.desktop";
  WriteText(precious, "keep");
  // The path begins with the packages folder yet leads out of it through "..". Comparing the
  // beginning of the text would accept it; the file it reaches is keep.xml in the MIME folder.
  WriteText(places_.MimeFolder() + "/packages/../keep.xml", "keep");
  // Writes the log by hand in the form that removal reads: a Count, then numbered Entry and
  // Package keys holding full paths.
  ini.Write(setup::kDesktopLogSection, "Count", "1");
  ini.Write(setup::kDesktopLogSection, "Entry0", precious);
  ini.Write(setup::kDesktopLogSection, "Package0", places_.MimeFolder() + "/packages/../keep.xml");
  setup::RemoveDesktopAssociations(places_, tools_, ini);
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_TRUE(fs::exists(places_.MimeFolder() + "/keep.xml"));
}

TEST_F(DesktopAssocTest, AssociationsWithoutAVerbForTheirCaseMakeNothing) {
  const SetupIni ini(root_ + "/Setup.ini");
  DesktopAssociation a = Txt(false);
  a.verb2.clear();  // .txt is known, so only Verb2 could be added
  setup::AddDesktopAssociations(places_, tools_, ini, {a});
  EXPECT_FALSE(fs::exists(places_.MimeAppsList()));
  EXPECT_FALSE(fs::exists(places_.ApplicationsFolder()));
  // With nothing added there is nothing to refresh, so neither database tool is started.
  EXPECT_TRUE(tools_.runs.empty());
}

}  // namespace
