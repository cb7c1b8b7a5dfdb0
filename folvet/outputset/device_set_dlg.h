// The program's current output set and its registry store: loading a set by name,
// saving it, listing the sets, stepping to the previous one, the factory sets and
// measuring the set's printable area. The application owns the one object; the layout
// dialog wraps it. Registry and printers are borrowed and must outlive the object.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folvet/outputset/device_set.h"
#include "folvet/outputset/printer_system.h"
#include "platform/logfont.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace folvet {

// Section of the program's key that holds one subkey per set and "FirstInitial".
inline constexpr char kDeviceSetSection[] = "DeviceSet";
// The set loaded when no name is given.
inline constexpr char kDefaultSetName[] = "Default";

// A name can be stored when it is not empty and holds no "\" (which would make it a path
// of several keys, or the "DeviceSet" key itself).
bool IsStorableSetName(const std::string& name);

// Set names compare without regard to the case of ASCII letters; other UTF-8 bytes
// compare as they are.
bool SameSetName(const std::string& a, const std::string& b);

class CDeviceSetDlg {
 public:
  // profile: the program's key (HKEY_CURRENT_USER\Software\By Oskavi\Folvet).
  CDeviceSetDlg(const platform::AppProfile& profile, PrinterSystem& printers);

  CDeviceSet& Set() { return set_; }
  const CDeviceSet& Set() const { return set_; }

  // Name of the set that was current when the dialog opened; its Cancel loads it again.
  std::string NameAtOpen;

  // Called after every LoadSet so the main window can show the new set's name.
  void SetTitleChangedHandler(std::function<void()> handler) {
    title_changed_ = std::move(handler);
  }

  // Writes "A4Port", "A4Port2" and "A4PortSmall" unless "FirstInitial" says they were
  // written before, then sets "FirstInitial" to 1. Values the factory table does not
  // list are left as they are.
  void InstallFactorySets();
  // True once the factory sets were written for this user ("FirstInitial").
  bool FactorySetsInstalled() const;
  // A new user's first start: "Default", when it does not exist yet, gets the layout,
  // footers and font of "A4Port" (no printer: it follows the system's default), so the
  // first file opened is readable instead of 99 lines of 12 points overprinting each
  // other. An existing "Default" is left as it is.
  void InstallReadableDefault();

  // Makes the named set current ("Default" for an empty name). Missing values take
  // their defaults; reading creates the set's (empty) key. Without a printer of its own
  // the set takes the system default printer. Stored numbers are kept as they are, even
  // out of range. A name that cannot be stored gets every default and leaves the store
  // untouched; the result is false then.
  bool LoadSet(const std::string& name = std::string());

  // Writes every value of the current set under its name; false when the name cannot be
  // stored or a write failed.
  bool SaveSet();

  // Names of the stored sets in the registry's order; empty without a "DeviceSet" key.
  std::vector<std::string> ListSets() const;

  // Loads the set listed before the current one; from the first it wraps to the last,
  // and an unlisted current set gives the last. Nothing happens when the current set is
  // the only one or nothing is listed.
  void SelectPreviousSet();

  // Deletes parent\name with every key below it. A subkey that cannot be deleted is
  // skipped (with what is below it), so the walk always ends; the result says whether
  // parent\name is gone. An empty name is refused (it would name the parent).
  static bool DeleteKeyTree(const platform::RegKey& parent, const std::string& name);

  // Measures HorzSize and VertSize for the set's printer unless SizeValid; without a
  // printer, or when it cannot be reached, both become 0. SizeValid is true afterwards.
  void UpdatePageSize();

  // The font dialog's OK: the chosen font becomes the set's and the set is saved.
  bool AcceptFont(const platform::LogFont& font);

  // The printer dialog's OK: takes its names; with a usable settings block it also takes
  // the block, measures again and saves (true); without one nothing is saved (false).
  bool AcceptPrinter(const PrinterIdentity& printer);

 private:
  std::string SetSection() const;
  void TakeDefaultPrinter();

  const platform::AppProfile& profile_;
  PrinterSystem& printers_;
  CDeviceSet set_;
  std::function<void()> title_changed_;
};

}  // namespace folvet
