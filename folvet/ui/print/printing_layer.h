// Connects the printing layer to the application: the settings commands (layout dialog,
// font, printer) and printing. Make it after the application object, with the printer
// system the application was given, and keep it as long as the application.
#pragma once

#include "folvet/ui/app_hooks.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/print/printing.h"

namespace folvet {

class CFolvetApp;

class FolvetSettingsHooks : public SettingsHooks {
 public:
  FolvetSettingsHooks(CFolvetApp& app, QtPrinterSystem& printers)
      : app_(app), printers_(printers) {}
  bool RunLayoutDialog(CDeviceSetDlg& sets, QWidget* parent) override;
  bool SetupFont(CDeviceSetDlg& sets, QWidget* parent) override;
  bool SetupPrinter(CDeviceSetDlg& sets, QWidget* parent) override;

 private:
  CFolvetApp& app_;
  QtPrinterSystem& printers_;
};

class FolvetPrintingLayer {
 public:
  // Installs both hooks into `app`; the destructor takes them out again.
  FolvetPrintingLayer(CFolvetApp& app, QtPrinterSystem& printers);
  ~FolvetPrintingLayer();
  FolvetPrintingLayer(const FolvetPrintingLayer&) = delete;
  FolvetPrintingLayer& operator=(const FolvetPrintingLayer&) = delete;

  CFolvetPrinting& printing() { return printing_; }

 private:
  CFolvetApp& app_;
  FolvetSettingsHooks settings_;
  CFolvetPrinting printing_;
};

}  // namespace folvet
