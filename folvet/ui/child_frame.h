// CChildFrame: the window of one view of a document inside the main window. It always
// opens maximised, whatever show command it is given; it owns its view. It borrows what
// the view uses (the output sets, the printing object, the command route) and tells its
// owner when it has closed. User-interface thread only.
#pragma once

#include <QMdiSubWindow>
#include <functional>

#include "folvet/ui/folvet_view.h"

namespace folvet {

class CDeviceSetDlg;
class CFolvetPrinting;
class DocHost;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  // closed: called once the frame has accepted to close.
  using ClosedHandler = std::function<void(CChildFrame* frame)>;
  CChildFrame(CDeviceSetDlg& sets, CFolvetPrinting& printing, CFolvetView::CommandRoute route,
              DocHost& doc, ClosedHandler closed);
  ~CChildFrame() override;

  CFolvetView* view() const { return view_; }
  DocHost& document() const { return doc_; }

  // Shows and activates the frame maximised; the requested show command is ignored.
  void ActivateFrame(int show_command = -1);
  // Caption: the document's title, with ":n" when the document has several windows.
  void UpdateTitle(int number, int count);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  DocHost& doc_;
  ClosedHandler closed_;
  CFolvetView* view_;
};

}  // namespace folvet
