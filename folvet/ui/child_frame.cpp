/*
 * Binds one view to one document inside an MDI subwindow, and reports the close to the owner only
 * after Qt has accepted it.
 */
#include "folvet/ui/child_frame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "folvet/res/resource.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/folvet_view.h"
#include "folvet/ui/icons.h"

namespace folvet {

CChildFrame::CChildFrame(CDeviceSetDlg& sets, CFolvetPrinting& printing,
                         CFolvetView::CommandRoute route, DocHost& doc, ClosedHandler closed)
    : doc_(doc), closed_(std::move(closed)) {
  // An accepted close deletes the frame and its child view later, so the owner must drop its
  // pointers when the handler is called.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(LoadIconResource(res::IDR_FOLVETTYPE));
  view_ = new CFolvetView(sets, printing, std::move(route), doc, this);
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
  // With count 2, number 2 gives "title:2"; a single window keeps the bare title.
  if (count > 1) title += ":" + std::to_string(number);
  setWindowTitle(QString::fromStdString(title));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  QMdiSubWindow::closeEvent(event);
  if (event->isAccepted() && closed_) closed_(this);
}

}  // namespace folvet
