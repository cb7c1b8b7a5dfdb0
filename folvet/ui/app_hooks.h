// Extension points of Folvet's windows that later parts fill in: the layout, font and
// printer dialogs, printing and print preview, and resident folder printing. Until one
// is installed the commands are routed and enabled but do nothing.
#pragma once

class QWidget;

namespace folvet {

class CDeviceSetDlg;
class CFolvetView;
class CMainFrame;

// The three settings commands. Each returns true when the user confirmed (OK), which
// makes an active document read its file again with the changed set.
class SettingsHooks {
 public:
  virtual ~SettingsHooks() = default;
  virtual bool RunLayoutDialog(CDeviceSetDlg& sets, QWidget* parent) = 0;
  virtual bool SetupFont(CDeviceSetDlg& sets, QWidget* parent) = 0;
  virtual bool SetupPrinter(CDeviceSetDlg& sets, QWidget* parent) = 0;
};

// Printing of a view's document. PrintDocument honours view.m_bQuiet (no dialogs).
class PrintHooks {
 public:
  virtual ~PrintHooks() = default;
  virtual void PrintDocument(CFolvetView& view) = 0;
  virtual void OnFilePrint(CFolvetView& view) = 0;        // print command, with its dialog
  virtual void OnFilePrintDirect(CFolvetView& view) = 0;  // no dialog, the set's printer
  virtual void OnFilePrintPreview(CFolvetView& view) = 0;
  virtual void OnFilePrintSetup(QWidget* parent) = 0;
};

// Resident folder printing: told when the main window is minimised or restored, asked
// whether a restore may happen now, and told when the main window closes.
class ResidentHooks {
 public:
  virtual ~ResidentHooks() = default;
  virtual void OnSize(CMainFrame& frame) = 0;
  virtual bool OnQueryOpen(CMainFrame& frame) = 0;  // false: refuse the restore for now
  // A notification-area callback; return true when it was deferred (a tick is running).
  virtual bool DeferTrayNotification(CMainFrame& frame, unsigned wparam, unsigned lparam) = 0;
  virtual void OnClose(CMainFrame& frame) = 0;
};

}  // namespace folvet
