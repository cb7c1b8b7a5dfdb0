// Icons of Folvet's resources (drawn for this program, stored as SVG in res/icons).
// Tool bar and notification-area icons have designs on a 16- and a 24-pixel grid (the
// tray icon also one on 32); each size is drawn from the design it is a whole multiple
// of, so 1-pixel lines stay on pixels at 16, 22, 24, 32 and 48 px and at twice those on
// a 2x screen. Other sizes are drawn from the largest design, smoothly scaled.
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

namespace folvet {

// Registers the compiled-in resources; safe to call more than once.
void InitFolvetResources();
// Icon resource 128 (main window), 129 (document window) or 130 (notification area).
QIcon LoadIconResource(int id);
// The tool bar button of a command; a null icon when the tool bar has none.
QIcon ToolBarIcon(int command_id);
// The sizes the tool bar and tray icons are drawn for at each scale.
QList<QSize> DesktopIconSizes();

}  // namespace folvet
