/*
 * Builds the main window around a set of shared actions and keeps their state, the titles and the
 * tray icon in step with the application. LoadFrame must run before the commands are used, since
 * it creates the document area, the bars and the actions; the menus are then filled from those
 * actions. A triggered action goes through Execute to the application and comes back as a refresh
 * in UpdateCommandUI, which signals from documents, clipboard and printing also reach. Closing
 * passes once through OnClose, which saves the placement, tells the resident mode and closes the
 * documents before the event loop is ended.
 */
#include "folvet/ui/main_frame.h"
#include "folvet/ui/print/printing.h"
#include "folvet/ui/resident_mode.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include "folvet/app/app_settings.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/child_frame.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/icons.h"
#include "folvet/ui/resident_mode.h"

namespace folvet {

namespace {

// Every command id that a menu, the tool bar or an accelerator of the frame carries.
void CollectIds(const std::vector<res::MenuItem>& items, std::vector<int>& ids) {
  // Submenus are followed by recursion. An id that occurs in several places is added several
  // times; LoadFrame makes one action of it.
  for (const res::MenuItem& item : items) {
    if (item.kind == res::MenuItem::kCommand) ids.push_back(item.id);
    if (item.kind == res::MenuItem::kPopup) CollectIds(item.items, ids);
  }
}

// Searches the menus in the order given, and the first match wins, so the document menu's wording
// is preferred to the main and tray menus. An id that is in no menu, such as one known only to the
// tool bar or the keys, takes its tool tip as text.
std::string MenuTextOf(int id) {
  for (int menu_id : {res::IDR_FOLVETTYPE, res::IDR_MAINFRAME, res::IDR_TRAYMENU}) {
    // Lists of items still to search; a submenu is put on the stack instead of being searched by
    // recursion.
    std::vector<const std::vector<res::MenuItem>*> stack;
    for (const res::MenuItem& popup : res::FindMenu(menu_id)->popups) stack.push_back(&popup.items);
    while (!stack.empty()) {
      const auto* items = stack.back();
      stack.pop_back();
      for (const res::MenuItem& item : *items) {
        if (item.kind == res::MenuItem::kCommand && item.id == id) return item.text;
        if (item.kind == res::MenuItem::kPopup) stack.push_back(&item.items);
      }
    }
  }
  return res::ToolTip(id);
}

}  // namespace

// The handlers below reach mdi_ and tool_bar_ through the frame when they run, so they can be
// registered here although LoadFrame creates those widgets later.
CMainFrame::CMainFrame(CFolvetApp& app, std::unique_ptr<TrayShell> tray_shell)
    : app_(app), tray_shell_(std::move(tray_shell)) {
  // A caller may pass its own tray shell; without one the Qt shell is made, and this must happen
  // before the tray icon is built on it.
  if (!tray_shell_) tray_shell_ = NewQtTrayShell();
  m_trayIcon = std::make_unique<CTrayIcon>(*tray_shell_, res::IDR_TRAYMENU, res::IDS_VERSION);
  setWindowIcon(LoadIconResource(res::IDR_MAINFRAME));
  setAcceptDrops(true);

  // Opens another window on the document of the active one; without a document window nothing
  // happens.
  commands_.On(res::ID_WINDOW_NEW, [this] {
    if (CChildFrame* active = MDIGetActive()) app_.CreateFrame(active->document());
  });
  commands_.On(res::ID_WINDOW_CASCADE, [this] { mdi_->cascadeSubWindows(); });
  commands_.On(res::ID_WINDOW_TILE_HORZ, [this] { mdi_->tileSubWindows(); });
  // Minimised document windows line up at the bottom on their own; arranging them is
  // laying the icons out again.
  commands_.On(res::ID_WINDOW_ARRANGE, [this] {
    for (QMdiSubWindow* w : mdi_->subWindowList())
      if (w->isMinimized()) w->showMinimized();
  });
  commands_.On(
      res::ID_VIEW_TOOLBAR, [this] { tool_bar_->setVisible(!tool_bar_->isVisible()); },
      [this](CCmdUI& ui) { ui.SetCheck(tool_bar_->isVisible()); });
  commands_.On(
      res::ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
      [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
  // Goes through closeEvent, so leaving by the menu saves and closes the same things as the
  // window's close button.
  commands_.On(res::ID_APP_EXIT, [this] { close(); });
  for (int id : {res::ID_HELP_FINDER, res::ID_DEFAULT_HELP, res::ID_HELP, res::ID_CONTEXT_HELP})
    commands_.On(id, [this] { OnHelp(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame() {
  // A missing or unreadable setting gives real size.
  sheet_zoom_ = SheetZoom::Parse(app_.profile().GetString("WindowPos", "Zoom", ""))
                    .value_or(SheetZoom::RealSize());
  mdi_ = new QMdiArea(this);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  // A change of document window changes both the caption and which commands are possible.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
    OnUpdateFrameTitle(true);
    UpdateCommandUI();
  });

  // One action per command id, shared by menus, tool bar, tray menu and keys, so their
  // states always agree.
  std::vector<int> ids;
  for (int menu_id : {res::IDR_MAINFRAME, res::IDR_FOLVETTYPE, res::IDR_TRAYMENU})
    for (const res::MenuItem& popup : res::FindMenu(menu_id)->popups) CollectIds(popup.items, ids);
  // 0 in the button list stands for a separator and has no action.
  for (int id : res::ToolBarButtons(res::IDR_MAINFRAME))
    if (id) ids.push_back(id);
  for (const res::Accelerator& a : res::Accelerators(res::IDR_MAINFRAME)) ids.push_back(a.id);
  // The test for an existing action turns the repeated ids into one action each.
  for (int id : ids)
    if (!actions_.count(id)) MakeAction(id, MenuTextOf(id));
  for (const res::Accelerator& a : res::Accelerators(res::IDR_MAINFRAME)) {
    QAction* action = actions_[a.id];
    // setShortcuts replaces the whole list, so the present keys are read first and the new one
    // added; a command with two accelerators keeps both.
    QList<QKeySequence> keys = action->shortcuts();
    keys.append(QKeySequence(QString::fromStdString(a.keys)));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
  }

  tool_bar_ = new QToolBar(this);
  tool_bar_->setObjectName("toolbar128");
  // No icon size of our own: the tool bar takes the style's (PM_ToolBarIconSize, the
  // desktop's tool bar size) and follows it when the style changes.
  tool_bar_->setMovable(true);
  tool_bar_->setFloatable(true);
  tool_bar_->setAllowedAreas(Qt::AllToolBarAreas);
  for (int id : res::ToolBarButtons(res::IDR_MAINFRAME)) {
    if (id == 0)
      tool_bar_->addSeparator();
    else
      tool_bar_->addAction(actions_[id]);
  }
  addToolBar(Qt::TopToolBarArea, tool_bar_);

  QStatusBar* bar = statusBar();
  auto* message = new QLabel(QString::fromStdString(res::LoadString(res::IDS_IDLE_MESSAGE)), bar);
  message->setObjectName("pane0");
  bar->addWidget(message, 1);
  // "n / N": the active document's sheet and its sheet count.
  sheet_pane_ = new QLabel(bar);
  sheet_pane_->setObjectName("sheets");
  bar->addPermanentWidget(sheet_pane_);
  for (int pane : res::StatusBarPanes()) {
    // A pane id of 0 has no indicator text and is passed over.
    if (pane == 0) continue;
    // The lock-key states cannot be read portably, so the indicators stay greyed.
    auto* label = new QLabel(QString::fromStdString(res::LoadString(pane)), bar);
    label->setObjectName(QString("pane%1").arg(pane));
    label->setEnabled(false);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(label);
  }

  tray_menu_ = new QMenu(this);
  // The tray menu holds the same action objects as the menu bar, so enabling or checking a command
  // shows in both.
  for (const res::MenuItem& item : res::FindMenu(res::IDR_TRAYMENU)->popups[0].items) {
    if (item.kind == res::MenuItem::kSeparator)
      tray_menu_->addSeparator();
    else
      tray_menu_->addAction(actions_[item.id]);
  }
  connect(tray_menu_, &QMenu::aboutToShow, this, [this] { UpdateMenu(tray_menu_); });

  // The menu bar looks its actions up by id, so this must come after all of them have been made.
  SetMenuResource(res::IDR_MAINFRAME);

  // The states of the actions follow what they depend on: documents opened, closed or
  // read again and commands carried out (the application says so), the window in front
  // (above), the clipboard, and print jobs.
  connect(&app_, &CFolvetApp::commandStateChanged, this, &CMainFrame::UpdateCommandUI);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &CMainFrame::UpdateCommandUI);
  connect(&app_.printing(), &CFolvetPrinting::printingStarted, this, &CMainFrame::UpdateCommandUI);
  connect(&app_.printing(), &CFolvetPrinting::printingEnded, this, &CMainFrame::UpdateCommandUI);
  // The tool bar can also be hidden by ways other than the menu command; its own signal keeps the
  // check mark right.
  connect(tool_bar_, &QToolBar::visibilityChanged, this, &CMainFrame::UpdateCommandUI);

  // The icon is in the notification area from here on (when there is one).
  m_trayIcon->SetNotifyTarget(this, res::WM_USER);
  m_trayIcon->SetIconById(res::IDI_TRAY, res::IDS_VERSION);
  return true;
}

// The action belongs to the frame and not to a menu, so it outlives the menus that SetMenuResource
// throws away.
QAction* CMainFrame::MakeAction(int id, const std::string& text) {
  auto* action = new QAction(QString::fromStdString(text), this);
  action->setData(id);
  action->setStatusTip(QString::fromStdString(res::StatusPrompt(id)));
  const std::string tip = res::ToolTip(id);
  if (!tip.empty()) action->setToolTip(QString::fromStdString(tip));
  const QIcon icon = ToolBarIcon(id);
  if (!icon.isNull()) action->setIcon(icon);
  // The picture is for the tool bar; menus show the text alone.
  action->setIconVisibleInMenu(false);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  addAction(action);  // keys work whichever menu is shown
  actions_[id] = action;
  return action;
}

// Qt flips a checkable action before it sends triggered. The refresh after the command sets the
// mark back to the command's real state, also when the command changed nothing.
void CMainFrame::Execute(int id) {
  app_.OnCommand(id);
  UpdateCommandUI();
}

// Looks up with find because the index operator would add an empty entry for an unknown id, which
// UpdateCommandUI would then follow.
QAction* CMainFrame::ActionFor(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// Asking for the menu already shown does nothing, and an unknown id leaves the present menu in
// place.
void CMainFrame::SetMenuResource(int id) {
  if (id == menu_id_) return;
  const res::Menu* menu = res::FindMenu(id);
  if (!menu) return;
  menu_id_ = id;
  QMenuBar* bar = menuBar();
  for (QAction* a : bar->actions()) {
    if (QMenu* m = a->menu()) {
      // The map is keyed by the menu's address, so the entry must go with the menu. Deletion waits
      // for the event loop because this can run while a command of that same menu is being carried
      // out.
      dynamic_items_.erase(m);
      m->deleteLater();
    }
  }
  bar->clear();
  for (const res::MenuItem& popup : menu->popups) {
    QMenu* m = bar->addMenu(QString::fromStdString(popup.text));
    for (const res::MenuItem& item : popup.items) {
      if (item.kind == res::MenuItem::kSeparator)
        m->addSeparator();
      else if (item.kind == res::MenuItem::kCommand)
        m->addAction(actions_[item.id]);
    }
    // The lists of files and windows are filled in just before the menu opens.
    connect(m, &QMenu::aboutToShow, this, [this, m] { UpdateMenu(m); });
  }
}

// Gives null for an index outside the menu bar.
QMenu* CMainFrame::MenuPopup(int index) const {
  const QList<QAction*> top = menuBar()->actions();
  return index >= 0 && index < top.size() ? top[index]->menu() : nullptr;
}

// Both fill functions return at once for a menu without their marker action, so they can be called
// for any menu of the frame.
void CMainFrame::UpdateMenu(QMenu* menu) {
  FillRecentFiles(menu);
  FillWindowList(menu);
  UpdateCommandUI();
}

// Replaces the recent-file entries of the menu that holds the placeholder action. The placeholder
// marks the place and is itself visible only while the list is empty.
void CMainFrame::FillRecentFiles(QMenu* menu) {
  QAction* placeholder = actions_[res::ID_FILE_MRU_FILE1];
  if (!menu->actions().contains(placeholder)) return;
  std::vector<QAction*>& items = dynamic_items_[menu];
  for (QAction* a : items) {
    if (a->data().toInt() >= res::ID_FILE_MRU_FILE1 &&
        a->data().toInt() <= res::ID_FILE_MRU_FILE4) {
      menu->removeAction(a);
      a->deleteLater();
    }
  }
  // Entries marked -1 belong to the window list and stay. The actions removed above can still be
  // read here because deleteLater has not destroyed them yet.
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](QAction* a) { return a->data().toInt() != -1; }),
              items.end());
  const auto& paths = app_.recent_files().paths();
  placeholder->setVisible(paths.empty());
  for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
    auto* a = new QAction(QString::fromStdString(app_.recent_files().MenuText(i)), menu);
    // The ids run on from the first: three paths get ID_FILE_MRU_FILE1, the next id and the one
    // after it.
    const int id = res::ID_FILE_MRU_FILE1 + i;
    a->setData(id);
    a->setStatusTip(QString::fromStdString(res::StatusPrompt(id)));
    // The handler keeps the position in the list, not the path; the entries are made anew at each
    // opening so that positions and list agree.
    connect(a, &QAction::triggered, this, [this, i] {
      app_.OnOpenRecentFile(i);
      UpdateCommandUI();
    });
    // Each entry goes directly before the placeholder, which keeps the files in list order.
    menu->insertAction(placeholder, a);
    items.push_back(a);
  }
}

// The menu with the new-window command is taken as the one that lists the document windows. Old
// entries are removed and the list is built again from the windows now open.
void CMainFrame::FillWindowList(QMenu* menu) {
  if (!menu->actions().contains(actions_[res::ID_WINDOW_NEW])) return;
  std::vector<QAction*>& items = dynamic_items_[menu];
  for (QAction* a : items) {
    menu->removeAction(a);
    a->deleteLater();
  }
  items.clear();
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  // Returning here keeps a lone separator out of the menu when no document is open.
  if (windows.isEmpty()) return;
  items.push_back(menu->addSeparator());
  // The mark -1 keeps FillRecentFiles from taking the entry for one of its own.
  items.back()->setData(-1);
  int n = 1;
  for (QMdiSubWindow* w : windows) {
    // The ampersand makes the number a key: the second window is shown as "2" and its title, with
    // the 2 underlined.
    auto* a = new QAction(QString("&%1 %2").arg(n++).arg(w->windowTitle()), menu);
    a->setData(-1);
    a->setCheckable(true);
    a->setChecked(w == mdi_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, w] {
      mdi_->setActiveSubWindow(w);
      if (auto* frame = qobject_cast<CChildFrame*>(w)) frame->ActivateFrame();
    });
    menu->addAction(a);
    items.push_back(a);
  }
}

