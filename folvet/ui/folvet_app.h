// CFolvetApp: the application object. It owns the current output set (m_dlgDeviceSet),
// the open documents, the main frame and the recent-file list; it runs the start-up
// sequence with the command line, opens documents through one routine, routes commands
// (active view, its document, main frame, application) and handles the application's
// own commands. It owns the printing object and resident mode and hands the views and
// documents what they use. Registry, printers and dialogs are borrowed and must outlive
// it. User-interface thread only.
#pragma once

#include <QTemporaryDir>

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folvet/app/cmd_target.h"
#include "folvet/app/command_line.h"
#include "folvet/app/recent_file_list.h"
#include "folvet/app/resident.h"
#include "folvet/outputset/device_set_dlg.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/tray_icon.h"
#include "platform/profile.h"

class QWidget;

namespace folvet {

class CMainFrame;
class CChildFrame;
class CFolvetPrinting;
class CFolvetView;
class Dialogs;
class DocHost;
class ResidentMode;

// SW_ show command numbers that mean something to the main window.
enum ShowCommand {
  kSwHide = 0,
  kSwNormal = 1,
  kSwShowMinimized = 2,
  kSwShowMaximized = 3,
  kSwShowNoActivate = 4,
  kSwShow = 5,
  kSwMinimize = 6,
  kSwShowMinNoActive = 7,
  kSwShowNA = 8,
  kSwRestore = 9,
};

// The show command the program was started with: WINDOW_SHOW_COMMAND (a SW_ number),
// removed from the environment so programs started later do not inherit it. Normal
// when absent or not a number.
int TakeShowCommandFromEnvironment();

class CFolvetApp : public QObject,
                   public CCmdTarget,
                   public DocumentOwner,
                   private CommandLineHost {
  Q_OBJECT
  // First, so the output set can keep a reference to it.
  platform::AppProfile profile_;

 public:
  // printers: the printer system the output sets measure with (jobs always go through
  // Qt's). env: the file system resident mode watches through (borrowed).
  CFolvetApp(platform::Registry& registry, PrinterSystem& printers, Dialogs& dialogs,
             platform::Env& env = platform::DefaultEnv());
  ~CFolvetApp() override;

  // The start-up sequence: factory sets, main window and placement, command line (args[0]
  // is the program), resident flag, and showing the window unless "/Quit" was given.
  // tray_shell: the notification area (nullptr: the desktop's). False: end at once.
  bool InitInstance(const std::vector<std::string>& args, int show_command,
                    std::unique_ptr<TrayShell> tray_shell = nullptr);

  // Opens a file as a document (or activates it when it is open already); a failure is
  // reported to the user and gives nullptr.
  DocHost* OpenDocumentFile(const std::string& path);
  // Reads the file open on `fd` (not owned; `size` bytes, last written at `mtime`
  // seconds) as the document of `path`: a document of that path that is open already is
  // read again. A failure is reported to the user and gives nullptr.
  DocHost* OpenDocumentFile(const std::string& path, int fd, std::uint64_t size,
                            std::int64_t mtime);
  // Closes every window of the document and destroys it. Documents never ask to save.
  void CloseDocument(DocHost* doc) override;
  void CloseAllDocuments();
  const std::vector<std::unique_ptr<DocHost>>& documents() const { return documents_; }
  // Another window on the document (the new-window command).
  CChildFrame* CreateFrame(DocHost& doc);
  // Called by a child frame that is going away.
  void OnFrameClosed(CChildFrame* frame);

  CFolvetView* GetActiveView() const;
  DocHost* GetActiveDocument() const;

  // Carries a command out through the route when its update handler enables it.
  void OnCommand(int id);
  // The state the route gives a command (disabled when no target handles it).
  CCmdUI UpdateCommand(int id);
  bool OnCmdMsg(int id, CCmdUI* ui) override;
  // A document's lines were read again: the states of the commands may have changed.
  void DocumentRead() override { emit commandStateChanged(); }
  // The settings command `id` from a document's route, over the main window.
  bool RunDocumentSettings(int id) override;

  // Prints a view's document, without dialogs when quiet; true when the printer took
  // the job. A quiet job that printed nothing and told nobody why (its printer is gone)
  // says "印刷ｼﾞｮﾌﾞを開始できませんでした。".
  bool PrintView(CFolvetView& view, bool quiet);
  // The command line of the start-up could not open a file or printed nothing.
  bool command_line_failed() const { return command_line_failed_; }

  // The settings commands; true when the dialog ended with OK.
  bool RunSettingsCommand(int id, QWidget* parent);

  void OnFileOpen();
  void OnClipboardFile();
  void OnAbout();
  void OnToggleResident();
  void OnOpenRecentFile(int index);

  CFolvetPrinting& printing() { return *printing_; }

 signals:
  // A command was carried out, or a document was opened, closed or read again: the
  // update handlers may give other states now.
  void commandStateChanged();

 public:
  ResidentMode& resident() { return *resident_; }
  Dialogs& dialogs() { return dialogs_; }

  const platform::AppProfile& profile() const { return profile_; }
  RecentFileList& recent_files() { return recent_; }

  CMainFrame* m_pMainWnd = nullptr;
  CDeviceSetDlg m_dlgDeviceSet;
  bool m_bResident = false;
  int m_nCmdShow = kSwNormal;

 private:
  // CommandLineHost
  void LoadSet(const std::string& name) override;
  void* OpenDocument(const std::string& path) override;
  bool PrintFirstView(void* document, bool quiet) override;
  void CloseDocument(void* document) override;
  bool IsExistingFile(const std::string& path) override;
  void* OpenStandardInput(const std::string& title) override;
  // A folder of this run's own for standard input's text and a PDF bound for standard
  // output, made when first needed; empty when it cannot be made.
  std::string RunFolder();

  void DocumentCountChanged();
  // The open document of an absolute path that has a window, activated; nullptr if none.
  DocHost* ActivateOpenDocument(const std::string& path);
  // Takes a document that has read its file: recent files, a window.
  DocHost* AddDocument(std::unique_ptr<DocHost> doc, const std::string& path);

  Dialogs& dialogs_;
  QtPrinterSystem job_printers_;
  RecentFileList recent_;
  CommandMap commands_;
  std::vector<std::unique_ptr<DocHost>> documents_;
  std::unique_ptr<CFolvetPrinting> printing_;
  std::unique_ptr<ResidentMode> resident_;
  bool command_line_failed_ = false;
  bool pdf_to_stdout_ = false;  // -o -: each printed PDF goes to standard output
  std::unique_ptr<QTemporaryDir> run_folder_;
};

}  // namespace folvet
