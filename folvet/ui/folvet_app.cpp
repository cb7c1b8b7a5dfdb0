/*
 * Builds the application, runs its start-up sequence, and opens, shows, prints and closes
 * documents. Files and standard input all reach a DocHost that is read before it joins documents_
 * and gets a child window; the child windows hold references to that DocHost, so views are
 * detached before it is destroyed. Commands run along one route, first to ask their state and then
 * to carry them out, and commandStateChanged tells listeners to ask again. The main window must
 * exist before a document is opened, because AddDocument makes no window without it. The command
 * line works through the same open and print routines as the menus.
 */
#include "folvet/ui/folvet_app.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMimeData>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "folvet/app/app_settings.h"
#include "folvet/print/standard_streams.h"
#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/child_frame.h"
#include "folvet/ui/dialogs/about_dialog.h"
#include "folvet/ui/dialogs/dialogs.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/dialogs/printer_setup.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"
#include "folvet/ui/print/printing.h"
#include "folvet/ui/resident_mode.h"
#include "platform/files.h"

namespace folvet {

// The text must be a whole decimal number from 0 to 11: "3" gives 3, while "3x", "12", "-1" and an
// empty value all leave kSwNormal. The variable is removed even when its text was rejected.
int TakeShowCommandFromEnvironment() {
  int show = kSwNormal;
  if (const char* text = std::getenv("WINDOW_SHOW_COMMAND")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 0 && value <= 11) show = static_cast<int>(value);
    // getenv's pointer refers to the environment itself, so text is parsed before this call and
    // not read after it.
    unsetenv("WINDOW_SHOW_COMMAND");
  }
  return show;
}

