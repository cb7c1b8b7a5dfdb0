// The main window in-process (offscreen): caption and tip, menus switching with the
// documents, command routing and update rules, sheet navigation and scrolling, the
// clipboard file and the recent-file list.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QWindow>

#include <QLineEdit>

#include "folvet/res/resource.h"
#include "folvet/ui/child_frame.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

using testing::AppFixture;

// Answers the settings dialogs as a user would: the layout dialog gets `typed` (control
// id, text) in its edits and then OK or Cancel; the font dialog gets OK or Cancel; the
// printer dialog keeps its printer or is cancelled.
void AnswerSettings(test_support::ScriptedDialogs& dialogs, bool ok,
                    std::vector<std::pair<int, std::string>> typed = {}) {
  dialogs.exec = [ok, typed](QDialog& dlg) {
    if (auto* layout = qobject_cast<CLayoutDialog*>(&dlg)) {
      for (const auto& [id, text] : typed)
        layout->ControlAs<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    if (ok)
      dlg.accept();
    else
      dlg.reject();
  };
  dialogs.printer = [ok](const PrintDlgData&) -> std::optional<PrinterIdentity> {
    if (!ok) return std::nullopt;
    PrinterIdentity same;
    same.Device = BuiltInPdfPrinterSystem::kDeviceName;
    return same;
  };
}

TEST(MainFrameTest, PlacementIsSavedOnlyFromAWindowThatWasShown) {
  {
    AppFixture f;
    ASSERT_TRUE(f.Start({"/Quit"}));  // closes once the event loop runs; never shown
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.app->m_pMainWnd->ever_shown());
    f.app->m_pMainWnd->close();
    EXPECT_EQ(f.app->profile().GetString("WindowPos", "Value", "absent"), "absent");
  }
  AppFixture f;
  ASSERT_TRUE(f.Start());
  f.app->m_pMainWnd->setGeometry(40, 50, 700, 500);
  f.app->m_pMainWnd->showMaximized();
  QCoreApplication::processEvents();
  f.app->m_pMainWnd->close();
  // Saved as shown (5), with the normal rectangle, also from a maximised window.
  EXPECT_EQ(f.app->profile().GetString("WindowPos", "Value", ""), "0,5,-1,-1,-1,-1,40,50,740,550");
}

TEST(MainFrameTest, CaptionAndTipNameTheCurrentSet) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  EXPECT_EQ(f.app->m_pMainWnd->WindowText(), "Folvet to Default");
  EXPECT_EQ(f.app->m_pMainWnd->windowTitle().toStdString(), "Folvet to Default");
  EXPECT_EQ(f.app->m_pMainWnd->tray_icon().data().szTip, "Folvet to Default");
  f.app->m_dlgDeviceSet.LoadSet("A4PortSmall");
  EXPECT_EQ(f.app->m_pMainWnd->WindowText(), "Folvet to A4PortSmall");
  EXPECT_EQ(f.tray->calls.back().data.szTip, "Folvet to A4PortSmall");
}

TEST(MainFrameTest, DocumentTitleJoinsTheCaptionOnlyWhenNotMaximised) {
  AppFixture f;
  ASSERT_TRUE(f.Start({f.WriteLines("notes.txt", 3)}));
  CMainFrame& frame = *f.app->m_pMainWnd;
  CChildFrame* child = frame.MDIGetActive();
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->isMaximized());  // documents always open maximised
  EXPECT_EQ(frame.WindowText(), "Folvet to Default");
  child->showNormal();
  frame.OnUpdateFrameTitle(true);
  EXPECT_EQ(frame.WindowText(), "Folvet to Default - notes.txt");
  // A second window on the same document opens maximised as well.
  f.app->OnCommand(res::ID_WINDOW_NEW);
  EXPECT_TRUE(frame.MDIGetActive()->isMaximized());
  EXPECT_EQ(frame.MDIGetActive()->windowTitle().toStdString(), "notes.txt:2");
}

