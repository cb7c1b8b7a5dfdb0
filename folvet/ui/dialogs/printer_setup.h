// The font and printer commands of the current output set and the hand-over of the
// set's printer to print dialogs: SetupFont, SetupPrinter, PreparePrintDialog. The Qt
// font and print dialogs are shown here; tests replace them with answers of their own.
// While any settings dialog is open, IsSettingsDialogOpen() is true (resident mode waits).
#pragma once

#include <QFont>
#include <QFontDialog>
#include <functional>
#include <optional>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/ui/print/print_device.h"
#include "platform/logfont.h"

class QCheckBox;
class QWidget;

namespace folvet {

class QtPrinterSystem;

// True while the layout, font or printer dialog is open.
bool IsSettingsDialogOpen();
// Marks a settings dialog open for its scope (dialogs nest: a count, not a flag).
class SettingsDialogScope {
 public:
  SettingsDialogScope();
  ~SettingsDialogScope();
  SettingsDialogScope(const SettingsDialogScope&) = delete;
  SettingsDialogScope& operator=(const SettingsDialogScope&) = delete;
};

// Whether dialogs that wait for the user can be shown: there is a display, or a test
// said so. Without one they act as if cancelled.
bool DialogsCanWait();
void SetDialogsCanWaitForTest(std::optional<bool> can_wait);

// The set's printer as a print dialog takes it: the names block when Driver, Device and
// Output are all non-empty, a copy of the settings block when it has a usable one.
PrintDlgData PreparePrintDialog(const CDeviceSet& set);

// LogFont <-> QFont for the font dialog: the height in points (lfHeight negative), weight,
// italic, underline, strike-out and face. A face shown through a substitution keeps its
// stored name when the user leaves the family as it was.
QFont LogFontToDialogFont(const platform::LogFont& font);
platform::LogFont DialogFontToLogFont(const QFont& chosen, const platform::LogFont& before);

// The font dialog: Qt's font dialog (scalable fonts, with effects) with a 太字 and a 斜体
// box under it. The boxes are offered for every face: a face without a bold or italic
// style of its own (the IPA faces) is drawn emboldened or slanted, on screen and on paper.
class CFontDialog : public QFontDialog {
  Q_OBJECT
 public:
  CFontDialog(const QFont& initial, QWidget* parent);
  // The font chosen with the emphasis of the two boxes.
  QFont ChosenFont() const;

 private:
  QCheckBox* bold_ = nullptr;
  QCheckBox* italic_ = nullptr;
};

// The font command: the font dialog on the set's font; OK takes the whole chosen font and
// saves the set (true); Cancel changes nothing.
bool SetupFont(CDeviceSetDlg& sets, QWidget* parent);
// The printer command: the printer set-up dialog on the set's printer (printer,
// paper, orientation); OK takes the names and settings, measures again and saves (true).
bool SetupPrinter(CDeviceSetDlg& sets, QtPrinterSystem& printers, QWidget* parent);

// Replaces the printer set-up dialog (tests): gets the dialog's data as
// PreparePrintDialog made it and returns the chosen printer, or nullopt for Cancel.
using PrinterDialogFn =
    std::function<std::optional<PrinterIdentity>(const PrintDlgData& data, QWidget* parent)>;
void SetPrinterDialogForTest(PrinterDialogFn fn);

}  // namespace folvet
