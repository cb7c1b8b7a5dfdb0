// Registry helpers of the installer: the free [Reg] Make/Erase entries of Setup.ini and
// the key operations the association and uninstall steps share. Every function works on
// a registry the caller owns; failures are silent (the steps go on), as the installer's
// registry work never stops an installation or an uninstall.
#pragma once

#include <functional>
#include <string>

#include "platform/registry.h"
#include "setup/step_context.h"

namespace setup {

// Turns the data part of a Make entry into the stored text (a path entry resolved against
// the install folder, with the find-program rule).
using DataExpander = std::function<std::string(const std::string& data)>;

// The root that a [Reg] entry's first part names; any name that is not one of the six
// known roots means HKEY_LOCAL_MACHINE.
platform::RegRoot MapRegRootName(const std::string& name);

// Under HKEY_CLASSES_ROOT: every "\"-separated part but the last is a key (created when
// missing); the last part (empty: the default value) receives `text`.
bool SetRegPath(platform::Registry& registry, const std::string& path, const std::string& text);

// Under HKEY_CLASSES_ROOT: deletes the value named by the last part, then the keys of the
// path from the deepest up (the store refuses keys that still have subkeys).
bool DeleteRegPath(platform::Registry& registry, const std::string& path);

// Deletes the subkey `name` of `parent` with everything below it.
void DeleteRegTree(platform::Registry& registry, platform::RegRoot root, const std::string& parent,
                   const std::string& name);

// Deletes the subkey `name` of `parent` only when it has neither subkeys nor values.
void DeleteRegKeyIfEmpty(platform::Registry& registry, platform::RegRoot root,
                         const std::string& parent, const std::string& name);

// "ROOT\key1\...\keyN\\name\data": creates the keys and, after the doubled backslash,
// sets the value `name` to the expanded data. Without a doubled backslash only keys are made.
void MakeRegEntry(platform::Registry& registry, const std::string& entry,
                  const DataExpander& expand);

// "ROOT\key1\...\last": deletes the key `last` with its tree, or else the value `last` of
// the key before it, then removes the ancestors that were left empty.
void EraseRegEntry(platform::Registry& registry, const std::string& entry);

// Applies [Reg] Make0, Make1, ... (make) or Erase0, Erase1, ... of the Setup.ini,
// stopping at the first absent key.
void ApplyRegEntries(platform::Registry& registry, const SetupIni& ini, bool make,
                     const DataExpander& expand);
// The same on the working Setup.ini, Make data resolved against the install folder.
void ApplyRegEntries(StepContext& context, bool make);

}  // namespace setup
