#include "folvet/ui/child_frame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "folvet/res/resource.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_app.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/icons.h"

namespace folvet {

CChildFrame::CChildFrame(CFolvetApp& app, DocHost& doc) : app_(app), doc_(doc) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(LoadIconResource(res::IDR_FOLVETTYPE));
  view_ = new CFolvetView(
      app.m_dlgDeviceSet, app.printing(), [&app](int id) { app.OnCommand(id); }, doc, this);
  setWidget(view_);
  setWindowTitle(QString::fromStdString(doc.GetTitle()));
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::ActivateFrame(int /*show_command*/) {
  showMaximized();
  if (mdiArea()) mdiArea()->setActiveSubWindow(this);
  view_->setFocus();
}

void CChildFrame::UpdateTitle(int number, int count) {
  std::string title = doc_.GetTitle();
  if (count > 1) title += ":" + std::to_string(number);
  setWindowTitle(QString::fromStdString(title));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  QMdiSubWindow::closeEvent(event);
  if (event->isAccepted()) app_.OnFrameClosed(this);
}

}  // namespace folvet
