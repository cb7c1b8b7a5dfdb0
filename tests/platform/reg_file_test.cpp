// The file store: its REGEDIT4 text, files written by hand, damaged files, unusable
// folders, and several processes sharing one store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "other_user.h"
#include "platform/registry.h"
#include "reg_test_support.h"

namespace platform {
namespace {

using regtest::ListFolder;
using regtest::ReadText;
using regtest::TempFolder;
using regtest::WriteFile;

// Runs NewFileRegistry on throwaway folders: a test changes keys through the registry or a RegKey,
// then looks at the raw hive text or opens a second registry on the same folder, which has nothing
// cached and so shows what reached the disk. A root has a hive file and a lock file of its own,
// named after it. Tests that need another process or user run their checks in a body that reports
// by exit status, with 0 for success. The last tests cover where the store lives by default, which
// depends on the environment.
const RegRoot kUser = RegRoot::kCurrentUser;

// The counter is an int because one of 8 bits could never reach 256. Besides covering NUL, quotes
// and line breaks, the data is long enough for its hex form to be wrapped over several lines,
// which the damaged file test relies on.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

TEST(RegFileStore, WritesPlainRegedit4WithEmptyKeys) {
  TempFolder folder;
  auto reg = NewFileRegistry(folder.path());
  // Only the deep path is asked for, yet the missing parent is created with it and gets a section
  // of its own in the file.
  ASSERT_EQ(reg->CreateKey(kUser, "Software\\Empty"), RegStatus::kOk);
  RegKey key = *RegKey::Create(*reg, kUser, "Software\\V");
  key.SetString("Name", "text");
  key.SetDword("N", 12);
  key.SetBinary("B", "\x01\x02");
  key.SetString("", "dflt");
  // The file is read with no Flush before it, so a successful change must already be on disk.
  // Values come out with the default first, as "@", and the rest in name order, not in the order
  // they were set. The number 12 is padded to eight hex digits, 0000000c.
  EXPECT_EQ(ReadText(folder / "HKEY_CURRENT_USER.reg"),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\V]\n"
            "@=\"dflt\"\n"
            "\"B\"=hex:01,02\n"
            "\"N\"=dword:0000000c\n"
            "\"Name\"=\"text\"\n"
            "\n");
  // Only the hive and its lock file: no temporary file stays behind.
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST(RegFileStore, TemporaryFilesOfACrashedWriterAreRemoved) {
  TempFolder folder;
  WriteFile(folder / ".HKEY_CURRENT_USER.reg.Ab12Cd", "half a hive");
  // This one has to survive: the write below takes the lock of the current user's hive only, so it
  // may not touch the temporary files of a root it has not locked.
  WriteFile(folder / ".HKEY_LOCAL_MACHINE.reg.Ab12Cd", "another root's");
  auto reg = NewFileRegistry(folder.path());
  ASSERT_EQ(reg->CreateKey(kUser, "Software"), RegStatus::kOk);
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::string>{".HKEY_LOCAL_MACHINE.reg.Ab12Cd", "HKEY_CURRENT_USER.reg",
                                      "HKEY_CURRENT_USER.reg.lock"}));
}