// Members are built in the order the class declares them, not the order written here: profile_
// comes before the sets that use it, and job_printers_ before printing_, which is handed a
// reference to it.
CFolvetApp::CFolvetApp(platform::Registry& registry, PrinterSystem& printers, Dialogs& dialogs,
                       platform::Env& env)
    : profile_(registry, ProfileKeyPath()),
      m_dlgDeviceSet(profile_, printers),
      dialogs_(dialogs),
      recent_(profile_),
      printing_(std::make_unique<CFolvetPrinting>(*this, job_printers_, dialogs)),
      resident_(std::make_unique<ResidentMode>(*this, env)) {
  // The handler is in place before the main window exists and may outlast it, hence the test.
  m_dlgDeviceSet.SetTitleChangedHandler([this] {
    if (m_pMainWnd) m_pMainWnd->OnUpdateFrameTitle(true);
  });
  commands_.On(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
  commands_.On(res::ID_FILE_CLIPBOARD, [this] { OnClipboardFile(); });
  commands_.On(res::ID_APP_ABOUT, [this] { OnAbout(); });
  commands_.On(
      res::ID_TOGGLE_RESIDENT, [this] { OnToggleResident(); },
      [this](CCmdUI& ui) { ui.SetCheck(m_bResident); });
  // The same ids are registered in each DocHost, which stands earlier in the route. These handlers
  // therefore serve when no document is active, and no file is read again after OK.
  for (int id : {res::ID_LAYOUT_SETTINGS, res::ID_FONT_SETTINGS, res::ID_PRINTER_SETTINGS})
    commands_.On(id, [this, id] { RunSettingsCommand(id, m_pMainWnd); });
  commands_.On(res::ID_FILE_PRINT_SETUP, [this] { printing_->OnFilePrintSetup(m_pMainWnd); });
  // The distance from the first id is the index into the recent list. With two paths stored,
  // indexes 0 and 1 are enabled and 2 and 3 are not.
  commands_.OnRange(
      res::ID_FILE_MRU_FILE1, res::ID_FILE_MRU_FILE4,
      [this](int id) { OnOpenRecentFile(id - res::ID_FILE_MRU_FILE1); },
      [this](int id, CCmdUI& ui) {
        ui.Enable(id - res::ID_FILE_MRU_FILE1 < static_cast<int>(recent_.paths().size()));
      });
}

// The main window is still set while the documents close, so that their child windows can be found
// and taken out of its area.
CFolvetApp::~CFolvetApp() {
  // Views refer to their documents: close the windows before the documents go.
  CloseAllDocuments();
  delete m_pMainWnd;
  // Callbacks test this pointer, so it must not keep the address of the deleted window.
  m_pMainWnd = nullptr;
  // Resident mode watches the frame; it goes after it.
  resident_.reset();
  printing_.reset();
}

bool CFolvetApp::InitInstance(const std::vector<std::string>& args, int show_command,
                              std::unique_ptr<TrayShell> tray_shell) {
  m_nCmdShow = show_command;
  // Comes before the command line, since each file opened there is added to this list and the list
  // written back.
  recent_.ReadList();

  m_pMainWnd = new CMainFrame(*this, std::move(tray_shell));
  // The frame is made before the command line runs because documents opened there need its MDI
  // area. Without it start-up ends here.
  if (!m_pMainWnd->LoadFrame()) {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    return false;
  }

  // The saved rectangle is applied now; the window becomes visible only at the end, so
  // a "/Quit" run (printing from a script) never flashes a window.
  if (const auto stored = LoadWindowPlacement(profile_)) {
    // ScreenArea takes the edge past the last pixel, so right and bottom are computed as start
    // plus size. For a screen at 0 that is 1920 wide this gives 1920, where QRect::right() would
    // give 1919.
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect area = screen->availableGeometry();
      screens.push_back(
          {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    }
    const WindowPlacement placement = KeepTitleBarOnScreen(*stored, screens);
    m_pMainWnd->setGeometry(placement.left, placement.top, placement.right - placement.left,
                            placement.bottom - placement.top);
  }
  m_pMainWnd->DragAcceptFiles(true);

  // Asked before the install call, so that it tells what this start found.
  const bool first_start = !m_dlgDeviceSet.FactorySetsInstalled();
  m_dlgDeviceSet.InstallFactorySets();
  if (first_start) m_dlgDeviceSet.InstallReadableDefault();
  // Loads "Default" itself when the line chose no set.
  // args[0] is the program itself; the line proper follows it.
  const std::vector<std::string> line(args.empty() ? args.begin() : args.begin() + 1, args.end());
  // The start-up shell has answered --help, --version, --list-sets and usage errors.
  const ProgramOptions options = ParseProgramOptions(line, StandardInputHasText());
  // For "-" the job prints to stdout.pdf in the run folder, and PrintFirstView copies that file to
  // standard output once the job is over.
  pdf_to_stdout_ = options.output == "-";
  std::string output = options.output;
  if (pdf_to_stdout_) output = RunFolder().empty() ? "" : RunFolder() + "/stdout.pdf";
  // Must be set before RunProgramOptions, which may print straight away.
  printing_->SetQuietTarget(output, options.printer);
  // What goes wrong on the command line is also written to standard error, for scripts.
  dialogs_.SetMessageBoxEcho(true);
  const CommandLineResult result = RunProgramOptions(options, *this);
  dialogs_.SetMessageBoxEcho(false);
  command_line_failed_ = result.failed;
  m_pMainWnd->OnUpdateFrameTitle(true);

  m_bResident = LoadResidentFlag(profile_);

  if (result.quit_at_end) {
    CMainFrame* frame = m_pMainWnd;
    // Queued, so the close happens from the event loop and not while this method still uses the
    // window below. With the frame as context object, the call is dropped if the frame is
    // destroyed first.
    QMetaObject::invokeMethod(
        frame, [frame] { frame->close(); }, Qt::QueuedConnection);
  } else {
    m_pMainWnd->ShowWindow(m_nCmdShow);
  }
  m_pMainWnd->UpdateCommandUI();
  return true;
}

// --- documents ------------------------------------------------------------------

namespace {
// Prefers the text for the status; a status without one gets the general message with the path in
// it.
void ReportOpenFailure(Dialogs& dialogs, QWidget* parent, const platform::Status& status,
                       const std::string& path) {
  const std::string text = res::StatusText(status);
  dialogs.ShowError(
      text.empty() ? res::FormatString(res::LoadString(res::IDS_FILE_OPEN_FAILED), path) : text,
      parent);
}
}  // namespace

// Compares paths as plain strings, so callers pass absolute ones. Symbolic links are not resolved:
// a file reached by two names opens as two documents. A document without views is passed over.
DocHost* CFolvetApp::ActivateOpenDocument(const std::string& path) {
  for (const auto& doc : documents_) {
    if (doc->doc().GetPathName() == path && !doc->views().empty()) {
      for (QMdiSubWindow* w : m_pMainWnd->mdi_area()->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (frame && &frame->document() == doc.get()) {
          frame->ActivateFrame();
          break;
        }
      }
      return doc.get();
    }
  }
  return nullptr;
}

DocHost* CFolvetApp::OpenDocumentFile(const std::string& path_in) {
  const std::string path =
      QFileInfo(QString::fromStdString(path_in)).absoluteFilePath().toStdString();
  if (DocHost* open = ActivateOpenDocument(path)) return open;
  if (!platform::FileExists(path)) {
    dialogs_.ShowError(res::FormatString(res::LoadString(res::IDS_FILE_NOT_FOUND), path),
                       m_pMainWnd);
    return nullptr;
  }
  // Owned locally until the read succeeds, so a failed open leaves no document, window or
  // recent-list entry behind.
  auto doc = std::make_unique<DocHost>(*this, m_dlgDeviceSet);
  const platform::Status status = doc->doc().OnOpenDocument(path, m_dlgDeviceSet.Set());
  if (!status.ok()) {
    ReportOpenFailure(dialogs_, m_pMainWnd, status, path);
    return nullptr;
  }
  return AddDocument(std::move(doc), path);
}

// Unlike the path-only overload, this one reads even when the document is already open, refilling
// the same DocHost so that its windows stay. made is filled only when no open document was found.
DocHost* CFolvetApp::OpenDocumentFile(const std::string& path_in, int fd, std::uint64_t size,
                                      std::int64_t mtime) {
  const std::string path =
      QFileInfo(QString::fromStdString(path_in)).absoluteFilePath().toStdString();
  DocHost* open = ActivateOpenDocument(path);
  std::unique_ptr<DocHost> made;
  if (!open) made = std::make_unique<DocHost>(*this, m_dlgDeviceSet);
  CFolvetDoc& doc = open ? open->doc() : made->doc();
  doc.SetPathName(path);
  // Cleared first, so a failed read leaves none of the earlier text's lines.
  doc.m_lines.clear();
  FdSource source(fd, size);
  const platform::Status status =
      doc.ReadDocument(source, FileStatus{path, mtime, size}, m_dlgDeviceSet.Set());
  // Views are told before the status is tested, because the old lines are gone whether or not the
  // read succeeded.
  if (open) open->UpdateAllViews();
  if (!status.ok()) {
    ReportOpenFailure(dialogs_, m_pMainWnd, status, path);
    return nullptr;
  }
  return open ? open : AddDocument(std::move(made), path);
}

// The raw pointer is taken before the move empties doc. It stays valid when documents_ grows,
// since the vector moves the owning pointers and not the documents.
DocHost* CFolvetApp::AddDocument(std::unique_ptr<DocHost> doc, const std::string& path) {
  recent_.Add(path);
  recent_.WriteList();
  DocHost* raw = doc.get();
  documents_.push_back(std::move(doc));
  if (m_pMainWnd) CreateFrame(*raw);
  DocumentCountChanged();
  return raw;
}

CChildFrame* CFolvetApp::CreateFrame(DocHost& doc) {
  auto* frame = new CChildFrame(
      m_dlgDeviceSet, *printing_, [this](int id) { OnCommand(id); }, doc,
      [this](CChildFrame* closed) { OnFrameClosed(closed); });
  m_pMainWnd->AddChildFrame(frame);
  // Set before the handler below is installed, so this first value is not reported back. The
  // handler then stores later changes in the main window, and the next window opened starts with
  // the latest zoom.
  frame->view()->SetZoom(m_pMainWnd->sheet_zoom());
  frame->view()->OnZoomChanged([this](const SheetZoom& zoom) {
    if (m_pMainWnd) m_pMainWnd->set_sheet_zoom(zoom);
  });
  frame->view()->OnInitialUpdate();
  frame->ActivateFrame();
  // Counted after the new window is in the area. Every window on the document is then renumbered,
  // since the total changed for the older ones too.
  const int count = static_cast<int>(doc.views().size());
  int n = 1;
  for (QMdiSubWindow* w : m_pMainWnd->mdi_area()->subWindowList()) {
    auto* f = qobject_cast<CChildFrame*>(w);
    if (f && &f->document() == &doc) f->UpdateTitle(n++, count);
  }
  m_pMainWnd->OnUpdateFrameTitle(true);
  return frame;
}

void CFolvetApp::OnFrameClosed(CChildFrame* frame) {
  CFolvetView* view = frame->view();
  DocHost* doc = view ? view->GetDocument() : nullptr;
  // The document is fetched before the view is detached, and the test for remaining views comes
  // after it: the last window to close takes the document with it.
  if (view) view->Detach();
  if (doc && doc->views().empty()) {
    documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                    [doc](const auto& d) { return d.get() == doc; }),
                     documents_.end());
    DocumentCountChanged();
  } else if (doc && m_pMainWnd) {
    int n = 1;
    const int count = static_cast<int>(doc->views().size());
    for (QMdiSubWindow* w : m_pMainWnd->mdi_area()->subWindowList()) {
      auto* f = qobject_cast<CChildFrame*>(w);
      // The closing frame may still be listed, so it is skipped and uses up no number. When the
      // second of three windows closes, the third becomes 2 of 2.
      if (f && f != frame && &f->document() == doc) f->UpdateTitle(n++, count);
    }
  }
}