TEST(MainFrameTest, MenuFollowsTheOpenDocuments) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  CMainFrame& frame = *f.app->m_pMainWnd;
  EXPECT_EQ(frame.menu_resource(), res::IDR_MAINFRAME);
  DocHost* a = f.app->OpenDocumentFile(f.WriteLines("a.txt", 1));
  DocHost* b = f.app->OpenDocumentFile(f.WriteLines("b.txt", 1));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(frame.menu_resource(), res::IDR_FOLVETTYPE);
  EXPECT_EQ(frame.MenuPopup(3)->title().toStdString(), "ｳｨﾝﾄﾞｳ(&W)");
  // Opening an open file again activates it instead of reading it twice.
  EXPECT_EQ(f.app->OpenDocumentFile(f.dir.filePath("a.txt").toStdString()), a);
  EXPECT_EQ(f.app->documents().size(), 2u);
  EXPECT_EQ(f.app->GetActiveDocument(), a);
  f.app->OnCommand(res::ID_FILE_CLOSE);  // reaches the active document
  EXPECT_EQ(f.app->documents().size(), 1u);
  EXPECT_EQ(frame.menu_resource(), res::IDR_FOLVETTYPE);
  f.app->CloseDocument(b);
  EXPECT_EQ(frame.menu_resource(), res::IDR_MAINFRAME);
  // Without documents the document commands are disabled: nobody in the route has them.
  for (int id : {res::ID_FILE_CLOSE, res::ID_NEXT_SHEET, res::ID_PREV_SHEET, res::ID_LINE_BELOW})
    EXPECT_FALSE(f.app->UpdateCommand(id).enabled) << id;
  EXPECT_TRUE(f.app->UpdateCommand(res::ID_FILE_OPEN).enabled);
}

TEST(MainFrameTest, MissingFileIsReportedAndTheLineGoesOn) {
  AppFixture f;
  // Relative: an absolute path that does not exist would name an output set.
  const std::string missing = "no such folder/gone.txt";
  ASSERT_TRUE(f.Start({missing, f.WriteLines("here.txt", 2)}));
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0],
            QDir::current().absoluteFilePath(QString::fromStdString(missing)).toStdString() +
                " が見つかりませんでした。");
  ASSERT_EQ(f.app->documents().size(), 1u);
  EXPECT_EQ(f.app->documents()[0]->GetTitle(), "here.txt");
}

// The document says why it cannot open a file; the user reads it in the program's words.
TEST(MainFrameTest, FileThatCannotBeOpenedIsReportedWithTheReason) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  const std::string folder = f.dir.path().toStdString();
  EXPECT_EQ(f.app->OpenDocumentFile(folder), nullptr);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], folder + " を開けません。通常のファイルではありません。");
  EXPECT_TRUE(f.app->documents().empty());
}

TEST(MainFrameTest, SheetCommandsFollowTheEnableRules) {
  struct Case {
    int lines;
    int page;
    bool prev, next;
  };
  // A4Port: 64 lines a sheet.
  const Case cases[] = {
      {0, 0, false, false}, {64, 0, false, false}, {129, 0, false, true},
      {129, 1, true, true}, {129, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lines << " lines, page " << c.page);
    AppFixture f;
    ASSERT_TRUE(f.Start({"/A4Port", f.WriteLines("t.txt", c.lines)}));
    CFolvetView* view = f.app->GetActiveView();
    ASSERT_TRUE(view);
    for (int i = 0; i < c.page; ++i) f.app->OnCommand(res::ID_NEXT_SHEET);
    EXPECT_EQ(view->m_nPage, c.page);
    EXPECT_EQ(f.app->UpdateCommand(res::ID_PREV_SHEET).enabled, c.prev);
    EXPECT_EQ(f.app->UpdateCommand(res::ID_NEXT_SHEET).enabled, c.next);
    // The menu item, the button and the key share one action, so they agree.
    f.app->m_pMainWnd->UpdateCommandUI();
    EXPECT_EQ(f.app->m_pMainWnd->ActionFor(res::ID_NEXT_SHEET)->isEnabled(), c.next);
  }
}

TEST(MainFrameTest, DisabledCommandIsNotCarriedOut) {
  AppFixture f;
  ASSERT_TRUE(f.Start({"/A4Port", f.WriteLines("t.txt", 10)}));
  CFolvetView* view = f.app->GetActiveView();
  f.app->OnCommand(res::ID_NEXT_SHEET);
  f.app->OnCommand(res::ID_PREV_SHEET);
  EXPECT_EQ(view->m_nPage, 0);
}

