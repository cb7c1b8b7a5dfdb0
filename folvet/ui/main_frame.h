// CMainFrame: Folvet's main window. A multiple-document frame (QMainWindow around a
// QMdiArea) with menus, tool bar, accelerators and status bar built from the resource
// tables, the notification-area icon, the caption that names the current output set,
// dropped files, and the saved placement. The application owns the frame; the frame
// owns its child frames, actions and tray icon.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "folvet/app/cmd_target.h"
#include "folvet/sheet/sheet_zoom.h"
#include "folvet/ui/tray_icon.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace folvet {

class CFolvetApp;
class CChildFrame;

class CMainFrame : public QMainWindow, public CCmdTarget, public TrayWindow {
  Q_OBJECT
 public:
  // tray_shell: the notification area to use (nullptr: the desktop's, through Qt).
  CMainFrame(CFolvetApp& app, std::unique_ptr<TrayShell> tray_shell = nullptr);
  ~CMainFrame() override;

  // Builds menu 128, tool bar 128, status bar and accelerators, and adds the icon to the
  // notification area. False when a bar could not be made.
  bool LoadFrame();

  // Replaces the menu bar by menu `id` (128 without documents, 129 with one).
  void SetMenuResource(int id);
  int menu_resource() const { return menu_id_; }

  // Recomputes the caption and the icon's tip from the current output set.
  void OnUpdateFrameTitle(bool add_to_title);
  // The caption as the program sets it ("Folvet to Default").
  const std::string& WindowText() const { return window_text_; }

  QMdiArea* mdi_area() const { return mdi_; }
  CChildFrame* MDIGetActive() const;
  void AddChildFrame(CChildFrame* frame);
  // Document windows are always maximised: brings the one now in front up maximised
  // after a maximised one was taken away.
  void KeepDocumentsMaximised();

  // Enables, disables and checks every menu item, button and key from the update
  // handlers of the command route.
  void UpdateCommandUI();
  QAction* ActionFor(int id) const;
  QMenu* MenuPopup(int index) const;  // popup `index` of the present menu bar
  QToolBar* tool_bar() const { return tool_bar_; }

  bool OnCmdMsg(int id, CCmdUI* ui) override;

  // TrayWindow
  void ShowRestoreAndRaise() override;
  bool TrackTrayMenu(int menu_id, int popup_index, int default_item) override;
  // The icon's clicks: held back while a resident tick runs.
  long OnTrayNotify(unsigned wparam, unsigned lparam) override;
  CTrayIcon& tray_icon() { return *m_trayIcon; }
  QMenu* tray_menu() const { return tray_menu_; }

  // Dropped files are refused while this is false (resident printing turns it off).
  void DragAcceptFiles(bool accept) { accept_drops_ = accept; }

  // Shows the window with a show command number (1 normal, 2/6/7 minimised, 3 maximised...).
  void ShowWindow(int show_command);
  // Saves the placement (of a window that was shown), stops resident watching and
  // closes the documents.
  void OnClose();
  bool ever_shown() const { return ever_shown_; }
  // Writes the normal rectangle with show command 5 to "WindowPos"/"Value", and the
  // sheet zoom last chosen to "WindowPos"/"Zoom".
  void SavePlacement();
  // The zoom new sheet windows open with: the one last chosen, or the saved one.
  const SheetZoom& sheet_zoom() const { return sheet_zoom_; }
  void set_sheet_zoom(const SheetZoom& zoom) { sheet_zoom_ = zoom; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* MakeAction(int id, const std::string& text);
  void FillRecentFiles(QMenu* menu);
  void FillWindowList(QMenu* menu);
  void UpdateMenu(QMenu* menu);
  void Execute(int id);
  void OnHelp();

  CFolvetApp& app_;
  std::unique_ptr<TrayShell> tray_shell_;
  std::unique_ptr<CTrayIcon> m_trayIcon;
  QMdiArea* mdi_ = nullptr;
  QToolBar* tool_bar_ = nullptr;
  QMenu* tray_menu_ = nullptr;
  std::map<int, QAction*> actions_;
  std::map<QMenu*, std::vector<QAction*>> dynamic_items_;
  CommandMap commands_;
  int menu_id_ = 0;
  std::string window_text_;
  bool accept_drops_ = true;
  bool closing_ = false;
  bool ever_shown_ = false;
  QLabel* sheet_pane_ = nullptr;
  SheetZoom sheet_zoom_;
};

}  // namespace folvet
