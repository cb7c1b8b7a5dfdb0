// File associations of Setup.ini's [Ext0], [Ext1], ... sections, kept under
// HKEY_CLASSES_ROOT of the registry the caller passes: binding an extension to a file
// type with its icon and verb command, and undoing exactly that at uninstall.
#pragma once

#include <string>

#include "platform/registry.h"
#include "setup/reg_entries.h"
#include "setup/step_context.h"

namespace setup {

// Splits an association command into its program part and the rest, and rebuilds it
// with the program replaced by `expand(program)`: a quoted program stays quoted and the
// rest follows as written; an unquoted program is followed by one blank and the rest.
std::string ExpandAssociationCommand(const std::string& command, const DataExpander& expand);
// The same for the desktop's handler entry: the program is always quoted there.
std::string DesktopAssociationCommand(const std::string& command, const DataExpander& expand);

// Creates (or, with `create` false, removes) every association of the working Setup.ini,
// recording the choice in [Check] Ext. Program entries (icon, command program) resolve
// against the install folder with the find-program rule. The desktop is told too: each
// association gets a desktop entry bound to the extension's MIME type (desktop_assoc.h).
void MakeAssociations(StepContext& context, bool create);

}  // namespace setup