TEST(MainFrameTest, ShrinkingLayoutLeavesTheViewBeyondTheLastSheet) {
  AppFixture f;
  // 124 lines a column, 248 a sheet.
  AnswerSettings(f.dialogs, true, {{IDC_DAN, "2"}, {IDC_ROW, "130"}});
  ASSERT_TRUE(f.Start({"/A4Port", f.WriteLines("t.txt", 300)}));
  CFolvetView* view = f.app->GetActiveView();
  ASSERT_EQ(view->GetDocument()->doc().m_nSheets, 5);
  for (int i = 0; i < 4; ++i) f.app->OnCommand(res::ID_NEXT_SHEET);
  ASSERT_EQ(view->m_nPage, 4);
  // The layout command reaches the active document first, which reads its file again.
  f.app->OnCommand(res::ID_LAYOUT_SETTINGS);
  EXPECT_EQ(f.dialogs.asked, std::vector<std::string>{"exec:CLayoutDialog"});
  EXPECT_EQ(view->GetDocument()->doc().m_nSheets, 2);
  EXPECT_EQ(view->m_nPage, 4);
  EXPECT_FALSE(f.app->UpdateCommand(res::ID_NEXT_SHEET).enabled);
  std::vector<int> pages;
  while (f.app->UpdateCommand(res::ID_PREV_SHEET).enabled && view->m_nPage > 1) {
    f.app->OnCommand(res::ID_PREV_SHEET);
    pages.push_back(view->m_nPage);
  }
  EXPECT_EQ(pages, (std::vector<int>{3, 2, 1}));
  EXPECT_FALSE(f.app->UpdateCommand(res::ID_NEXT_SHEET).enabled);
}

TEST(MainFrameTest, SettingsCommandWithoutDocumentGoesToTheApplication) {
  AppFixture f;
  AnswerSettings(f.dialogs, true);
  ASSERT_TRUE(f.Start());
  for (int id : {res::ID_LAYOUT_SETTINGS, res::ID_FONT_SETTINGS, res::ID_PRINTER_SETTINGS})
    f.app->OnCommand(id);
  EXPECT_EQ(f.dialogs.asked,
            (std::vector<std::string>{"exec:CLayoutDialog", "exec:SetupFont", "printer"}));
  // Cancel in a document leaves its lines alone.
  AnswerSettings(f.dialogs, false, {{IDC_DAN, "2"}});
  DocHost* doc = f.app->OpenDocumentFile(f.WriteLines("t.txt", 100));
  const int sheets = doc->doc().m_nSheets;
  f.app->OnCommand(res::ID_LAYOUT_SETTINGS);
  EXPECT_EQ(doc->doc().m_nSheets, sheets);
}

TEST(MainFrameTest, ScrollKeysAndSheetStepsKeepThePosition) {
  AppFixture f;
  ASSERT_TRUE(f.Start({"/A4Port", f.WriteLines("t.txt", 200)}));
  CMainFrame& frame = *f.app->m_pMainWnd;
  frame.resize(640, 480);
  frame.show();
  for (int i = 0; i < 50 && !frame.windowHandle()->isExposed(); ++i) QApplication::processEvents();
  CFolvetView* view = f.app->GetActiveView();
  view->viewport()->repaint();  // the first paint sets the scroll steps
  const int window_height = view->viewport()->height();
  EXPECT_EQ(view->PageStep().y(), window_height);
  // One line step is one line pitch: 41 units at the screen's resolution.
  EXPECT_EQ(view->LineStep().y(), qRound(41 * view->logicalDpiY() / 254.0));

  f.app->OnCommand(res::ID_LINE_ABOVE);  // at the top: nothing moves
  EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 0));
  f.app->OnCommand(res::ID_PAGE_BELOW);
  EXPECT_EQ(view->GetScrollPosition().y(), window_height);
  f.app->OnCommand(res::ID_LINE_RIGHT);
  EXPECT_EQ(view->GetScrollPosition().x(), view->LineStep().x());

  view->ScrollToPosition(
      {view->horizontalScrollBar()->maximum(), view->verticalScrollBar()->maximum()});
  const QPoint bottom_right = view->GetScrollPosition();
  f.app->OnCommand(res::ID_NEXT_SHEET);
  EXPECT_EQ(view->m_nPage, 1);
  EXPECT_EQ(view->GetScrollPosition(), bottom_right);
  f.app->OnCommand(res::ID_PAGE_BELOW);  // already at the bottom edge
  EXPECT_EQ(view->GetScrollPosition(), bottom_right);
}

// A key the view gets itself: a sheet command's key arrives there when its command is
// disabled (an enabled one is taken by the command's shortcut first).
void PressKey(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(view, &press);
}

