/*
 * Forwards the application's settings commands to the dialog functions and ties the hooks'
 * registration to one object's lifetime.
 */
#include "folvet/ui/print/printing_layer.h"

#include "folvet/ui/folvet_app.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/dialogs/printer_setup.h"

namespace folvet {

bool FolvetSettingsHooks::RunLayoutDialog(CDeviceSetDlg& sets, QWidget* parent) {
  // The qualifier is needed: unqualified, the name would find this method instead of the free
  // function.
  return folvet::RunLayoutDialog(sets, app_.profile(), parent);
}

bool FolvetSettingsHooks::SetupFont(CDeviceSetDlg& sets, QWidget* parent) {
  return folvet::SetupFont(sets, parent);
}

bool FolvetSettingsHooks::SetupPrinter(CDeviceSetDlg& sets, QWidget* parent) {
  return folvet::SetupPrinter(sets, printers_, parent);
}

FolvetPrintingLayer::FolvetPrintingLayer(CFolvetApp& app, QtPrinterSystem& printers)
    : app_(app), settings_(app, printers), printing_(app, printers) {
  app_.SetSettingsHooks(&settings_);
  app_.SetPrintHooks(&printing_);
}

// Runs before the members are destroyed, so the application never holds a pointer to a dead hook.
FolvetPrintingLayer::~FolvetPrintingLayer() {
  app_.SetSettingsHooks(nullptr);
  app_.SetPrintHooks(nullptr);
}

}  // namespace folvet
