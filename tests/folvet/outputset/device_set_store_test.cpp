// The output-set store: factory sets, loading, saving, listing, stepping to the
// previous set, deleting key trees and measuring the printable area.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/outputset/devmode.h"
#include "folvet/outputset/font_text.h"
#include "platform/profile.h"
#include "recording_registry.h"

namespace folvet {
namespace {

using platform::RegKey;
using platform::RegRoot;
using platform::RegValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays the printing system. A test sets default_printer and area to choose the answers, with
// nullopt meaning no default printer or one that cannot be measured, and reads back what the store
// asked for.
class FakePrinters : public PrinterSystem {
 public:
  std::optional<PrinterIdentity> default_printer;
  std::optional<PrintableArea> area = PrintableArea{200, 287};
  // Counts requests, including those answered with nullopt, so a test can tell a page size that
  // was remembered from one that was asked for again.
  int measure_calls = 0;
  std::string measured_device;
  // Holds the settings block of the latest request. It is nullopt both before the first request
  // and when the store asked without a block.
  std::optional<std::string> measured_devmode;

  std::optional<PrinterIdentity> DefaultPrinter() override { return default_printer; }
  std::optional<PrintableArea> MeasurePrintableArea(
      const std::string& device, const std::optional<std::string>& devmode) override {
    ++measure_calls;
    measured_device = device;
    measured_devmode = devmode;
    return area;
  }
};

const char kProgramKey[] = "Software\\By Oskavi\\Folvet";
const char kSetsKey[] = "Software\\By Oskavi\\Folvet\\DeviceSet";

// Builds a settings block of exactly the given size, at least kDevModeBaseSize. A larger size must
// exceed the base by three bytes or more, because "o=" and the closing NUL take three and the
// subtraction is unsigned.
std::string BlockOfSize(std::size_t size) {
  DevModeFields f;
  f.printer_name = "pdf";
  if (size > kDevModeBaseSize) {
    // One option fills the tail: "o=" + value + NUL.
    f.options = {{"o", std::string(size - kDevModeBaseSize - 3, 'v')}};
  }
  const std::string block = BuildDevMode(f);
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(block.size(), size);
  return block;
}

// Gives each test an empty registry, a fake printer and one dialog over both. The members are
// built in the order they are declared, so dlg comes last, after the profile and printers passed
// to it.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    // Set after dlg has been built, which works because the default printer is looked up when a
    // set is loaded. Tests rely on the same thing when they change or remove the printer between
    // loads.
    printers.default_printer =
        PrinterIdentity{"Generic PDF", "PDF", "/home/u/Documents", BlockOfSize(148)};
  }

  RegKey Sets() { return RegKey(registry, RegRoot::kCurrentUser, kSetsKey); }
  // Opens the set's key and creates it if it is missing, so even a read through Text or ValueNames
  // can add a set to the list. Check the recorded changes and the list before reading a set that
  // may not exist. A path such as "T\\a\\b" creates the nested keys too.
  RegKey SetKey(const std::string& name) { return *Sets().CreateSubKey(name); }
  std::optional<std::string> Text(const std::string& set, const std::string& value) {
    return SetKey(set).GetString(value);
  }
  std::vector<std::string> ValueNames(const std::string& set) {
    std::vector<std::string> names;
    for (const RegValue& v : SetKey(set).Values()) names.push_back(v.name);
    return names;
  }
  // A fresh program start on the same registry: factory sets, then "Default".
  void StartProgram() {
    // A separate dialog, so whatever dlg holds in memory is untouched and the two share nothing
    // but the registry and the printers.
    CDeviceSetDlg other(profile, printers);
    other.InstallFactorySets();
    other.LoadSet();
  }

  folvet_test::RecordingRegistry registry;
  platform::AppProfile profile{registry, kProgramKey};
  FakePrinters printers;
  CDeviceSetDlg dlg{profile, printers};
};