TEST(MainFrameTest, SheetKeysNeverScrollAndReachTheEnds) {
  AppFixture f;
  ASSERT_TRUE(f.Start({"/A4Port", f.WriteLines("t.txt", 64 * 4 + 1)}));  // 5 sheets
  CMainFrame& frame = *f.app->m_pMainWnd;
  frame.resize(640, 480);
  frame.show();
  for (int i = 0; i < 50 && !frame.windowHandle()->isExposed(); ++i) QApplication::processEvents();
  CFolvetView* view = f.app->GetActiveView();
  view->viewport()->repaint();
  auto sheets = [&] {
    frame.UpdateCommandUI();
    return frame.findChild<QLabel*>("sheets")->text().toStdString();
  };
  EXPECT_EQ(sheets(), "1 / 5");
  const QPoint top = view->GetScrollPosition();
  // On the first sheet PageUp is disabled: nothing happens, nothing scrolls.
  PressKey(view, Qt::Key_PageUp);
  EXPECT_EQ(view->m_nPage, 0);
  EXPECT_EQ(view->GetScrollPosition(), top);
  PressKey(view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view->m_nPage, 4);
  EXPECT_EQ(view->GetScrollPosition(), top);
  EXPECT_EQ(sheets(), "5 / 5");
  // On the last sheet PageDown is disabled.
  PressKey(view, Qt::Key_PageDown);
  EXPECT_EQ(view->m_nPage, 4);
  EXPECT_EQ(view->GetScrollPosition(), top);
  PressKey(view, Qt::Key_PageUp);
  EXPECT_EQ(view->m_nPage, 3);
  f.app->OnCommand(res::ID_FIRST_SHEET);
  EXPECT_EQ(view->m_nPage, 0);
  EXPECT_FALSE(f.app->UpdateCommand(res::ID_FIRST_SHEET).enabled);
  EXPECT_TRUE(f.app->UpdateCommand(res::ID_LAST_SHEET).enabled);
  // The keys are bound to the commands.
  EXPECT_TRUE(frame.ActionFor(res::ID_LAST_SHEET)->shortcuts().contains(QKeySequence("Ctrl+End")));
  EXPECT_TRUE(
      frame.ActionFor(res::ID_FIRST_SHEET)->shortcuts().contains(QKeySequence("Ctrl+Home")));
}

TEST(MainFrameTest, DocumentWindowsStayMaximisedWhenOneCloses) {
  AppFixture f;
  ASSERT_TRUE(f.Start({f.WriteLines("a.txt", 3), f.WriteLines("b.txt", 3), f.WriteLines("c.txt", 3),
                       f.WriteLines("d.txt", 3)}));
  CMainFrame& frame = *f.app->m_pMainWnd;
  frame.resize(800, 600);
  frame.show();
  for (int i = 0; i < 50 && !frame.windowHandle()->isExposed(); ++i) QApplication::processEvents();
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  settle();
  // By the user (the document window's close box), then by the close command.
  for (bool by_user : {true, false}) {
    SCOPED_TRACE(by_user ? "closed by the user" : "closed by the program");
    CChildFrame* active = frame.MDIGetActive();
    ASSERT_TRUE(active);
    ASSERT_TRUE(active->isMaximized());
    if (by_user)
      active->close();
    else
      f.app->CloseDocument(&active->document());
    settle();
    CChildFrame* next = frame.MDIGetActive();
    ASSERT_TRUE(next);
    EXPECT_NE(next, active);
    EXPECT_TRUE(next->isMaximized());
    EXPECT_GT(next->width(), 400);
  }
}

TEST(MainFrameTest, ClipboardTextBecomesADocumentAndTheFileGoes) {
  AppFixture f;
  qputenv("TMPDIR", f.dir.path().toUtf8());
  ASSERT_TRUE(f.Start());
  QGuiApplication::clipboard()->setText("abc");
  f.app->OnCommand(res::ID_FILE_CLIPBOARD);
  ASSERT_EQ(f.app->documents().size(), 1u);
  const DocHost& doc = *f.app->documents()[0];
  EXPECT_EQ(doc.GetTitle().rfind("CLIP", 0), 0u) << doc.GetTitle();
  ASSERT_EQ(doc.doc().m_lines.size(), 1u);
  EXPECT_EQ(doc.doc().m_lines[0], "abc");
  EXPECT_TRUE(QDir(f.dir.path()).entryList({"CLIP*"}, QDir::Files).isEmpty());

  // Japanese lines with CR LF read as a file with that text would.
  QGuiApplication::clipboard()->setText("日本\r\n語");
  f.app->OnCommand(res::ID_FILE_CLIPBOARD);
  ASSERT_EQ(f.app->documents().size(), 2u);
  const DocHost& jp = *f.app->documents()[1];
  ASSERT_EQ(jp.doc().m_lines.size(), 2u);
  EXPECT_EQ(jp.doc().m_lines[0], "日本");  // a UTF-8 document
  EXPECT_EQ(jp.doc().m_lines[1], "語");
  EXPECT_STREQ(jp.doc().code_page().Name(), "UTF-8");

  // Nothing for an empty clipboard or one without text.
  QGuiApplication::clipboard()->clear();
  f.app->OnCommand(res::ID_FILE_CLIPBOARD);
  auto* image_only = new QMimeData;
  image_only->setImageData(QImage(4, 4, QImage::Format_RGB32));
  QGuiApplication::clipboard()->setMimeData(image_only);
  f.app->OnCommand(res::ID_FILE_CLIPBOARD);
  EXPECT_EQ(f.app->documents().size(), 2u);
  qunsetenv("TMPDIR");
}

