// Behaviour every registry store shares, run on the memory store and on the file store;
// plus the small helpers (root names, paths, the process registry).
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "reg_test_support.h"

namespace platform {
namespace {

using regtest::TempFolder;

// `file` picks the store in SetUp and Reopen. `label` ends up in the test name, so it has to be
// unique and hold nothing but letters, digits and underscores.
struct Backend {
  const char* label;
  bool file;
};

// Googletest builds a new fixture for each test, so a test starts with its own folder and an empty
// store and can't see keys left by another.
class RegistryTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    reg_ = GetParam().file ? NewFileRegistry(folder_.path()) : NewMemoryRegistry();
  }
  // The file store is checked again through a fresh object reading what the first wrote.
  std::unique_ptr<Registry> Reopen() {
    // A second memory store would share nothing with the first, so there is nothing to reopen and
    // callers skip the check on null. For the file store, `reg_` is still alive and is not flushed
    // first: what it wrote must already be visible to another object on the same folder.
    return GetParam().file ? NewFileRegistry(folder_.path()) : nullptr;
  }

  // Declared before `reg_` and therefore destroyed after it, so the file store is gone before its
  // folder is removed.
  TempFolder folder_;
  std::unique_ptr<Registry> reg_;
  const RegRoot hkcu_ = RegRoot::kCurrentUser;
};

// Gives the names in the order the store enumerates them. Nothing is sorted here, so a comparison
// with a list checks the order as well.
std::vector<std::string> KeyNames(Registry& reg, RegRoot root, const std::string& path) {
  return RegKey(reg, root, path).SubKeyNames();
}

// Same for values; the default value shows up as an empty string.
std::vector<std::string> ValueNames(Registry& reg, RegRoot root, const std::string& path) {
  std::vector<std::string> names;
  for (const RegValue& v : RegKey(reg, root, path).Values()) names.push_back(v.name);
  return names;
}

TEST_P(RegistryTest, LookupsIgnoreCaseAndKeepTheCreatedCase) {
  ASSERT_EQ(reg_->CreateKey(hkcu_, "Software\\By Oskavi\\Folvet"), RegStatus::kOk);
  EXPECT_TRUE(reg_->KeyExists(hkcu_, "SOFTWARE\\by oskavi\\FOLVET"));
  // Creating with another case opens the existing key; its name stays as first created.
  ASSERT_EQ(reg_->CreateKey(hkcu_, "software\\BY OSKAVI\\folvet\\DeviceSet"), RegStatus::kOk);
  // One name per level shows that the second CreateKey walked into the existing keys and did not
  // add siblings that differ in case.
  EXPECT_EQ(KeyNames(*reg_, hkcu_, ""), std::vector<std::string>{"Software"});
  EXPECT_EQ(KeyNames(*reg_, hkcu_, "software"), std::vector<std::string>{"By Oskavi"});
  EXPECT_EQ(KeyNames(*reg_, hkcu_, "Software\\By Oskavi\\Folvet"),
            std::vector<std::string>{"DeviceSet"});

  const std::string key = "Software\\By Oskavi\\Folvet";
  ASSERT_EQ(reg_->SetValue(hkcu_, key, RegValue::String("FirstInitial", "a")), RegStatus::kOk);
  // Same name in another case: the data and the type are replaced, while the name stays as first
  // written.
  ASSERT_EQ(reg_->SetValue(hkcu_, key, RegValue::Dword("FIRSTINITIAL", 7)), RegStatus::kOk);
  RegValue got;
  ASSERT_EQ(reg_->QueryValue(hkcu_, "software\\by oskavi\\folvet", "firstinitial", &got),
            RegStatus::kOk);
  // The query fills in the stored name, not the "firstinitial" it was asked for.
  EXPECT_EQ(got.name, "FirstInitial");
  EXPECT_EQ(got.type, RegType::kDword);
  EXPECT_EQ(got.dword, 7u);
  EXPECT_EQ(ValueNames(*reg_, hkcu_, key), std::vector<std::string>{"FirstInitial"});

  // The created case must survive the way through the files too, not just in the object that wrote
  // it.
  if (auto fresh = Reopen()) {
    EXPECT_EQ(KeyNames(*fresh, hkcu_, "SOFTWARE"), std::vector<std::string>{"By Oskavi"});
    EXPECT_EQ(ValueNames(*fresh, hkcu_, key), std::vector<std::string>{"FirstInitial"});
  }
}

