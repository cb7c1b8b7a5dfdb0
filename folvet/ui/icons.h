// Icons of Folvet's resources (drawn for this program, stored as SVG in res/icons).
#pragma once

#include <QIcon>

namespace folvet {

// Registers the compiled-in resources; safe to call more than once.
void InitFolvetResources();
// Icon resource 128 (main window), 129 (document window) or 130 (notification area).
QIcon LoadIconResource(int id);
// The tool bar button of a command; a null icon when the tool bar has none.
QIcon ToolBarIcon(int command_id);

}  // namespace folvet