TEST(MainFrameTest, RecentFilesKeepFourInTheRegistry) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(f.WriteLines("r" + std::to_string(i) + ".txt", 1));
  for (const std::string& p : paths) f.app->OpenDocumentFile(p);
  platform::AppProfile profile(*f.registry, "Software\\By Oskavi\\Folvet");
  EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), paths[4]);
  EXPECT_EQ(profile.GetString("Recent File List", "File4", ""), paths[1]);
  EXPECT_EQ(f.app->recent_files().paths().size(), 4u);
  // An entry whose file is gone leaves the list when chosen.
  f.app->CloseAllDocuments();
  QFile::remove(QString::fromStdString(paths[4]));
  f.app->OnCommand(res::ID_FILE_MRU_FILE1);
  EXPECT_EQ(f.app->recent_files().paths().front(), paths[3]);
  EXPECT_FALSE(f.app->UpdateCommand(res::ID_FILE_MRU_FILE4).enabled);
}

TEST(MainFrameTest, OpenCommandUsesTheOneOpeningRoutine) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  const std::string path = f.WriteLines("picked.txt", 4);
  f.dialogs.open_file = [path] { return path; };
  f.app->OnCommand(res::ID_FILE_OPEN);
  ASSERT_EQ(f.app->documents().size(), 1u);
  f.dialogs.open_file = [] { return std::string(); };  // cancel
  f.app->OnCommand(res::ID_FILE_OPEN);
  EXPECT_EQ(f.app->documents().size(), 1u);
}

// Menu and tool bar states change with what they follow, not at a later idle moment:
// nothing here lets an event loop run.
TEST(MainFrameTest, ActionsFollowTheDocumentsAtOnce) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  CMainFrame& frame = *f.app->m_pMainWnd;
  const std::string grows = f.WriteLines("grows.txt", 10);
  DocHost* doc = f.app->OpenDocumentFile(grows);
  ASSERT_NE(doc, nullptr);
  QAction* next = frame.ActionFor(res::ID_NEXT_SHEET);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->isEnabled()) << "one sheet";
  // The file grows and is read again.
  f.WriteLines("grows.txt", 2000);
  doc->Reload();
  ASSERT_GT(doc->doc().m_nSheets, 1);
  EXPECT_TRUE(next->isEnabled());
  // Another document's window comes to the front, then the first one again.
  QMdiSubWindow* first = frame.mdi_area()->activeSubWindow();
  ASSERT_NE(f.app->OpenDocumentFile(f.WriteLines("short.txt", 3)), nullptr);
  EXPECT_FALSE(next->isEnabled());
  frame.mdi_area()->setActiveSubWindow(first);
  EXPECT_TRUE(next->isEnabled());
  // A sheet step from the view's own keys.
  f.app->OnCommand(res::ID_LAST_SHEET);
  EXPECT_FALSE(next->isEnabled());
}

TEST(MainFrameTest, ResidentToggleIsStoredAndChecked) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  EXPECT_FALSE(f.app->UpdateCommand(res::ID_TOGGLE_RESIDENT).checked);
  f.app->OnCommand(res::ID_TOGGLE_RESIDENT);
  EXPECT_TRUE(f.app->UpdateCommand(res::ID_TOGGLE_RESIDENT).checked);
  platform::AppProfile profile(*f.registry, "Software\\By Oskavi\\Folvet");
  EXPECT_EQ(profile.GetInt("Loop", "Enable", 0), 1);
}

TEST(MainFrameTest, TrayReleasesReachTheFrame) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  CMainFrame& frame = *f.app->m_pMainWnd;
  frame.showMinimized();
  EXPECT_EQ(frame.OnTrayNotify(res::IDR_TRAYMENU, res::WM_LBUTTONUP), 1);
  EXPECT_FALSE(frame.isMinimized());
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.OnTrayNotify(res::IDR_TRAYMENU, res::WM_RBUTTONUP), 1);
  EXPECT_EQ(frame.tray_menu()->defaultAction(), frame.ActionFor(res::ID_FILE_OPEN));
  frame.tray_menu()->hide();
  // A click on the icon itself takes the same way.
  frame.showMinimized();
  f.tray->Click(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(frame.isMinimized());
  EXPECT_TRUE(frame.isVisible());
}

}  // namespace
}  // namespace folvet