void CFolvetApp::CloseDocument(DocHost* doc) {
  if (!doc) return;
  std::vector<CChildFrame*> frames;
  if (m_pMainWnd) {
    for (QMdiSubWindow* w : m_pMainWnd->mdi_area()->subWindowList()) {
      auto* f = qobject_cast<CChildFrame*>(w);
      if (f && &f->document() == doc) frames.push_back(f);
    }
  }
  bool maximised = false;
  for (CChildFrame* f : frames) {
    maximised = maximised || f->isMaximized();
    // The frame lives on until deleteLater takes effect, but the document is destroyed at the end
    // of this method, so the view must let go of it now.
    f->view()->Detach();
    m_pMainWnd->mdi_area()->removeSubWindow(f);
    f->hide();
    f->deleteLater();
  }
  // Taken out of the area, a maximised window hands nothing on: the one that comes to
  // the front would show in its small normal size.
  if (maximised) m_pMainWnd->KeepDocumentsMaximised();
  // This destroys the document; doc must not be followed afterwards.
  documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                  [doc](const auto& d) { return d.get() == doc; }),
                   documents_.end());
  DocumentCountChanged();
}

// Ends because CloseDocument removes the entry it is given on each pass.
void CFolvetApp::CloseAllDocuments() {
  while (!documents_.empty()) CloseDocument(documents_.back().get());
}