// Asks the application for the state of each command and copies it to the shared action, so menus,
// tool bar and tray menu change together. It also writes the sheet pane, which is empty without an
// active document.
void CMainFrame::UpdateCommandUI() {
  QString sheets;
  if (CChildFrame* active = MDIGetActive()) {
    const CFolvetView* view = active->view();
    if (view && view->GetDocument()) {
      const int count = view->GetDocument()->doc().m_nSheets;
      // m_nPage counts from 0: sheet 2 of 5 is shown as "3 / 5", and a document without sheets as
      // "0 / 0".
      sheets = QString("%1 / %2").arg(count == 0 ? 0 : view->m_nPage + 1).arg(count);
    }
  }
  if (sheet_pane_ && sheet_pane_->text() != sheets) sheet_pane_->setText(sheets);
  for (auto& [id, action] : actions_) {
    const CCmdUI ui = app_.UpdateCommand(id);
    // The recent-file placeholder stays grey; the files themselves take its place.
    action->setEnabled(
        id == res::ID_FILE_MRU_FILE1 && app_.recent_files().paths().empty() ? false : ui.enabled);
    if (ui.checked != action->isChecked()) {
      // An action that is not checkable ignores setChecked, so it is made checkable first. It
      // stays checkable after the mark is removed.
      action->setCheckable(ui.checked || action->isCheckable());
      action->setChecked(ui.checked);
    }
  }
}