TEST(RegFileStore, AwkwardNamesAndDataRoundTripThroughTheFile) {
  struct Case {
    const char* what;
    std::string name;
    RegValue value;
  };
  const std::string japanese = "ＭＳ ゴシック";
  // Strings that contain a NUL are built with an explicit length, since a plain literal would end
  // at the NUL. Empty text and empty binary data are cases of their own because a value without
  // data must still come back as a value, with its type.
  const Case cases[] = {
      {"quotes and backslashes", "a \"q\" \\b\\", RegValue::String("", "C:\\x\\\"y\"\\")},
      {"equals signs", "a=b", RegValue::String("", "=\"=\"=")},
      {"line breaks", "two\nlines\r\n", RegValue::String("", "one\ntwo\r\nthree\r")},
      {"Japanese", "日本語の名前", RegValue::String("", japanese)},
      {"at sign is not the default", "@", RegValue::String("", "at")},
      {"tab and trailing blanks", "\t x ", RegValue::String("", " \tpadded\t ")},
      {"empty text", "empty", RegValue::String("", "")},
      {"NUL inside text", "nul", RegValue::String("", std::string("a\0b", 3))},
      {"bytes that are not UTF-8", "sjis", RegValue::String("", "\x82\xa0\x83\x41\xff")},
      {"every byte value", "all", RegValue::Binary("", AllBytes())},
      {"no bytes", "none", RegValue::Binary("", "")},
      {"largest dword", "max", RegValue::Dword("", 0xFFFFFFFFu)},
      {"zero dword", "zero", RegValue::Dword("", 0)},
  };
  // The section line for this path ends in "[x]]", so a reader that stopped at the first closing
  // bracket would cut the name short. Quotes and equals signs must not make the line look like a
  // value either.
  const std::string key_path = "Software\\Key \"with\" = and ]\\日本\\[x]";
  TempFolder folder;
  {
    auto reg = NewFileRegistry(folder.path());
    ASSERT_EQ(reg->CreateKey(kUser, key_path), RegStatus::kOk);
    for (const Case& c : cases) {
      // The table is const and its values are built without a name, so the name goes into a copy.
      RegValue v = c.value;
      v.name = c.name;
      ASSERT_EQ(reg->SetValue(kUser, key_path, v), RegStatus::kOk) << c.what;
    }
    // The default value has the empty name and lives beside the value really named "@". In the
    // file they must stay distinct, or one would overwrite the other.
    ASSERT_EQ(reg->SetValue(kUser, key_path, RegValue::String("", "default")), RegStatus::kOk);
  }
  // The registry that wrote the data is gone by now, so everything read below is parsed from the
  // file.
  auto fresh = NewFileRegistry(folder.path());
  ASSERT_TRUE(fresh->KeyExists(kUser, key_path));
  for (const Case& c : cases) {
    RegValue got;
    ASSERT_EQ(fresh->QueryValue(kUser, key_path, c.name, &got), RegStatus::kOk) << c.what;
    EXPECT_EQ(got.name, c.name) << c.what;
    EXPECT_EQ(got.type, c.value.type) << c.what;
    EXPECT_EQ(got.data, c.value.data) << c.what;
    EXPECT_EQ(got.dword, c.value.dword) << c.what;
  }
  EXPECT_EQ(RegKey(*fresh, kUser, key_path).GetString(""), "default");
  // Every line of the file is a line of its own: no raw line break got into the text.
  const std::string text = ReadText(folder / "HKEY_CURRENT_USER.reg");
  // The line break case has a carriage return in both its name and its data, so an unescaped one
  // would show up here.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Valid UTF-8 is written as readable quoted text, not as hex.
  EXPECT_NE(text.find("\"日本語の名前\"=\"ＭＳ ゴシック\""), std::string::npos);
}