void CFolvetApp::DocumentCountChanged() {
  if (!m_pMainWnd) return;
  m_pMainWnd->SetMenuResource(documents_.empty() ? res::IDR_MAINFRAME : res::IDR_FOLVETTYPE);
  m_pMainWnd->OnUpdateFrameTitle(true);
  emit commandStateChanged();
}

CFolvetView* CFolvetApp::GetActiveView() const {
  if (!m_pMainWnd) return nullptr;
  CChildFrame* frame = m_pMainWnd->MDIGetActive();
  return frame ? frame->view() : nullptr;
}

DocHost* CFolvetApp::GetActiveDocument() const {
  CFolvetView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

// --- command routing ------------------------------------------------------------

namespace {
// The first target that returns true ends the search. A null ui means carry the command out;
// otherwise the target only fills in the state.
bool Route(int id, CCmdUI* ui, CFolvetView* view, DocHost* doc, CMainFrame* frame,
           CCmdTarget* app) {
  if (view && view->OnCmdMsg(id, ui)) return true;
  if (doc && doc->OnCmdMsg(id, ui)) return true;
  if (frame && frame->OnCmdMsg(id, ui)) return true;
  return app->OnCmdMsg(id, ui);
}
}  // namespace

CCmdUI CFolvetApp::UpdateCommand(int id) {
  CCmdUI ui;
  ui.id = id;
  if (!Route(id, &ui, GetActiveView(), GetActiveDocument(), m_pMainWnd, this)) ui.enabled = false;
  return ui;
}

// The state is asked anew at this moment, so a shortcut or an outdated button cannot run a
// disabled command.
void CFolvetApp::OnCommand(int id) {
  if (!UpdateCommand(id).enabled) return;
  Route(id, nullptr, GetActiveView(), GetActiveDocument(), m_pMainWnd, this);
  emit commandStateChanged();
}

bool CFolvetApp::OnCmdMsg(int id, CCmdUI* ui) {
  return commands_.Dispatch(id, ui);
}

// --- application commands -------------------------------------------------------

bool CFolvetApp::RunSettingsCommand(int id, QWidget* parent) {
  // False, also the answer for an unknown id, keeps DocHost from reading its file again.
  switch (id) {
    case res::ID_LAYOUT_SETTINGS:
      return RunLayoutDialog(m_dlgDeviceSet, profile_, dialogs_, parent);
    case res::ID_FONT_SETTINGS:
      return SetupFont(m_dlgDeviceSet, dialogs_, parent);
    case res::ID_PRINTER_SETTINGS:
      return SetupPrinter(m_dlgDeviceSet, dialogs_, parent);
    default:
      return false;
  }
}

bool CFolvetApp::RunDocumentSettings(int id) {
  return RunSettingsCommand(id, m_pMainWnd);
}

void CFolvetApp::OnFileOpen() {
  const std::string path = dialogs_.ChooseOpenFile(m_pMainWnd);
  if (!path.empty()) OpenDocumentFile(path);
}

void CFolvetApp::OnOpenRecentFile(int index) {
  if (index < 0 || index >= static_cast<int>(recent_.paths().size())) return;
  const std::string path = recent_.paths()[index];
  // A failed open never reaches AddDocument, so the list is unchanged and index still means the
  // same entry.
  if (!OpenDocumentFile(path)) {
    // An entry that cannot be opened leaves the list, as the framework does.
    recent_.Remove(index);
    recent_.WriteList();
  }
}

void CFolvetApp::OnClipboardFile() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  const std::string text = data->text().toStdString();
  if (text.empty()) return;
  const std::optional<std::string> temp = platform::MakeTempFile("CLIP");
  if (!temp) return;
  // The clipboard's text is Unicode: it becomes a UTF-8 file, so no character is lost
  // on the way (Japanese included) and the document reads back the same text.
  const std::string bytes = platform::Utf8DocumentBytes(text);
  if (platform::WriteFileAtomic(*temp, bytes).ok()) OpenDocumentFile(*temp);
  // Runs after a failed write or open as well, so the temporary file does not stay behind.
  std::remove(temp->c_str());
}

