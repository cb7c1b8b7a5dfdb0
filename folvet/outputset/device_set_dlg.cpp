/*
 * Keeps one output set in memory and moves it between the registry, the built-in factory tables
 * and the printer system. LoadSet and SaveSet walk the same field tables, so a field added to a
 * table is both read and written. The printer block passes through the hex and length helpers of
 * devmode.h on its way to and from the store. LoadSet and AcceptPrinter mark the measured page
 * size as stale, and UpdatePageSize then measures again. The install steps depend on which keys
 * and flags exist already, so their order relative to LoadSet matters.
 */
#include "folvet/outputset/device_set_dlg.h"

#include <algorithm>
#include <cstddef>

#include "folvet/outputset/devmode.h"
#include "folvet/outputset/font_text.h"
#include "folvet/outputset/number_text.h"
#include "platform/strings.h"

namespace folvet {
namespace {

// The number fields edited in the dialog, in the order they are read and written,
// with the text each takes when its value is missing.
struct NumberField {
  const char* name;
  int CDeviceSet::*field;
  const char* default_text;
};
// Defaults are text because they go through the same ParseCInt call as stored values. A set with
// no values loads as 99 columns, 99 rows, one text column and a tab width of 4.
constexpr NumberField kNumberFields[] = {
    {"Col", &CDeviceSet::Col, "99"},
    {"Dan", &CDeviceSet::Dan, "1"},
    {"Row", &CDeviceSet::Row, "99"},
    {"Tab", &CDeviceSet::Tab, "4"},
    {"SpaceAbove", &CDeviceSet::SpaceAbove, "0"},
    {"SpaceBelow", &CDeviceSet::SpaceBelow, "0"},
    {"SpaceLeft", &CDeviceSet::SpaceLeft, "0"},
    {"SpaceRight", &CDeviceSet::SpaceRight, "0"},
    {"SpaceDan", &CDeviceSet::SpaceDan, "1"},
};

struct TextField {
  const char* name;
  std::string CDeviceSet::*field;
};
constexpr TextField kFormatFields[] = {
    {"HeaderLeft", &CDeviceSet::HeaderLeft},     {"HeaderCenter", &CDeviceSet::HeaderCenter},
    {"HeaderRight", &CDeviceSet::HeaderRight},   {"FooterLeft", &CDeviceSet::FooterLeft},
    {"FooterCenter", &CDeviceSet::FooterCenter}, {"FooterRight", &CDeviceSet::FooterRight},
};
// Kept apart from the format fields because LoadSet reads these from the store only when
// "PrinterInit" is not 0; otherwise they come from the default printer.
constexpr TextField kPrinterFields[] = {
    {"Driver", &CDeviceSet::Driver},
    {"Device", &CDeviceSet::Device},
    {"Output", &CDeviceSet::Output},
};

// Factory sets: the values written, in this order, for each set.
constexpr const char* kFactoryValueNames[] = {
    "Col",          "Dan",         "Row",        "Tab",      "SpaceAbove",
    "SpaceBelow",   "SpaceLeft",   "SpaceRight", "SpaceDan", "FooterLeft",
    "FooterCenter", "FooterRight", "Font"};
constexpr std::size_t kFactoryValueCount = std::size(kFactoryValueNames);
// The values pair with kFactoryValueNames by position alone. A row that is too short still
// compiles and ends in null pointers, so a new name needs a new value in each row.
struct FactorySet {
  const char* name;
  const char* values[kFactoryValueCount];
};
// InstallReadableDefault copies entry 0, so "A4Port" has to stay first. The header formats are not
// in the name list; a fresh factory set therefore loads with empty headers.
constexpr FactorySet kFactorySets[] = {
    {"A4Port",
     {"92", "1", "70", "4", "3", "3", "7", "5", "2", "%Y/%M/%D", "%f", "Page %n of %N",
      "-11,400,0,0,128,3,2,1,17,ＭＳ ゴシック"}},
    {"A4Port2",
     {"92", "2", "70", "4", "3", "3", "7", "5", "3", "%Y/%M/%D", "%f", "Page %n of %N",
      "-11,400,0,0,128,3,2,1,17,ＭＳ ゴシック"}},
    {"A4PortSmall",
     {"116", "2", "96", "4", "7", "3", "12", "5", "3", "%Y/%M/%D", "%f", "Page %n of %N",
      "-7,400,0,0,128,3,2,1,17,ＭＳ ゴシック"}},
};

constexpr int kDefaultDevModeSize = static_cast<int>(kDevModeBaseSize);

// The block's own bytes when it is usable, for handing to the printer layer.
std::optional<std::string> UsableDevMode(const std::optional<std::string>& block) {
  if (!block) return std::nullopt;
  const std::optional<std::size_t> length = DevModeLength(*block);
  if (!length) return std::nullopt;
  // Bytes after the declared length are cut off: a 150-byte block that declares 148 + 0 is handed
  // on as 148 bytes.
  return block->substr(0, *length);
}

}  // namespace

bool IsStorableSetName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

bool SameSetName(const std::string& a, const std::string& b) {
  return platform::EqualNoCase(a, b);
}

// set_ starts without a name, and SaveSet refuses an empty name, so LoadSet normally comes first.
CDeviceSetDlg::CDeviceSetDlg(const platform::AppProfile& profile, PrinterSystem& printers)
    : profile_(profile), printers_(printers) {}

// Gives for example "DeviceSet\A4Port". The name is not checked here; LoadSet and SaveSet test it
// before they use the section on the store.
std::string CDeviceSetDlg::SetSection() const {
  return std::string(kDeviceSetSection) + "\\" + set_.Name;
}

void CDeviceSetDlg::InstallFactorySets() {
  if (profile_.GetInt(kDeviceSetSection, "FirstInitial", 0) != 0) return;
  for (const FactorySet& factory : kFactorySets) {
    const std::string section = std::string(kDeviceSetSection) + "\\" + factory.name;
    for (std::size_t i = 0; i < kFactoryValueCount; ++i) {
      profile_.WriteString(section, kFactoryValueNames[i], factory.values[i]);
    }
  }
  // Written after the sets, so a run that stops halfway leaves the flag unset and the next call
  // writes the sets again.
  profile_.WriteInt(kDeviceSetSection, "FirstInitial", 1);
}

bool CDeviceSetDlg::FactorySetsInstalled() const {
  return profile_.GetInt(kDeviceSetSection, "FirstInitial", 0) != 0;
}

void CDeviceSetDlg::InstallReadableDefault() {
  const std::string section = std::string(kDeviceSetSection) + "\\" + kDefaultSetName;
  // LoadSet creates the key of the set it reads. Once "Default" has been loaded this test finds
  // the key and nothing is installed, so this method has to run before that first load.
  if (profile_.registry().KeyExists(profile_.root(), profile_.SectionPath(section))) return;
  const FactorySet& readable = kFactorySets[0];
  for (std::size_t i = 0; i < kFactoryValueCount; ++i)
    profile_.WriteString(section, kFactoryValueNames[i], readable.values[i]);
}

bool CDeviceSetDlg::LoadSet(const std::string& name) {
  set_.Name = name.empty() ? std::string(kDefaultSetName) : name;
  const bool storable = IsStorableSetName(set_.Name);
  // The section is built from set_.Name, so the name must be assigned before this line.
  const std::string section = SetSection();
  if (storable) {
    // Reading a set creates its key, so a set once loaded is listed from then on.
    profile_.registry().CreateKey(profile_.root(), profile_.SectionPath(section));
  }
  // For a name that cannot be stored this yields the default without asking the profile, which
  // lets the rest of the load run the same way for both cases.
  auto text = [&](const char* entry, const std::string& default_text) {
    return storable ? profile_.GetString(section, entry, default_text) : default_text;
  };

  set_.Folder = text("Folder", "");
  set_.Check = ParseCInt(text("Check", "1")) != 0;
  for (const NumberField& f : kNumberFields)
    set_.*f.field = ParseCInt(text(f.name, f.default_text));
  for (const TextField& f : kFormatFields) set_.*f.field = text(f.name, "");

  std::string font = text("Font", "");
  if (font.empty()) font = FontToText(FallbackFont());
  set_.Font = FontFromText(font);

  // TakeDefaultPrinter leaves DevMode alone when the system has no default printer, so without
  // this reset the previous set's block would carry over.
  set_.DevMode.reset();
  const int printer_init = storable ? profile_.GetInt(section, "PrinterInit", 0) : 0;
  if (printer_init != 0) {
    for (const TextField& f : kPrinterFields) set_.*f.field = text(f.name, "");
    const int size = profile_.GetInt(section, "DevModeSize", kDefaultDevModeSize);
    // A size no block can have (also an empty block, which is how a set without a
    // printer is saved) leaves the set without one.
    if (size > 0 && static_cast<std::size_t>(size) <= kDevModeMaxSize) {
      // Two digits a byte: a size of 148 asks for 296 digits, which are found in four pieces of
      // 80, 80, 80 and 56. Reading stops at that count, so higher-numbered pieces left by an
      // earlier, longer block are not picked up.
      const std::size_t chars = 2 * static_cast<std::size_t>(size);
      std::string hex;
      for (std::size_t i = 0; hex.size() < chars; ++i) {
        const std::string piece = text(DevModePieceName(i).c_str(), "");
        if (piece.empty()) break;
        hex += piece;
      }
      // Missing digits are filled with zeros, so the result may fail DevModeLength. It is kept as
      // it is and filtered by UsableDevMode when the printer is measured.
      set_.DevMode = HexToBytes(hex, static_cast<std::size_t>(size));
    }
  } else {
    TakeDefaultPrinter();
  }

  // The old measurement belongs to the set that was current before.
  set_.SizeValid = false;
  if (title_changed_) title_changed_();
  return storable;
}

// The block is checked before it is stored; an unusable one leaves the set with the printer's
// names and no DevMode.
void CDeviceSetDlg::TakeDefaultPrinter() {
  std::optional<PrinterIdentity> printer = printers_.DefaultPrinter();
  if (!printer) {
    set_.Driver.clear();
    set_.Device.clear();
    set_.Output.clear();
    return;
  }
  set_.Driver = printer->Driver;
  set_.Device = printer->Device;
  set_.Output = printer->Output;
  set_.DevMode = UsableDevMode(printer->DevMode);
}

bool CDeviceSetDlg::SaveSet() {
  if (!IsStorableSetName(set_.Name)) return false;
  const std::string section = SetSection();
  bool ok = true;
  auto write = [&](const std::string& entry, const std::string& value) {
    // The write stands before "&& ok" so that it still runs after an earlier failure. The other
    // way round, the first failed value would stop the later ones from being saved.
    ok = profile_.WriteString(section, entry, value) && ok;
  };
  auto write_int = [&](const std::string& entry, int value) {
    ok = profile_.WriteInt(section, entry, value) && ok;
  };

  write("Folder", set_.Folder);
  write("Check", set_.Check ? "1" : "0");
  for (const NumberField& f : kNumberFields) write(f.name, std::to_string(set_.*f.field));
  for (const TextField& f : kFormatFields) write(f.name, set_.*f.field);
  // From now on the set keeps the printer names saved here, even empty ones, and a later load no
  // longer asks for the system default printer.
  write_int("PrinterInit", 1);
  for (const TextField& f : kPrinterFields) write(f.name, set_.*f.field);
  write("Font", FontToText(set_.Font));

  // A usable block is written as long as it says it is; a damaged one is written back
  // byte for byte, so nothing loaded is lost. No block is recorded as an empty one.
  std::string bytes;
  if (set_.DevMode) {
    // With no usable length the fallback is the largest size a block can have, so substr keeps the
    // whole of any block LoadSet can produce.
    bytes = set_.DevMode->substr(0, DevModeLength(*set_.DevMode).value_or(kDevModeMaxSize));
  }
  const std::vector<std::string> pieces = SplitHexPieces(BytesToHex(bytes));
  for (std::size_t i = 0; i < pieces.size(); ++i) write(DevModePieceName(i), pieces[i]);
  // LoadSet relies on this count to know how many digits to collect; 0 makes it load no block.
  write_int("DevModeSize", static_cast<int>(bytes.size()));
  return ok;
}

std::vector<std::string> CDeviceSetDlg::ListSets() const {
  std::optional<platform::RegKey> key = platform::RegKey::Open(
      profile_.registry(), profile_.root(), profile_.SectionPath(kDeviceSetSection));
  if (!key) return {};
  return key->SubKeyNames();
}

void CDeviceSetDlg::SelectPreviousSet() {
  std::optional<platform::RegKey> key = platform::RegKey::Open(
      profile_.registry(), profile_.root(), profile_.SectionPath(kDeviceSetSection));
  if (!key) return;
  const std::vector<std::string> names = key->SubKeyNames();
  key->Flush();
  if (names.empty()) return;

  std::string result = names.back();  // running off the end gives the last name
  std::string previous;
  // With sets A, B, C and B current, A is remembered and then taken when B matches. With A current
  // nothing precedes the match, the loop runs to the end and C stays the result.
  for (const std::string& name : names) {
    if (!SameSetName(name, set_.Name)) {
      previous = name;
    } else if (!previous.empty()) {
      result = previous;
      break;
    }
  }
  if (!SameSetName(result, set_.Name)) LoadSet(result);
}

bool CDeviceSetDlg::DeleteKeyTree(const platform::RegKey& parent, const std::string& name) {
  if (name.empty()) return false;
  if (std::optional<platform::RegKey> key = parent.OpenSubKey(name)) {
    // The index stays put after a successful delete because the following subkeys move down by
    // one. It ends up counting the subkeys that could not be removed.
    std::size_t index = 0;
    std::string subkey;
    while (key->registry().EnumKey(key->root(), key->path(), index, &subkey) ==
           platform::RegStatus::kOk) {
      // A subkey that stays would come back at the same index for ever: step over it.
      if (!DeleteKeyTree(*key, subkey)) ++index;
    }
    key->Flush();
  }
  // A key that was not there to begin with counts as success, since the caller wants it gone.
  const platform::RegStatus status = parent.DeleteSubKey(name);
  parent.Flush();
  return status == platform::RegStatus::kOk || status == platform::RegStatus::kNotFound;
}

void CDeviceSetDlg::UpdatePageSize() {
  if (set_.SizeValid) return;
  PrintableArea area;
  if (!set_.Device.empty()) {
    if (std::optional<PrintableArea> measured =
            printers_.MeasurePrintableArea(set_.Device, UsableDevMode(set_.DevMode))) {
      area = *measured;
    }
  }
  set_.HorzSize = std::max(area.HorzSize, 0);
  set_.VertSize = std::max(area.VertSize, 0);
  // Set even when measuring failed, so an unreachable printer is not asked again until LoadSet or
  // AcceptPrinter clears the flag.
  set_.SizeValid = true;
}

bool CDeviceSetDlg::AcceptFont(const platform::LogFont& font) {
  set_.Font = font;
  return SaveSet();
}

bool CDeviceSetDlg::AcceptPrinter(const PrinterIdentity& printer) {
  set_.Driver = printer.Driver;
  set_.Device = printer.Device;
  set_.Output = printer.Output;
  std::optional<std::string> block = UsableDevMode(printer.DevMode);
  if (!block) return false;
  set_.DevMode = std::move(block);
  // Must be cleared before the call below, which returns at once while the size counts as valid.
  // The new device and block are already in place by then, so they are the ones measured.
  set_.SizeValid = false;
  UpdatePageSize();
  return SaveSet();
}

}  // namespace folvet