TEST(RegFileStore, ReadsAHandWrittenFile) {
  TempFolder folder;
  // The text mixes what hand editing brings: a byte order mark, CRLF line ends, a comment, a root
  // name in lower case and blanks around the equals sign. A "-" after the equals sign deletes the
  // value, and one after the opening bracket deletes the key with its subkeys. Values that follow
  // a deleted section belong to no key and are dropped until the next section starts.
  WriteFile(folder / "HKEY_CLASSES_ROOT.reg",
            "\xEF\xBB\xBFREGEDIT4\r\n"
            "; written by hand\r\n"
            "\r\n"
            "[hkey_classes_root\\.txt]\r\n"
            "@=\"txtfile\"\r\n"
            "  \"Content Type\" = \"text/plain\"\r\n"
            "\r\n"
            "[HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command]\r\n"
            "@=\"/usr/bin/folvet \\\"%1\\\"\"\r\n"
            "\"Blob\"=hex:00,01,\\\r\n"
            "   02,ff,\\\r\n"
            "   A0\r\n"
            "\"None\"=hex(0):\r\n"
            "\"Expand\"=hex(2):25,48,4f,4d,45,25,00\r\n"
            "\"Number\"=hex(4):0c,00,00,01\r\n"
            "\"Multi\"=hex(7):61,00,00\r\n"
            "\"Small\"=dword:1f\r\n"
            "\"Gone\"=\"soon\"\r\n"
            "\"Gone\"=-\r\n"
            "[HKEY_CLASSES_ROOT\\Old\\Sub]\r\n"
            "[-HKEY_CLASSES_ROOT\\Old]\r\n"
            "\"Ignored\"=\"after a deletion\"\r\n"
            "[HKEY_CLASSES_ROOT\\.TXT]\r\n"
            "\"Second\"=dword:00000002");  // no line break at the end
  auto reg = NewFileRegistry(folder.path());
  const RegRoot cr = RegRoot::kClassesRoot;
  RegKey txt(*reg, cr, ".txt");
  EXPECT_EQ(txt.GetString(""), "txtfile");
  // Names are looked up without regard to case but stored as they were written.
  EXPECT_EQ(txt.GetString("content type"), "text/plain");
  EXPECT_EQ(txt.GetDword("Second"), 2u);  // a repeated section adds to the same key
  // The empty path is the root itself. "Old" is missing because of the deletion, and ".TXT" has
  // not become a second key beside ".txt".
  EXPECT_EQ(RegKey(*reg, cr, "").SubKeyNames(), (std::vector<std::string>{".txt", "txtfile"}));
  // Parents of a deep path exist although the file never names them.
  EXPECT_EQ(RegKey(*reg, cr, "txtfile\\shell").SubKeyNames(), std::vector<std::string>{"open"});
  RegKey command(*reg, cr, "txtfile\\shell\\open\\command");
  EXPECT_EQ(command.GetString(""), "/usr/bin/folvet \"%1\"");
  // The three continued lines join into five bytes, and hex digits are read in either case. The
  // length is given because the first byte is a NUL.
  EXPECT_EQ(command.GetBinary("Blob"), std::string("\x00\x01\x02\xff\xa0", 5));
  EXPECT_EQ(command.GetBinary("None"), "");
  // The closing 00 of the hex(2) data is dropped, and the text comes back with its variable not
  // expanded.
  EXPECT_EQ(command.GetString("Expand"), "%HOME%");
  // hex(4) holds a number with its lowest byte first, so 0c,00,00,01 reads as 0x0100000C.
  EXPECT_EQ(command.GetDword("Number"), 0x0100000Cu);
  // This type is kept as raw bytes, so both closing NULs are still there.
  EXPECT_EQ(command.GetBinary("Multi"), std::string("a\0\0", 3));
  // A dword may have fewer than eight digits; the "bad dword" case further down shows that nine
  // are refused.
  EXPECT_EQ(command.GetDword("Small"), 0x1Fu);
  EXPECT_FALSE(command.GetValue("Gone"));
  EXPECT_FALSE(reg->KeyExists(cr, "Old"));
  // Nothing has been changed yet, so there is nothing to write and Flush succeeds.
  EXPECT_EQ(reg->Flush(cr), RegStatus::kOk);

  // A change rewrites the file in our own form and keeps everything that was read.
  ASSERT_EQ(txt.SetString("Added", "1"), RegStatus::kOk);
  auto fresh = NewFileRegistry(folder.path());
  RegKey again(*fresh, cr, "txtfile\\shell\\open\\command");
  EXPECT_EQ(again.GetBinary("Blob"), std::string("\x00\x01\x02\xff\xa0", 5));
  EXPECT_EQ(again.GetDword("Number"), 0x0100000Cu);
  EXPECT_EQ(RegKey(*fresh, cr, ".txt").GetString("Added"), "1");
}