TEST_P(RegistryTest, EnumeratesInCaseInsensitiveSortedOrder) {
  // Upper-case folding as Windows sorts: "_" (0x5F) comes after the letters.
  for (const char* name : {"b", "_x", "A4PortSmall", "Default", "a4port", "A4Port2", "c", "ｱ"}) {
    // The names go in unsorted. Folded, "A4PORT" is a prefix of "A4PORT2" and comes first; '2'
    // (0x32) sorts before 'S' (0x53), so "A4Port2" precedes "A4PortSmall". The kana is beyond
    // ASCII and ends up last, after "_".
    ASSERT_EQ(reg_->CreateKey(hkcu_, std::string("Sets\\") + name), RegStatus::kOk) << name;
    // Keys and values get the same names, so one expected list serves for both.
    ASSERT_EQ(reg_->SetValue(hkcu_, "Sets", RegValue::String(name, "v")), RegStatus::kOk);
  }
  // Set last, yet expected first: the empty name sorts before the others.
  ASSERT_EQ(reg_->SetValue(hkcu_, "Sets", RegValue::String("", "default")), RegStatus::kOk);
  const std::vector<std::string> keys = {"a4port", "A4Port2", "A4PortSmall", "b",
                                         "c",      "Default", "_x",          "ｱ"};
  EXPECT_EQ(KeyNames(*reg_, hkcu_, "Sets"), keys);
  std::vector<std::string> values = keys;
  values.insert(values.begin(), "");  // the default value has the empty name
  EXPECT_EQ(ValueNames(*reg_, hkcu_, "Sets"), values);

  std::string name;
  // Indexes count from 0, so size() is the first one past the end: 8 for the keys, 9 for the
  // values with the default one. kNotFound there is what ends an enumeration.
  EXPECT_EQ(reg_->EnumKey(hkcu_, "Sets", keys.size(), &name), RegStatus::kNotFound);
  RegValue value;
  EXPECT_EQ(reg_->EnumValue(hkcu_, "Sets", values.size(), &value), RegStatus::kNotFound);
  if (auto fresh = Reopen()) {
    EXPECT_EQ(KeyNames(*fresh, hkcu_, "Sets"), keys);
    EXPECT_EQ(ValueNames(*fresh, hkcu_, "Sets"), values);
  }
}

TEST_P(RegistryTest, ValuesKeepTheirTypeAndCanChangeIt) {
  ASSERT_EQ(reg_->CreateKey(hkcu_, "K"), RegStatus::kOk);
  RegKey key(*reg_, hkcu_, "K");
  ASSERT_EQ(key.SetString("S", "text"), RegStatus::kOk);
  ASSERT_EQ(key.SetDword("D", 0xFFFFFFFFu), RegStatus::kOk);
  // The length is given because the data begins with a NUL; taken as a C string it would be empty.
  ASSERT_EQ(key.SetBinary("B", std::string("\0\x01\xff", 3)), RegStatus::kOk);
  // An empty string is a value that exists. The getter must return "" for it, not the empty result
  // it gives for a missing value or another type.
  ASSERT_EQ(key.SetString("E", ""), RegStatus::kOk);

  auto check = [](const RegKey& k) {
    EXPECT_EQ(k.GetString("S"), "text");
    EXPECT_EQ(k.GetDword("D"), 0xFFFFFFFFu);
    EXPECT_EQ(k.GetBinary("B"), std::string("\0\x01\xff", 3));
    EXPECT_EQ(k.GetString("E"), "");
    // The typed getters refuse another type.
    EXPECT_FALSE(k.GetDword("S"));
    EXPECT_FALSE(k.GetString("D"));
    EXPECT_FALSE(k.GetString("B"));
    EXPECT_FALSE(k.GetBinary("Missing"));
  };
  check(key);
  if (auto fresh = Reopen()) check(RegKey(*fresh, hkcu_, "K"));

  // Writing under an existing name may change its type; afterwards the getter for the old type
  // finds nothing.
  ASSERT_EQ(key.SetDword("S", 5), RegStatus::kOk);
  EXPECT_FALSE(key.GetString("S"));
  EXPECT_EQ(key.GetDword("S"), 5u);
}