void CFolvetApp::OnAbout() {
  if (!dialogs_.CanWait()) return;  // nobody could close it
  CAboutDlg dlg(m_pMainWnd);
  dialogs_.Exec(dlg);
}

// The choice is saved at once, but only a minimised window changes now: it is hidden, or brought
// back to the taskbar when resident mode goes off.
void CFolvetApp::OnToggleResident() {
  m_bResident = !m_bResident;
  SaveResidentFlag(profile_, m_bResident);
  if (m_pMainWnd && m_pMainWnd->isMinimized()) {
    // Without a notification area the window must stay reachable on the taskbar.
    if (m_bResident && m_pMainWnd->tray_icon().Available())
      m_pMainWnd->hide();
    else
      m_pMainWnd->showMinimized();
  }
}

// --- command line ---------------------------------------------------------------

void CFolvetApp::LoadSet(const std::string& name) {
  m_dlgDeviceSet.LoadSet(name);
}

// The handle is a DocHost pointer as void*, and PrintFirstView and CloseDocument cast it back to
// exactly that type. Null means the open failed and the user was told.
void* CFolvetApp::OpenDocument(const std::string& path) {
  return OpenDocumentFile(path);
}

bool CFolvetApp::PrintView(CFolvetView& view, bool quiet) {
  // Message boxes are counted before and after the job. If the count was 3 and is still 3, nobody
  // has explained the failure and the general message follows; at 4 the user already knows.
  const int boxes = dialogs_.MessageBoxCount();
  view.m_bQuiet = quiet;
  printing_->PrintDocument(view);
  view.m_bQuiet = false;
  const bool printed = JobPrinted(printing_->last_job());
  // Without dialogs nobody chose to cancel: a job that printed nothing failed, and the
  // user hears of it once.
  if (!printed && quiet && dialogs_.MessageBoxCount() == boxes)
    dialogs_.ShowError(res::LoadString(res::IDS_PRINT_START_FAILED), m_pMainWnd);
  return printed;
}