// Gives null before LoadFrame and when no document window is open.
CChildFrame* CMainFrame::MDIGetActive() const {
  if (!mdi_) return nullptr;
  QMdiSubWindow* w = mdi_->activeSubWindow();
  // Qt reports no active subwindow while the program is in the background; the current one is then
  // used, so commands still find their document.
  if (!w) w = mdi_->currentSubWindow();
  return qobject_cast<CChildFrame*>(w);
}

// Activates the document window in front or, when none is active, the one used last: the
// activation history ends with the most recent.
void CMainFrame::KeepDocumentsMaximised() {
  QMdiSubWindow* next = mdi_->activeSubWindow();
  if (!next) {
    const QList<QMdiSubWindow*> order = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!order.isEmpty()) next = order.back();
  }
  if (auto* frame = qobject_cast<CChildFrame*>(next)) frame->ActivateFrame();
}

void CMainFrame::AddChildFrame(CChildFrame* frame) {
  mdi_->addSubWindow(frame);
}

// Builds three texts from the output set's name: the tray tip, window_text_ and the caption. With
// add_to_title, window_text_ also takes the title of a document that is not maximised; a maximised
// one appears in the caption in brackets, whatever add_to_title says.
void CMainFrame::OnUpdateFrameTitle(bool add_to_title) {
  const std::string name = app_.m_dlgDeviceSet.Set().Name;
  std::string text = res::LoadString(res::IDS_TITLE) + " to " + name;
  // The tip is set before a document title is added, so the tray names only the output set.
  m_trayIcon->SetIconAndTip(res::IDI_TRAY, &text);
  CChildFrame* active = MDIGetActive();
  if (add_to_title && active && !active->isMaximized())
    text += " - " + active->document().GetTitle();
  window_text_ = text;
  // A maximised document window shows its title in the caption, as multiple-document
  // frames do.
  QString caption = QString::fromStdString(text);
  if (active && active->isMaximized()) caption += " - [" + active->windowTitle() + "]";
  // An unchanged caption is not set again, since this runs at each change of the active window.
  if (windowTitle() != caption) setWindowTitle(caption);
}

