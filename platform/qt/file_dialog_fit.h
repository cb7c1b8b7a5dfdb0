// Qt's own file dialog (shown where the desktop offers none of its own) gives the size,
// type and date columns of its detail view fixed widths, so translated values such as
// "9 バイト" were cut. Once installed, every Qt file dialog of the application keeps
// those columns as wide as what they show, as the folder's entries arrive, and widens
// (within the screen) so that they need no scrolling. The filter belongs to the
// application; GUI thread only.
#pragma once

class QFileDialog;

namespace platform {

// Installs the application-wide filter, once per application (none without one).
void FitFileDialogColumns();

// Fits one dialog's detail columns and keeps fitting them as the folder's entries
// arrive (what the filter does when a dialog is shown).
void FitColumnsOf(QFileDialog& dialog);

}  // namespace platform