TEST_P(RegistryTest, ErrorsAreReportedAsStatus) {
  // One call creates both levels, so "Parent" exists and can take a value on the next line.
  ASSERT_EQ(reg_->CreateKey(hkcu_, "Parent\\Child"), RegStatus::kOk);
  ASSERT_EQ(reg_->SetValue(hkcu_, "Parent", RegValue::String("v", "x")), RegStatus::kOk);
  RegValue value;
  std::string name;
  // The lambdas run in the loop below, in table order and on the same store. A refused call must
  // leave the tree alone, since later rows still need "Parent" with its subkey and its value "v".
  // The path "\\" has no name in it, so it means the root, which can't be deleted.
  struct Case {
    const char* what;
    std::function<RegStatus()> call;
    RegStatus want;
  } cases[] = {
      {"set on a missing key",
       [&] { return reg_->SetValue(hkcu_, "Nope", RegValue::Dword("a", 1)); },
       RegStatus::kNotFound},
      {"query a missing value", [&] { return reg_->QueryValue(hkcu_, "Parent", "w", &value); },
       RegStatus::kNotFound},
      {"query in a missing key", [&] { return reg_->QueryValue(hkcu_, "Nope", "v", &value); },
       RegStatus::kNotFound},
      {"delete a missing value", [&] { return reg_->DeleteValue(hkcu_, "Parent", "w"); },
       RegStatus::kNotFound},
      {"delete a missing key", [&] { return reg_->DeleteKey(hkcu_, "Parent\\Nope"); },
       RegStatus::kNotFound},
      {"delete a key with subkeys", [&] { return reg_->DeleteKey(hkcu_, "Parent"); },
       RegStatus::kHasSubkeys},
      {"delete the root", [&] { return reg_->DeleteKey(hkcu_, "\\"); }, RegStatus::kInvalidName},
      {"key name with a line break", [&] { return reg_->CreateKey(hkcu_, "A\nB"); },
       RegStatus::kInvalidName},
      {"value name with NUL",
       [&] {
         // With the length 3 the NUL is part of the name. Without it the name would end at "a" and
         // be a valid one.
         return reg_->SetValue(hkcu_, "Parent", RegValue::String(std::string("a\0b", 3), ""));
       },
       RegStatus::kInvalidName},
      {"enumerate a missing key", [&] { return reg_->EnumKey(hkcu_, "Nope", 0, &name); },
       RegStatus::kNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.what;

  // Nothing of the refused calls changed the tree.
  EXPECT_TRUE(reg_->KeyExists(hkcu_, "Parent\\Child"));
  // KeyExists has no status to return, so a name that is not allowed simply counts as not there.
  EXPECT_FALSE(reg_->KeyExists(hkcu_, "A\nB"));
  EXPECT_EQ(RegKey(*reg_, hkcu_, "Parent").GetString("v"), "x");

  // Once the subkey is gone the key (values and all) can be deleted.
  EXPECT_EQ(reg_->DeleteKey(hkcu_, "parent\\child"), RegStatus::kOk);
  EXPECT_EQ(reg_->DeleteKey(hkcu_, "Parent"), RegStatus::kOk);
  EXPECT_FALSE(reg_->KeyExists(hkcu_, "Parent"));
  // The deletion must reach the files as well, or the key would come back with the next object.
  if (auto fresh = Reopen()) {
    EXPECT_FALSE(fresh->KeyExists(hkcu_, "Parent"));
  }
}

TEST_P(RegistryTest, LeadingAndDoubledSeparatorsAreIgnored) {
  ASSERT_EQ(reg_->CreateKey(hkcu_, "\\Software\\\\X\\"), RegStatus::kOk);
  EXPECT_TRUE(reg_->KeyExists(hkcu_, "Software\\X"));
  EXPECT_EQ(KeyNames(*reg_, hkcu_, "Software"), std::vector<std::string>{"X"});
  EXPECT_TRUE(reg_->KeyExists(hkcu_, ""));  // the root key itself
}

TEST_P(RegistryTest, RootsAreSeparateTrees) {
  ASSERT_EQ(reg_->CreateKey(RegRoot::kClassesRoot, ".txt"), RegStatus::kOk);
  // The empty name addresses the key's default value.
  ASSERT_EQ(reg_->SetValue(RegRoot::kClassesRoot, ".txt", RegValue::String("", "txtfile")),
            RegStatus::kOk);
  ASSERT_EQ(reg_->CreateKey(RegRoot::kLocalMachine, "SOFTWARE"), RegStatus::kOk);
  // The root key itself holds values too.
  ASSERT_EQ(reg_->SetValue(RegRoot::kLocalMachine, "", RegValue::Dword("AtRoot", 1)),
            RegStatus::kOk);
  EXPECT_FALSE(reg_->KeyExists(hkcu_, ".txt"));
  EXPECT_FALSE(reg_->KeyExists(RegRoot::kClassesRoot, "SOFTWARE"));
  // Looks up "software" and "atroot" in another case than they were written, so a reopened store
  // has to ignore case too.
  auto check = [](Registry& reg) {
    EXPECT_EQ(RegKey(reg, RegRoot::kClassesRoot, ".txt").GetString(""), "txtfile");
    EXPECT_TRUE(reg.KeyExists(RegRoot::kLocalMachine, "software"));
    EXPECT_EQ(RegKey(reg, RegRoot::kLocalMachine, "").GetDword("atroot"), 1u);
  };
  check(*reg_);
  if (auto fresh = Reopen()) check(*fresh);
}

TEST_P(RegistryTest, RegKeyOpensCreatesAndDeletes) {
  // Open does not create: the key is still missing here, and Create makes it on the next line.
  EXPECT_FALSE(RegKey::Open(*reg_, hkcu_, "Software\\Vendor"));
  auto key = RegKey::Create(*reg_, hkcu_, "Software\\Vendor");
  ASSERT_TRUE(key);
  EXPECT_TRUE(RegKey::Open(*reg_, hkcu_, "software\\vendor"));
  auto tool = key->CreateSubKey("Tool");
  ASSERT_TRUE(tool);
  // The subkey carries its full path from the root, joined from the parent's path and the name
  // passed in.
  EXPECT_EQ(tool->path(), "Software\\Vendor\\Tool");
  EXPECT_EQ(tool->SetString("Path", "/opt/tool/"), RegStatus::kOk);
  EXPECT_TRUE(key->OpenSubKey("TOOL"));
  EXPECT_FALSE(key->OpenSubKey("Other"));
  // Joining an empty name to a path gives the path unchanged, so without this refusal the call
  // would aim at "Software\\Vendor" itself.
  EXPECT_EQ(key->DeleteSubKey(""), RegStatus::kInvalidName);  // never the key itself
  EXPECT_EQ(key->DeleteSubKey("Tool"), RegStatus::kOk);
  EXPECT_TRUE(key->SubKeyNames().empty());
  // Flush must succeed on the memory store as well, so callers need not know which store they
  // have.
  EXPECT_EQ(key->Flush(), RegStatus::kOk);
}

// Runs the whole suite once per store. The last argument puts the label into the test name, ending
// in "/Memory" or "/File", where the default would be a bare index.
INSTANTIATE_TEST_SUITE_P(Stores, RegistryTest,
                         ::testing::Values(Backend{"Memory", false}, Backend{"File", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// In the last two rows the differing characters are 0x20 apart, just like a Latin letter and its
// capital: 0xE0 and 0xC0 as single bytes, "÷" (U+00F7) and "×" (U+00D7) as characters. Folding by
// that distance alone would wrongly make them equal.
TEST(RegNames, CaseFoldsBeyondAsciiButKanaStayDistinct) {
  struct Case {
    const char* created;
    const char* looked_up;
    bool same;
  } cases[] = {
      {"Ｆｏｌｖｅｔ", "ＦＯＬＶＥＴ", true},  // full-width Latin
      {"Ärger café", "äRGER CAFÉ", true},
      {"Привет ѐ", "пРИВЕТ Ѐ", true},
      {"αβγ", "ΑΒΓ", true},
      {"ｱｲｳ", "アイウ", false},         // half-width and full-width kana are different names
      {"\x82\xa0", "\x82\xa1", false},  // bytes that are not UTF-8 compare as they are
      {"\xe0x", "\xc0x", false},
      {"a÷", "A×", false},
  };
  for (const Case& c : cases) {
    // A new store per row, so a key created by one row can't answer the lookup of another.
    auto reg = NewMemoryRegistry();
    ASSERT_EQ(reg->CreateKey(RegRoot::kCurrentUser, c.created), RegStatus::kOk);
    EXPECT_EQ(reg->KeyExists(RegRoot::kCurrentUser, c.looked_up), c.same)
        << c.created << " / " << c.looked_up;
  }
}

// ParseRegRoot takes a whole root name and nothing more. A path that goes on after the root is
// refused, so the caller has to split it at the first separator.
TEST(RegRootNames, RoundTripAndParseAnyCase) {
  for (RegRoot root :
       {RegRoot::kClassesRoot, RegRoot::kCurrentUser, RegRoot::kLocalMachine, RegRoot::kUsers,
        RegRoot::kCurrentConfig, RegRoot::kPerformanceData, RegRoot::kDynData}) {
    EXPECT_EQ(ParseRegRoot(RegRootName(root)), root) << RegRootName(root);
  }
  EXPECT_STREQ(RegRootName(RegRoot::kCurrentUser), "HKEY_CURRENT_USER");
  EXPECT_STREQ(RegRootName(RegRoot::kDynData), "HKEY_DYN_DATA");
  EXPECT_EQ(ParseRegRoot("hkey_classes_root"), RegRoot::kClassesRoot);
  EXPECT_FALSE(ParseRegRoot("SOFTWARE"));
  EXPECT_FALSE(ParseRegRoot(""));
  EXPECT_FALSE(ParseRegRoot("HKEY_CURRENT_USER\\x"));
}

// The separator is added when both sides have text and neither brings one along: "Software" +
// "Folvet" gets one, "Software\\" + "Folvet" keeps the one it has, and an empty side adds none.
TEST(JoinRegPath, JoinsWithOneSeparator) {
  struct Case {
    const char* a;
    const char* b;
    const char* want;
  } cases[] = {
      {"Software", "Folvet", "Software\\Folvet"},
      {"", "Folvet", "Folvet"},
      {"Software", "", "Software"},
      {"Software\\", "Folvet", "Software\\Folvet"},
      {"Software", "\\Folvet", "Software\\Folvet"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinRegPath(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST(ProcessRegistry, CanBeReplacedAndRestored) {
  auto mem = NewMemoryRegistry();
  // The registry is handed over as a plain pointer and `mem` stays the owner. The setting holds
  // for the whole process, so it must be undone before `mem` goes out of scope.
  SetProcessRegistry(mem.get());
  EXPECT_EQ(&ProcessRegistry(), mem.get());
  // Null brings back the standard registry, so later tests in this process don't reach a destroyed
  // store.
  SetProcessRegistry(nullptr);
  Registry& standard = ProcessRegistry();
  EXPECT_NE(&standard, mem.get());
  EXPECT_EQ(&ProcessRegistry(), &standard);  // created once, kept
}

}  // namespace
}  // namespace platform