// The factory table, value by value, in the order it is written.
std::vector<std::string> FactoryWrites(const std::string& set, const char* col, const char* dan,
                                       const char* row, const char* above, const char* left,
                                       const char* gap, const char* height) {
  // The recording registry notes a stored value as "set key|name=data", with numbers shown as
  // "dword:n". The values without a parameter are the same in all three factory sets.
  const std::string p = std::string("set ") + kSetsKey + "\\" + set + "|";
  return {p + "Col=" + col,
          p + "Dan=" + dan,
          p + "Row=" + row,
          p + "Tab=4",
          p + "SpaceAbove=" + above,
          p + "SpaceBelow=3",
          p + "SpaceLeft=" + left,
          p + "SpaceRight=5",
          p + "SpaceDan=" + gap,
          p + "FooterLeft=%Y/%M/%D",
          p + "FooterCenter=%f",
          p + "FooterRight=Page %n of %N",
          p + "Font=" + height + ",400,0,0,128,3,2,1,17,ＭＳ ゴシック"};
}

TEST_F(StoreTest, FirstStartWritesTheFactoryTableAndCreatesDefault) {
  dlg.InstallFactorySets();
  std::vector<std::string> expected;
  for (const auto& part : {FactoryWrites("A4Port", "92", "1", "70", "3", "7", "2", "-11"),
                           FactoryWrites("A4Port2", "92", "2", "70", "3", "7", "3", "-11"),
                           FactoryWrites("A4PortSmall", "116", "2", "96", "7", "12", "3", "-7")}) {
    expected.insert(expected.end(), part.begin(), part.end());
  }
  // The marker is expected after all three tables, directly under the sets key and not inside a
  // set.
  expected.push_back(std::string("set ") + kSetsKey + "|FirstInitial=dword:1");
  std::vector<std::string> writes;
  // Created keys are recorded as well, with a "key " prefix. They are left out here so that the
  // comparison covers the values and their order alone.
  for (const std::string& c : registry.changes) {
    if (c.rfind("set ", 0) == 0) writes.push_back(c);
  }
  EXPECT_EQ(writes, expected);

  registry.changes.clear();
  int titles = 0;
  dlg.SetTitleChangedHandler([&] { ++titles; });
  EXPECT_TRUE(dlg.LoadSet());
  EXPECT_EQ(titles, 1);
  // Loading a set that does not exist creates its empty key and stores no values. The settings
  // checked below are therefore built-in defaults, not something read back.
  EXPECT_THAT(registry.changes, ElementsAre(std::string("key ") + kSetsKey + "\\Default"));
  EXPECT_THAT(ValueNames("Default"), IsEmpty());
  EXPECT_THAT(dlg.ListSets(), ElementsAre("A4Port", "A4Port2", "A4PortSmall", "Default"));

  const CDeviceSet& s = dlg.Set();
  EXPECT_EQ(s.Name, "Default");
  EXPECT_EQ(std::vector<int>({s.Col, s.Dan, s.Row, s.Tab, s.SpaceAbove, s.SpaceBelow, s.SpaceLeft,
                              s.SpaceRight, s.SpaceDan}),
            std::vector<int>({99, 1, 99, 4, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(s.Check);
  EXPECT_EQ(s.Folder, "");
  EXPECT_EQ(s.FooterRight, "");
  EXPECT_EQ(s.Font, FallbackFont());
  // With no printer stored in the set, all four printer fields come from the system's default
  // printer. PrinterIdentity lists them as driver, device, output and settings block.
  EXPECT_EQ(s.Device, "PDF");
  EXPECT_EQ(s.Driver, "Generic PDF");
  EXPECT_EQ(s.Output, "/home/u/Documents");
  EXPECT_EQ(s.DevMode, BlockOfSize(148));
  // Loading does not measure the page. The size stays invalid until UpdatePageSize is called.
  EXPECT_FALSE(s.SizeValid);
}

TEST_F(StoreTest, SecondStartWritesNothingEvenAfterAFactorySetWasDeleted) {
  StartProgram();
  // Deletes the set but leaves FirstInitial in place. That marker, not the presence of the sets,
  // decides whether the factory table is written, so the user's deletion survives the next start.
  ASSERT_EQ(Sets().DeleteSubKey("A4Port"), platform::RegStatus::kOk);
  registry.changes.clear();
  StartProgram();
  EXPECT_THAT(registry.changes, IsEmpty());
  EXPECT_THAT(dlg.ListSets(), ElementsAre("A4Port2", "A4PortSmall", "Default"));
}

TEST_F(StoreTest, RemovingFirstInitialRewritesOnlyTheListedValues) {
  StartProgram();
  RegKey a4 = SetKey("A4Port");
  // Col is in the factory table and goes back from 50 to 92. The four values stored next are not
  // in the table and must outlive the rewrite.
  a4.SetString("Col", "50");
  a4.SetString("HeaderLeft", "mine");
  a4.SetString("Folder", "/srv/in/*.txt");
  a4.SetDword("PrinterInit", 1);
  a4.SetString("Device", "Laser");
  // Without the marker the next start counts as a first start and writes the table over the
  // existing sets.
  Sets().DeleteValue("FirstInitial");

  StartProgram();
  EXPECT_EQ(Text("A4Port", "Col"), "92");
  EXPECT_EQ(Text("A4Port", "HeaderLeft"), "mine");
  EXPECT_EQ(Text("A4Port", "Folder"), "/srv/in/*.txt");
  EXPECT_EQ(Text("A4Port", "Device"), "Laser");
  EXPECT_EQ(Sets().GetDword("FirstInitial"), 1u);
}

TEST_F(StoreTest, FactorySetLoadsWithTheTableValuesAndTheDefaultPrinter) {
  dlg.InstallFactorySets();
  dlg.LoadSet("A4Port2");
  const CDeviceSet& s = dlg.Set();
  EXPECT_EQ(std::vector<int>({s.Col, s.Dan, s.Row, s.Tab, s.SpaceAbove, s.SpaceBelow, s.SpaceLeft,
                              s.SpaceRight, s.SpaceDan}),
            std::vector<int>({92, 2, 70, 4, 3, 3, 7, 5, 3}));
  EXPECT_EQ(s.FooterLeft, "%Y/%M/%D");
  EXPECT_EQ(s.FooterCenter, "%f");
  EXPECT_EQ(s.FooterRight, "Page %n of %N");
  // The joined text is empty only if all four parts are, so one comparison covers the values the
  // factory table does not set.
  EXPECT_EQ(s.HeaderLeft + s.HeaderCenter + s.HeaderRight + s.Folder, "");
  EXPECT_TRUE(s.Check);
  EXPECT_EQ(s.Font.lfHeight, -11);
  EXPECT_EQ(s.Font.lfFaceName, "ＭＳ ゴシック");
  EXPECT_EQ(s.Device, "PDF");
}

TEST_F(StoreTest, UnknownNameGetsDefaultsAndIsListedFromThenOn) {
  dlg.LoadSet("Wide");
  EXPECT_EQ(dlg.Set().Name, "Wide");
  EXPECT_EQ(dlg.Set().Col, 99);
  EXPECT_THAT(dlg.ListSets(), ElementsAre("Wide"));
  EXPECT_THAT(ValueNames("Wide"), IsEmpty());
}

// Leading blanks and a sign are accepted and reading stops at the first character that is not a
// digit, so "12abc" gives 12, " -2" gives -2, and "abc", with no digits at all, gives 0 rather
// than the default 99.
TEST_F(StoreTest, StoredTextIsReadWithCRules) {
  RegKey k = SetKey("T");
  k.SetString("Col", "12abc");
  k.SetString("Row", "abc");
  k.SetString("Dan", " -2");
  k.SetString("Check", "0");
  k.SetString("SpaceDan", "5000");  // out of range: kept as stored
  dlg.LoadSet("T");
  EXPECT_EQ(dlg.Set().Col, 12);
  EXPECT_EQ(dlg.Set().Row, 0);
  EXPECT_EQ(dlg.Set().Dan, -2);
  EXPECT_FALSE(dlg.Set().Check);
  EXPECT_EQ(dlg.Set().SpaceDan, 5000);

  // Saving writes the numbers back as they were loaded.
  dlg.SaveSet();
  // The unread tail is lost on saving: "12abc" was loaded as 12 and is stored as "12".
  EXPECT_EQ(Text("T", "Col"), "12");
  EXPECT_EQ(Text("T", "Dan"), "-2");
  EXPECT_EQ(Text("T", "SpaceDan"), "5000");
  EXPECT_EQ(Text("T", "Check"), "0");
}

TEST_F(StoreTest, ValuesOfTheWrongTypeReadAsMissing) {
  RegKey k = SetKey("Junk");
  k.SetDword("Col", 50);
  k.SetBinary("Folder", "\x01\x02");
  k.SetDword("Font", 7);
  k.SetDword("Check", 0);
  // Because PrinterInit does not count as set, the stored device "Laser" is ignored and the
  // default printer's "PDF" is used.
  k.SetString("PrinterInit", "1");  // a number value stored as text: not set
  k.SetString("Device", "Laser");
  dlg.LoadSet("Junk");
  const CDeviceSet& s = dlg.Set();
  EXPECT_EQ(s.Col, 99);
  EXPECT_EQ(s.Folder, "");
  EXPECT_EQ(s.Font, FallbackFont());
  EXPECT_TRUE(s.Check);
  EXPECT_EQ(s.Device, "PDF");

  // With a printer of its own, a DevModeSize stored as text falls back to 148.
  k.SetDword("PrinterInit", 1);
  k.SetString("DevModeSize", "220");
  // The text holds all 220 bytes, so the 148 bytes loaded below show that the length comes from
  // the fallback size and not from the amount of text.
  k.SetString("DevMode", BytesToHex(BlockOfSize(220)));
  dlg.LoadSet("Junk");
  EXPECT_EQ(dlg.Set().Device, "Laser");
  ASSERT_TRUE(dlg.Set().DevMode);
  EXPECT_EQ(dlg.Set().DevMode->size(), 148u);
}

TEST_F(StoreTest, ItalicLastsOnlyUntilTheSetIsLoadedAgain) {
  dlg.LoadSet("T");
  platform::LogFont font = FallbackFont();
  font.lfItalic = 1;
  font.lfWeight = 700;
  font.lfUnderline = 1;
  // AcceptFont also saves: the stored text is checked next without a call to SaveSet.
  ASSERT_TRUE(dlg.AcceptFont(font));
  EXPECT_EQ(dlg.Set().Font.lfItalic, 1);
  // Weight is the second number and underline the third. Italic has no place in the text, so it
  // lives in the loaded set alone and reads as 0 after a reload, while the weight of 700 comes
  // back.
  EXPECT_EQ(Text("T", "Font"), "-12,700,1,0,128,5,0,0,0,ＭＳ 明朝");
  dlg.LoadSet("T");
  EXPECT_EQ(dlg.Set().Font.lfItalic, 0);
  EXPECT_EQ(dlg.Set().Font.lfWeight, 700);
}

TEST_F(StoreTest, SaveWritesEveryValueInOrderWithItsType) {
  dlg.LoadSet("Mine");
  // A reference to the dialog's own set, so the edits below are what SaveSet writes.
  CDeviceSet& s = dlg.Set();
  s.Folder = "/srv/in/*";
  s.Check = false;
  s.Col = 80;
  s.HeaderCenter = "%f";
  s.Driver = "Make Model";
  s.Device = "Laser";
  s.Output = "ipp://host/q";
  // 160 bytes become 320 hex digits, which fill four pieces of 80. The first piece is named
  // "DevMode" without a number and the next is "DevMode1".
  s.DevMode = BlockOfSize(160);
  registry.changes.clear();
  ASSERT_TRUE(dlg.SaveSet());

  const std::string p = std::string("set ") + kSetsKey + "\\Mine|";
  const std::string hex = BytesToHex(*s.DevMode);
  // ElementsAre fixes the order as well as the content. PrinterInit is stored as 1 by the save
  // itself, which is what makes later loads take the printer from the set.
  EXPECT_THAT(
      registry.changes,
      ElementsAre(p + "Folder=/srv/in/*", p + "Check=0", p + "Col=80", p + "Dan=1", p + "Row=99",
                  p + "Tab=4", p + "SpaceAbove=0", p + "SpaceBelow=0", p + "SpaceLeft=0",
                  p + "SpaceRight=0", p + "SpaceDan=1", p + "HeaderLeft=", p + "HeaderCenter=%f",
                  p + "HeaderRight=", p + "FooterLeft=", p + "FooterCenter=", p + "FooterRight=",
                  p + "PrinterInit=dword:1", p + "Driver=Make Model", p + "Device=Laser",
                  p + "Output=ipp://host/q", p + "Font=-12,0,0,0,128,5,0,0,0,ＭＳ 明朝",
                  p + "DevMode=" + hex.substr(0, 80), p + "DevMode1=" + hex.substr(80, 80),
                  p + "DevMode2=" + hex.substr(160, 80), p + "DevMode3=" + hex.substr(240),
                  p + "DevModeSize=dword:160"));

  // A copy is needed because s refers to the live set, which the reload below overwrites.
  const CDeviceSet saved = s;
  printers.default_printer.reset();  // the set now carries its own printer
  dlg.LoadSet("Mine");
  EXPECT_EQ(dlg.Set().Device, "Laser");
  EXPECT_EQ(dlg.Set().DevMode, saved.DevMode);
  EXPECT_EQ(dlg.Set().Folder, saved.Folder);
  EXPECT_FALSE(dlg.Set().Check);
}

TEST_F(StoreTest, ShorterBlockLeavesOldPiecesThatAreNeverRead) {
  dlg.LoadSet("P");
  dlg.Set().DevMode = BlockOfSize(220);
  dlg.SaveSet();
  // 22 values besides the block, from Folder to Font, then six pieces and DevModeSize. The 220
  // bytes make 440 hex digits: five pieces of 80 and a last one of 40.
  EXPECT_EQ(ValueNames("P").size(), 22u + 6u + 1u);
  for (const char* name : {"DevMode", "DevMode1", "DevMode2", "DevMode3", "DevMode4"}) {
    EXPECT_EQ(Text("P", name)->size(), 80u) << name;
  }
  EXPECT_EQ(Text("P", "DevMode5")->size(), 40u);
  EXPECT_EQ(SetKey("P").GetDword("DevModeSize"), 220u);

  const std::string small = BlockOfSize(148);
  dlg.Set().DevMode = small;
  dlg.SaveSet();
  // 148 bytes make 296 hex digits, three pieces of 80 and one of 56, so the save rewrites DevMode
  // to DevMode3 and does not touch the later pieces.
  EXPECT_EQ(Text("P", "DevMode3")->size(), 56u);
  EXPECT_EQ(Text("P", "DevMode4")->size(), 80u);  // left from the longer block
  EXPECT_EQ(SetKey("P").GetDword("DevModeSize"), 148u);

  // The stored size of 148 ends the reading inside DevMode3, so the leftover pieces cannot leak
  // into the block.
  dlg.LoadSet("P");
  EXPECT_EQ(dlg.Set().DevMode, small);
}

// Two lengths are at play: the one stored in DevModeSize, which decides how many bytes are loaded,
// and the one the block itself states, which decides what the printer is given. A block that fails
// the check is kept in the set but withheld from the printer.
TEST_F(StoreTest, StoredSizesThatDoNotFitTheBlockNeverReachThePrinter) {
  const std::string block220 = BlockOfSize(220);
  const struct {
    const char* what;
    std::optional<std::uint32_t> stored_size;  // nullopt: "DevModeSize" missing
    std::string hex;
    // The size the set holds after loading, which follows the stored number even when the text is
    // shorter. For 300 stored with 220 bytes of text, 300 bytes are loaded.
    std::optional<std::size_t> loaded_size;  // nullopt: no block
    // Whether the block is handed to the printer when the page is measured.
    bool usable;
  } cases[] = {
      {"size missing: 148 bytes read", std::nullopt, BytesToHex(block220), 148, false},
      {"size below the header", 10, BytesToHex(block220), 10, false},
      {"size larger than the text", 300, BytesToHex(block220), 300, true},
      {"non-hex text", 148, std::string(296, 'Z'), 148, false},
      {"no pieces", 148, "", 148, false},
      {"size zero", 0, BytesToHex(block220), std::nullopt, false},
      {"size negative", 0xFFFFFFFFu, BytesToHex(block220), std::nullopt, false},
      {"size beyond any block", 0x7FFFFFFFu, BytesToHex(block220), std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from an empty key, since pieces and a size left by the case before would change what
    // this one loads.
    Sets().DeleteSubKey("S");
    RegKey k = SetKey("S");
    k.SetDword("PrinterInit", 1);
    k.SetString("Device", "Laser");
    if (c.stored_size) k.SetDword("DevModeSize", *c.stored_size);
    const std::vector<std::string> pieces = SplitHexPieces(c.hex);
    for (std::size_t i = 0; i < pieces.size(); ++i) k.SetString(DevModePieceName(i), pieces[i]);

    dlg.LoadSet("S");
    ASSERT_EQ(dlg.Set().DevMode.has_value(), c.loaded_size.has_value());
    if (c.loaded_size) {
      EXPECT_EQ(dlg.Set().DevMode->size(), *c.loaded_size);
    }
    dlg.UpdatePageSize();
    EXPECT_EQ(printers.measured_device, "Laser");
    // An unusable block does not stop the measuring: the printer is asked by device name, without
    // settings.
    EXPECT_EQ(printers.measured_devmode.has_value(), c.usable);
    if (c.usable) {
      EXPECT_EQ(printers.measured_devmode, block220);
    }

    // Saving writes a damaged block back as it was loaded, and a usable one as long as
    // it says it is.
    ASSERT_TRUE(dlg.SaveSet());
    // No block is saved as size 0. A usable one shrinks to its own length, so the stored 300
    // becomes 220, and a damaged one keeps its loaded size, such as 10 or 148.
    const std::size_t expected_size =
        !c.loaded_size ? 0 : (c.usable ? block220.size() : *c.loaded_size);
    EXPECT_EQ(k.GetDword("DevModeSize"), expected_size);
  }
}

TEST_F(StoreTest, SetWithoutPrinterIsSavedWithAnEmptyBlock) {
  printers.default_printer.reset();
  dlg.LoadSet("Bare");
  EXPECT_EQ(dlg.Set().Device, "");
  EXPECT_FALSE(dlg.Set().DevMode);
  ASSERT_TRUE(dlg.SaveSet());
  // An empty block has no pieces, so no DevMode value appears and the size of 0 alone says there
  // is none.
  EXPECT_FALSE(Text("Bare", "DevMode"));
  EXPECT_EQ(SetKey("Bare").GetDword("DevModeSize"), 0u);

  // A default printer is available again, to show that the saved empty printer wins over it.
  printers.default_printer = PrinterIdentity{"d", "PDF", "o", BlockOfSize(148)};
  dlg.LoadSet("Bare");  // carries its own (empty) printer now
  EXPECT_EQ(dlg.Set().Device, "");
  EXPECT_FALSE(dlg.Set().DevMode);
}

TEST_F(StoreTest, LoadingASetWithoutPrinterDropsThePreviousBlock) {
  dlg.LoadSet("Default");
  ASSERT_TRUE(dlg.Set().DevMode);
  printers.default_printer.reset();
  // "Other" has no stored printer and there is no default to borrow, so the fields must be cleared
  // rather than keep what "Default" had loaded.
  dlg.LoadSet("Other");
  EXPECT_EQ(dlg.Set().Driver + dlg.Set().Device + dlg.Set().Output, "");
  EXPECT_FALSE(dlg.Set().DevMode);
}

TEST_F(StoreTest, NamesThatAreNotKeysLeaveTheStoreAlone) {
  // The factory sets make "A4Port" a real key, so "A4Port\\x" would be a valid path below it and
  // has to be refused for its backslash.
  dlg.InstallFactorySets();
  registry.changes.clear();
  for (const char* name : {"a\\b", "\\", "A4Port\\x"}) {
    SCOPED_TRACE(name);
    // A refused load still takes the name and resets the settings to the defaults. Only the
    // registry is left alone, and SaveSet then refuses the same name.
    EXPECT_FALSE(dlg.LoadSet(name));
    EXPECT_EQ(dlg.Set().Name, name);
    EXPECT_EQ(dlg.Set().Col, 99);
    EXPECT_FALSE(dlg.SaveSet());
  }
  EXPECT_THAT(registry.changes, IsEmpty());
}

TEST_F(StoreTest, SelectPreviousSetWalksBackAndWraps) {
  StartProgram();
  dlg.LoadSet("Gone");
  // Removes the key behind the dialog's back, so the list no longer contains the set that dlg has
  // loaded.
  ASSERT_TRUE(CDeviceSetDlg::DeleteKeyTree(Sets(), "Gone"));
  ASSERT_THAT(dlg.ListSets(), ElementsAre("A4Port", "A4Port2", "A4PortSmall", "Default"));

  const struct {
    const char* current;
    const char* expected;
  } cases[] = {
      {"A4Port2", "A4Port"},      {"A4Port", "Default"},  // from the first, wrap to the last
      {"Gone", "Default"},                                // not listed: the last
      {"a4portsmall", "A4Port2"},                         // names compare without regard to case
      {"Default", "A4PortSmall"},
  };
  for (const auto& c : cases) {
    // The step starts from the name held in memory, so assigning it is enough to set up a case
    // without loading that set.
    dlg.Set().Name = c.current;
    dlg.SelectPreviousSet();
    EXPECT_EQ(dlg.Set().Name, c.expected) << c.current;
  }
}

TEST_F(StoreTest, SelectPreviousSetWithOneOrNoSetChangesNothing) {
  int loads = 0;
  // The handler runs on each load that changes the title, so the count stands for the number of
  // loads.
  dlg.SetTitleChangedHandler([&] { ++loads; });
  dlg.Set().Name = "Alone";
  dlg.SelectPreviousSet();  // no "DeviceSet" key at all
  // Looking for a previous set must not create the sets key as a side effect.
  EXPECT_FALSE(registry.KeyExists(RegRoot::kCurrentUser, kSetsKey));

  dlg.LoadSet("Alone");
  dlg.Set().Col = 5;  // an unsaved edit that a reload would lose
  loads = 0;
  registry.changes.clear();
  // With a single set the step would wrap round to the same one. Loading it again would put Col
  // back to 99, so nothing may be loaded.
  dlg.SelectPreviousSet();
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(dlg.Set().Col, 5);
  EXPECT_THAT(registry.changes, IsEmpty());
}

TEST_F(StoreTest, DeleteKeyTreeRemovesNestedKeysAndGivesUpOnStuckOnes) {
  // The keys between are created along the way: "T\\a\\b" also makes "T" and "T\\a".
  for (const char* path : {"T\\a\\b", "T\\a\\c", "T\\d", "U\\x"}) SetKey(path);
  EXPECT_TRUE(CDeviceSetDlg::DeleteKeyTree(Sets(), "T"));
  EXPECT_THAT(dlg.ListSets(), ElementsAre("U"));

  for (const char* path : {"U\\a\\b", "U\\a\\c", "U\\z"}) SetKey(path);
  registry.undeletable.insert(std::string(kSetsKey) + "\\U\\a\\b");
  EXPECT_FALSE(CDeviceSetDlg::DeleteKeyTree(Sets(), "U"));
  // A key can go only once its subkeys have gone, so the stuck "b" keeps "a" and "U" in place,
  // while the siblings "c", "x" and "z" are removed.
  EXPECT_THAT(SetKey("U").SubKeyNames(), ElementsAre("a"));
  EXPECT_THAT(SetKey("U\\a").SubKeyNames(), ElementsAre("b"));

  // An empty name would stand for the sets key itself and take all the sets with it, so it is
  // refused.
  EXPECT_FALSE(CDeviceSetDlg::DeleteKeyTree(Sets(), ""));
  EXPECT_TRUE(registry.KeyExists(RegRoot::kCurrentUser, kSetsKey));
  // A key that is already absent counts as deleted.
  EXPECT_TRUE(CDeviceSetDlg::DeleteKeyTree(Sets(), "NotThere"));
}

TEST_F(StoreTest, PageSizeIsMeasuredOncePerPrinter) {
  dlg.LoadSet();
  dlg.UpdatePageSize();
  // The size is still marked valid from the first call, so the printer is not asked a second time.
  dlg.UpdatePageSize();
  EXPECT_EQ(printers.measure_calls, 1);
  EXPECT_EQ(printers.measured_device, "PDF");
  EXPECT_EQ(printers.measured_devmode, BlockOfSize(148));
  EXPECT_EQ(dlg.Set().HorzSize, 200);
  EXPECT_EQ(dlg.Set().VertSize, 287);
  EXPECT_TRUE(dlg.Set().SizeValid);

  dlg.LoadSet();  // every load measures again
  dlg.UpdatePageSize();
  EXPECT_EQ(printers.measure_calls, 2);

  printers.area.reset();  // the printer cannot be reached
  dlg.LoadSet();
  dlg.UpdatePageSize();
  EXPECT_EQ(dlg.Set().HorzSize, 0);
  EXPECT_EQ(dlg.Set().VertSize, 0);
  // A failed measurement is also marked valid, with a size of 0 by 0, so an unreachable printer is
  // not asked again until the next load.
  EXPECT_TRUE(dlg.Set().SizeValid);

  printers.default_printer.reset();  // no printer at all: nothing to ask
  dlg.LoadSet();
  dlg.UpdatePageSize();
  // The third request was the one to the unreachable printer. Having no printer at all adds none.
  EXPECT_EQ(printers.measure_calls, 3);
  EXPECT_EQ(dlg.Set().HorzSize, 0);
  EXPECT_TRUE(dlg.Set().SizeValid);
}

TEST_F(StoreTest, AcceptedPrinterIsMeasuredAndSavedOnlyWithASettingsBlock) {
  dlg.LoadSet("Mine");
  // Makes the current size valid first, so the 280 expected below proves that accepting a printer
  // measures again instead of keeping 200.
  dlg.UpdatePageSize();
  registry.changes.clear();
  EXPECT_FALSE(dlg.AcceptPrinter(PrinterIdentity{"m", "Laser", "ipp://x", std::nullopt}));
  // This block has a plausible length of 148 bytes but its content is not a settings block. It is
  // turned down like a missing one, before anything is stored.
  EXPECT_FALSE(dlg.AcceptPrinter(PrinterIdentity{"m", "Laser", "ipp://x", std::string(148, 'x')}));
  EXPECT_THAT(registry.changes, IsEmpty());

  printers.area = PrintableArea{280, 410};
  const std::string block = BlockOfSize(160);
  EXPECT_TRUE(dlg.AcceptPrinter(PrinterIdentity{"m", "Laser", "ipp://x", block}));
  EXPECT_EQ(dlg.Set().HorzSize, 280);
  EXPECT_EQ(printers.measured_device, "Laser");
  // Read straight from the registry with no SaveSet call in between, so AcceptPrinter has saved
  // the set itself, with the marker that it now has its own printer.
  EXPECT_EQ(SetKey("Mine").GetDword("PrinterInit"), 1u);
  EXPECT_EQ(SetKey("Mine").GetDword("DevModeSize"), 160u);
  EXPECT_EQ(Text("Mine", "Device"), "Laser");
}

}  // namespace
}  // namespace folvet