bool CMainFrame::OnCmdMsg(int id, CCmdUI* ui) {
  return commands_.Dispatch(id, ui);
}

void CMainFrame::ShowRestoreAndRaise() {
  show();
  // Tested first because showNormal would also undo a maximised window.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

// Shows the tray menu at the mouse pointer and gives false for any other menu or popup index.
// default_item counts separators too, as it is an index into the menu's actions.
bool CMainFrame::TrackTrayMenu(int menu_id, int popup_index, int default_item) {
  if (menu_id != res::IDR_TRAYMENU || popup_index != 0) return false;
  const QList<QAction*> items = tray_menu_->actions();
  if (default_item >= 0 && default_item < items.size())
    tray_menu_->setDefaultAction(items[default_item]);
  activateWindow();
  // popup returns at once, so the result says that the menu was opened, not that something was
  // chosen; the choice arrives through Execute.
  tray_menu_->popup(QCursor::pos());
  return true;
}

// The resident mode may hold a notification back; the tray icon then does not see it now and the
// result is 0.
long CMainFrame::OnTrayNotify(unsigned wparam, unsigned lparam) {
  if (app_.resident().DeferTrayNotification(wparam, lparam)) return 0;
  return m_trayIcon->HandleNotification(wparam, lparam);
}

// Maps Windows show commands to Qt calls. Values without a case of their own show the window in
// its present state.
void CMainFrame::ShowWindow(int show_command) {
  switch (show_command) {
    case kSwHide:
      hide();
      break;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive:
      showMinimized();
      break;
    case kSwShowMaximized:
      showMaximized();
      break;
    case kSwRestore:
      showNormal();
      break;
    default:
      show();
      break;
  }
}

void CMainFrame::OnClose() {
  // A window that was never shown (a script's "/Hide FILE /Print /Quit") has no place
  // of the user's to keep: saving its unused rectangle would move the next window.
  if (ever_shown_) SavePlacement();
  app_.resident().OnClose();
  app_.CloseAllDocuments();
}

// A maximised or minimised window is stored with the rectangle it would be restored to, and always
// as a normally shown one, so its state is not carried to the next start.
void CMainFrame::SavePlacement() {
  WindowPlacement placement;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  placement.showCmd = kShowCommandShow;
  placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
  placement.left = normal.left();
  placement.top = normal.top();
  // QRect::right() is one less than left plus width, so the edges are computed: left 100 and width
  // 800 give 900, not 899.
  placement.right = normal.left() + normal.width();
  placement.bottom = normal.top() + normal.height();
  SaveWindowPlacement(app_.profile(), placement);
  app_.profile().WriteString("WindowPos", "Zoom", sheet_zoom_.ToString());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // Set before OnClose, so a close that arrives while the documents are being closed is accepted
  // without doing the work twice.
  closing_ = true;
  OnClose();
  event->accept();
  // A window that was never shown does not end the event loop by closing.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The base class has handled the event by now; the resident mode then learns of a minimised,
  // maximised or restored window.
  if (event->type() == QEvent::WindowStateChange) app_.resident().OnSize(*this);
}

void CMainFrame::showEvent(QShowEvent* event) {
  // Stays set when the window is hidden later, so OnClose still saves the place of a window that
  // was shown once.
  ever_shown_ = true;
  QMainWindow::showEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (accept_drops_ && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  // Tested again because the flag may have changed since the drag entered the window.
  if (!accept_drops_) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  activateWindow();
  // Files are opened one after another in the order dropped; addresses that are not local files
  // are passed over.
  for (const QUrl& url : urls)
    if (url.isLocalFile()) app_.OpenDocumentFile(url.toLocalFile().toStdString());
  UpdateCommandUI();
}

void CMainFrame::OnHelp() {
  // The manual is installed beside the program; the desktop's browser shows it.
  const QString path = QApplication::applicationDirPath() + "/folvet.html";
  if (QFileInfo::exists(path)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return;
  }
  // Without the manual the user gets the file-not-found message with the path that was tried.
  app_.dialogs().ShowError(
      res::FormatString(res::LoadString(res::IDS_FILE_NOT_FOUND), path.toStdString()), this);
}

}  // namespace folvet
