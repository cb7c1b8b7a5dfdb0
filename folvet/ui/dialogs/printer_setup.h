// The font and printer commands of the current output set and the hand-over of the
// set's printer to print dialogs: SetupFont, SetupPrinter, PreparePrintDialog. The
// dialogs are shown through the Dialogs interface, which counts them as settings dialogs
// while they are open (resident mode waits).
#pragma once

#include <QFont>
#include <QFontDialog>
#include <optional>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/ui/print/print_device.h"
#include "platform/logfont.h"

class QCheckBox;
class QWidget;

namespace folvet {

class Dialogs;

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
bool SetupFont(CDeviceSetDlg& sets, Dialogs& dialogs, QWidget* parent);
// The printer command: the printer set-up dialog on the set's printer (printer,
// paper, orientation); OK takes the names and settings, measures again and saves (true).
bool SetupPrinter(CDeviceSetDlg& sets, Dialogs& dialogs, QWidget* parent);

}  // namespace folvet