bool CFolvetApp::PrintFirstView(void* document, bool quiet) {
  auto* doc = static_cast<DocHost*>(document);
  CFolvetView* view = doc ? doc->FirstView() : nullptr;
  if (!view || !PrintView(*view, quiet)) return false;
  const std::string written = printing_->last_job().written_file;
  if (!quiet || !pdf_to_stdout_ || written.empty()) return true;
  // The PDF is complete on disk: only now does it go to standard output, whole.
  const std::string error = CopyToStandardOutput(written);
  // Removed whether or not the copy succeeded, as the next document prints to the same path.
  QFile::remove(QString::fromStdString(written));
  if (!error.empty()) {
    dialogs_.ShowError(res::FormatString(res::LoadString(res::IDS_CLI_STDOUT_FAILED), error),
                       m_pMainWnd);
    return false;
  }
  return true;
}

void* CFolvetApp::OpenStandardInput(const std::string& title) {
  // The text goes into a file named after the title, so that the window, the job and
  // the header's file name all say "stdin" (or the --title).
  const std::string folder = RunFolder();
  std::string name = title.empty() ? std::string("stdin") : title;
  // A slash would name a subfolder, so "jan/list" becomes "jan_list".
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string path = folder + "/" + name;
  // Without a folder the path would be "/stdin" at the file system's root, so nothing is saved in
  // that case.
  const std::string error =
      folder.empty() ? std::string("no temporary folder") : SaveStandardInput(path);
  if (!error.empty()) {
    dialogs_.ShowError(res::FormatString(res::LoadString(res::IDS_CLI_STDIN_FAILED), error),
                       m_pMainWnd);
    return nullptr;
  }
  return OpenDocumentFile(path);
}

// Later calls return the same folder, and a failed creation is not retried. QTemporaryDir deletes
// the folder and its contents when the application object goes.
std::string CFolvetApp::RunFolder() {
  if (!run_folder_) run_folder_ = std::make_unique<QTemporaryDir>();
  return run_folder_->isValid() ? run_folder_->path().toStdString() : std::string();
}

// The cast selects the DocHost overload; without it this method would call itself.
void CFolvetApp::CloseDocument(void* document) {
  CloseDocument(static_cast<DocHost*>(document));
}

bool CFolvetApp::IsExistingFile(const std::string& path) {
  return platform::FileExists(path) && !platform::DirectoryExists(path);
}

}  // namespace folvet