// A damaged hive is kept aside with its bytes, reported once, and the store works on.
TEST(RegFileStore, DamagedFilesAreKeptAsideAndTheStoreWorksOn) {
  std::string good;
  {
    TempFolder source;
    auto reg = NewFileRegistry(source.path());
    RegKey key = *RegKey::Create(*reg, kUser, "Software\\By Oskavi\\Folvet");
    key.SetString("Text", "value");
    key.SetBinary("Blob", AllBytes());
    good = ReadText(source / "HKEY_CURRENT_USER.reg");
  }
  // The offsets choose how much of the good hive survives. Here the quote and two letters are
  // kept, so the file ends in "va with no closing quote.
  const std::size_t in_string = good.find("\"value") + 3;
  // Ten characters are kept, which leaves the line as [HKEY_CURR with no closing bracket.
  const std::size_t in_section = good.find("[HKEY_CURRENT_USER\\Software]") + 10;
  // The cut keeps the comma and the backslash but not the line break, so the file promises more
  // bytes and then ends.
  const std::size_t in_hex = good.find(",\\\n") + 2;  // after a continuation backslash
  struct Case {
    const char* what;
    // The garbage row splits its literal after \x7f because the E that follows is a hex digit and
    // would be taken into the escape. Its length of 18 is given since the bytes contain NULs.
    std::string text;
  } cases[] = {
      {"binary garbage", std::string("\x7f"
                                     "ELF\x02\x01\x01\0\0\0garbage\n",
                                     18)},
      {"text that is no hive", "[Settings]\nName=value\n"},
      {"cut inside a string", good.substr(0, in_string)},
      {"cut inside a section line", good.substr(0, in_section)},
      {"cut after a hex continuation", good.substr(0, in_hex)},
      {"key of another root", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"},
      {"value before any section", "REGEDIT4\n\n\"a\"=\"b\"\n"},
      {"bad dword", "REGEDIT4\n\n[HKEY_CURRENT_USER\\x]\n\"n\"=dword:123456789\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string hive = folder / "HKEY_CURRENT_USER.reg";
    WriteFile(hive, c.text);
    // Creating the registry does not read the hive yet. The first lookup does, which is why
    // standard error can be captured after this line.
    auto reg = NewFileRegistry(folder.path());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(reg->KeyExists(kUser, "Software"));
    RegValue value;
    // A second lookup must behave as on an empty store and must not report again; the line count
    // below would be 2 if it did.
    EXPECT_EQ(reg->QueryValue(kUser, "Software\\By Oskavi\\Folvet", "Text", &value),
              RegStatus::kNotFound);
    const std::string report = testing::internal::GetCapturedStderr();

    std::vector<std::string> names = ListFolder(folder.path());
    ASSERT_EQ(names.size(), 2u);  // the kept file and the lock file
    // The names are sorted, and ".corrupt-" comes before ".lock". With only two entries in the
    // folder there is also no new hive yet: lookups alone do not write one.
    const std::string kept = names[0];
    EXPECT_EQ(kept.rfind("HKEY_CURRENT_USER.reg.corrupt-", 0), 0u) << kept;
    EXPECT_EQ(ReadText(folder / kept), c.text);
    EXPECT_NE(report.find(kept), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;

    // The store works on, and the kept file is never touched again.
    auto key = RegKey::Create(*reg, kUser, "Software\\New");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->SetString("A", "b"), RegStatus::kOk);
    // A second registry proves that the new hive is valid on disk, and the lower case path that
    // lookup still ignores case after the recovery.
    EXPECT_EQ(NewFileRegistry(folder.path())->KeyExists(kUser, "software\\new"), true);
    EXPECT_EQ(ReadText(folder / kept), c.text);
  }
}

TEST(RegFileStore, UnusableFolderOrFileGivesDefaultsAndIoErrors) {
  TempFolder folder;
  // A folder that cannot exist: its parent is a regular file.
  WriteFile(folder / "plain", "x");
  auto nowhere = NewFileRegistry(folder / "plain/registry");
  // A lookup has no way to report an error, so an unusable folder looks like an empty store. Only
  // writes return kIoError.
  EXPECT_FALSE(nowhere->KeyExists(kUser, "Software"));
  EXPECT_EQ(nowhere->CreateKey(kUser, "Software"), RegStatus::kIoError);
  // The refused key must not linger in memory, where it would seem to exist until the program
  // ended.
  EXPECT_FALSE(nowhere->KeyExists(kUser, "Software"));
  EXPECT_EQ(ReadText(folder / "plain"), "x");

  // The hive's name is taken by a folder: it is neither read nor replaced.
  TempFolder taken;
  std::filesystem::create_directory(taken / "HKEY_CURRENT_USER.reg");
  WriteFile(taken / "HKEY_CURRENT_USER.reg/keep", "mine");
  auto reg = NewFileRegistry(taken.path());
  EXPECT_FALSE(reg->KeyExists(kUser, "Software"));
  EXPECT_EQ(reg->CreateKey(kUser, "Software"), RegStatus::kIoError);
  // Flush fails here, unlike on a healthy hive without changes, so a caller can find out that the
  // store is unusable.
  EXPECT_EQ(reg->Flush(kUser), RegStatus::kIoError);
  EXPECT_EQ(ReadText(taken / "HKEY_CURRENT_USER.reg/keep"), "mine");
  // Other roots are not affected.
  EXPECT_EQ(reg->CreateKey(RegRoot::kLocalMachine, "SOFTWARE"), RegStatus::kOk);
}

// Permission bits do not bind root, so under root these run as an unprivileged user
// on a folder handed to that user. The body reports through its exit status.
void HandFolderToUnprivilegedUser(const TempFolder& folder) {
  // A normal user already owns the folder and is bound by its permission bits, so nothing has to
  // be handed over.
  if (geteuid() != 0) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ASSERT_EQ(chown(entry.path().c_str(), filestest::kNobody, filestest::kNobody), 0);
  ASSERT_EQ(chown(folder.path().c_str(), filestest::kNobody, filestest::kNobody), 0);
}

TEST(RegFileStore, ReadOnlyFolderKeepsTheFileAndRefusesWrites) {
  TempFolder folder;
  {
    // The hive has to exist before the folder is closed to writing, so it is made here, still with
    // the rights of the user who runs the test.
    auto reg = NewFileRegistry(folder.path());
    RegKey::Create(*reg, kUser, "Software")->SetString("A", "1");
  }
  const std::string before = ReadText(folder / "HKEY_CURRENT_USER.reg");
  HandFolderToUnprivilegedUser(folder);
  const std::string path = folder.path();
  const int result = filestest::RunAsUnprivileged([&path] {
    // Mode 0500 lets the owner list the folder and open its files, but not create, rename or
    // remove any.
    chmod(path.c_str(), 0500);
    auto reg = NewFileRegistry(path);
    // Each failed check sets its own bit, so one exit status can name several: 5 means that the
    // value was unreadable and also changed.
    int failures = 0;
    if (RegKey(*reg, kUser, "Software").GetString("A") != "1") failures |= 1;
    if (RegKey(*reg, kUser, "Software").SetString("A", "2") != RegStatus::kIoError) failures |= 2;
    // Reading again through the same folder shows that the refused write left the old value in
    // force.
    if (RegKey(*reg, kUser, "Software").GetString("A") != "1") failures |= 4;
    // The owner needs the write permission back before the folder's files can be deleted.
    chmod(path.c_str(), 0700);
    return failures;
  });
  EXPECT_EQ(result, 0) << "bit 1: value unreadable, 2: write not refused, 4: value changed";
  EXPECT_EQ(ReadText(folder / "HKEY_CURRENT_USER.reg"), before);
}

TEST(RegFileStore, DamagedFileInAReadOnlyFolderIsLeftAlone) {
  TempFolder folder;
  const std::string garbage = "not a hive\n";
  WriteFile(folder / "HKEY_CURRENT_USER.reg", garbage);
  HandFolderToUnprivilegedUser(folder);
  const std::string path = folder.path();
  // The report goes outside the store's folder, which is read-only while the body runs. The
  // process id keeps test runs at the same time from sharing the file.
  const std::string report_path =
      (std::filesystem::temp_directory_path() / ("regtest-report-" + std::to_string(getpid())))
          .string();
  const int result = filestest::RunAsUnprivileged([&path, &report_path] {
    chmod(path.c_str(), 0500);
    // The one line about the damaged file goes to standard error: keep it for the check.
    const int err = open(report_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // 100 cannot be mistaken for the failure bits, which add up to 3 at most.
    if (err < 0 || dup2(err, 2) < 0) return 100;
    auto reg = NewFileRegistry(path);
    int failures = 0;
    if (reg->KeyExists(kUser, "Software")) failures |= 1;
    // The damaged file cannot be moved aside here and is still in place at the second lookup.
    // Asking twice checks that it is reported only once all the same.
    if (reg->KeyExists(kUser, "Software")) failures |= 1;
    if (reg->CreateKey(kUser, "Software") != RegStatus::kIoError) failures |= 2;
    chmod(path.c_str(), 0700);
    return failures;
  });
  EXPECT_EQ(result, 0) << "bit 1: a key appeared, 2: a write was not refused";
  const std::string report = ReadText(report_path);
  std::remove(report_path.c_str());
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_EQ(ReadText(folder / "HKEY_CURRENT_USER.reg"), garbage);
}

// Runs `body` in a child process and returns its exit status (0 when it went well).
template <typename Body>
pid_t Spawn(Body body) {
  pid_t pid = fork();
  // _exit leaves without running exit handlers or flushing output buffers copied from the parent,
  // which would print the parent's pending output twice. It also keeps the child from going on
  // with the remaining tests.
  if (pid == 0) _exit(body());
  return pid;
}

// Returns the child's exit status, from 0 to 255, or -1 when it was ended by a signal or the wait
// failed. A crash can therefore never pass for a success or for one of the body's own codes.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(RegFileStore, AValueWrittenByOneProcessIsReadByAnother) {
  TempFolder folder;
  auto reg = NewFileRegistry(folder.path());
  RegKey key = *RegKey::Create(*reg, kUser, "Software\\Shared");
  ASSERT_EQ(key.SetString("Value", "first"), RegStatus::kOk);
  ASSERT_EQ(key.GetString("Value"), "first");  // now cached in this process

  // The fork copies the parent's memory, so the change can reach the parent only through the file.
  // Status 2 means the child did not see the first value, and 1 that one of its writes failed.
  pid_t child = Spawn([&] {
    auto other = NewFileRegistry(folder.path());
    RegKey k(*other, kUser, "Software\\Shared");
    if (k.GetString("Value") != "first") return 2;
    return k.SetString("Value", "second") == RegStatus::kOk &&
                   other->CreateKey(kUser, "Software\\Shared\\Child") == RegStatus::kOk
               ? 0
               : 1;
  });
  ASSERT_EQ(Wait(child), 0);
  // The same key object held "first" in its registry's cache, so this passes only if a read
  // notices that the file has changed.
  EXPECT_EQ(key.GetString("Value"), "second");
  EXPECT_EQ(key.SubKeyNames(), std::vector<std::string>{"Child"});
  // And this process's next write keeps what the other one wrote.
  ASSERT_EQ(key.SetString("Mine", "x"), RegStatus::kOk);
  EXPECT_TRUE(NewFileRegistry(folder.path())->KeyExists(kUser, "Software\\Shared\\Child"));
}

TEST(RegFileStore, TwoProcessesWritingAtOnceLoseNothing) {
  TempFolder folder;
  const int kValues = 500;
  // The pipe is a starting gate: both children block in read until the parent writes, so their
  // writes overlap instead of running one after the other.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  auto writer = [&](const std::string& prefix) {
    // The prefix is captured by copy because the parameter it comes from is gone by the time Spawn
    // calls the body. The other variables belong to the test and are still alive.
    return [&, prefix] {
      char go;
      if (read(ready[0], &go, 1) != 1) return 3;  // start together
      auto reg = NewFileRegistry(folder.path());
      // Both children create this key, so creating one that exists must count as success.
      if (reg->CreateKey(kUser, "Software\\Race") != RegStatus::kOk) return 1;
      for (int i = 0; i < kValues; ++i) {
        RegValue v = RegValue::Dword(prefix + std::to_string(i), static_cast<std::uint32_t>(i));
        if (reg->SetValue(kUser, "Software\\Race", v) != RegStatus::kOk) return 2;
      }
      return 0;
    };
  };
  pid_t a = Spawn(writer("a"));
  pid_t b = Spawn(writer("b"));
  // One byte for each child; each reads exactly one.
  ASSERT_EQ(write(ready[1], "gg", 2), 2);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);

  auto reg = NewFileRegistry(folder.path());
  std::vector<RegValue> values = RegKey(*reg, kUser, "Software\\Race").Values();
  // Each write replaces the whole hive, so reading and writing without a common lock would lose
  // values of the other process. All 1000 must be there.
  ASSERT_EQ(values.size(), 2u * kValues);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kValues; ++i) {
      EXPECT_EQ(RegKey(*reg, kUser, "Software\\Race").GetDword(prefix + std::to_string(i)),
                static_cast<std::uint32_t>(i));
    }
  }
}

TEST(RegFileStore, FileReplacedByHandIsReadAgain) {
  TempFolder folder;
  auto reg = NewFileRegistry(folder.path());
  ASSERT_EQ(reg->CreateKey(kUser, "Before"), RegStatus::kOk);
  // This lookup makes sure the old content is cached before the file is changed behind the
  // registry's back.
  ASSERT_TRUE(reg->KeyExists(kUser, "Before"));
  // Same size, written in place: the modification time tells.
  WriteFile(folder / "HKEY_CURRENT_USER.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\After!]\n\n");
  // UTIME_OMIT leaves the access time alone. The modification time is set explicitly because two
  // quick writes could fall on the same clock tick. It lies far in the past, so the store must
  // look for a different time, not for a newer one.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1234567, 0}};
  utimensat(AT_FDCWD, (folder / "HKEY_CURRENT_USER.reg").c_str(), times, 0);
  EXPECT_FALSE(reg->KeyExists(kUser, "Before"));
  EXPECT_TRUE(reg->KeyExists(kUser, "After!"));
}

// Saves the environment variables these tests change and restores them afterwards, so that the
// other tests in this process still see the real ones.
class DefaultFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"REGISTRY_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // The text is copied, since a later setenv may invalidate the pointer from getenv. nullopt
      // stands for a variable that was not set, which differs from one set to the empty string.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // A null value removes the variable, so a table row can tell unset from empty.
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DefaultFolderTest, FollowsRegistryHomeThenXdgConfigHome) {
  struct Case {
    const char* registry_home;
    const char* xdg_config_home;
    const char* home;
    const char* want;
  } cases[] = {
      {"/r/reg", "/x/config", "/h", "/r/reg"},
      {"", "/x/config", "/h", "/x/config/registry"},
      {nullptr, "/x/config", "/h", "/x/config/registry"},
      {nullptr, "relative/config", "/h", "/h/.config/registry"},
      {nullptr, "", "/h", "/h/.config/registry"},
      {nullptr, nullptr, "/h", "/h/.config/registry"},
  };
  for (const Case& c : cases) {
    Set("REGISTRY_HOME", c.registry_home);
    Set("XDG_CONFIG_HOME", c.xdg_config_home);
    Set("HOME", c.home);
    // REGISTRY_HOME is used as it stands, while the other two have their folders appended:
    // "/x/config" gives "/x/config/registry". An empty variable counts as unset. A relative
    // XDG_CONFIG_HOME is passed over too, so "relative/config" with home "/h" gives
    // "/h/.config/registry".
    EXPECT_EQ(DefaultRegistryFolder(), c.want)
        << (c.registry_home ? c.registry_home : "(unset)") << " / "
        << (c.xdg_config_home ? c.xdg_config_home : "(unset)");
  }
}

}  // namespace
}  // namespace platform
