// CChildFrame: the window of one view of a document inside the main window. It always
// opens maximised, whatever show command it is given; it owns its view.
#pragma once

#include <QMdiSubWindow>

namespace folvet {

class CFolvetApp;
class CFolvetView;
class DocHost;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  CChildFrame(CFolvetApp& app, DocHost& doc);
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
  CFolvetApp& app_;
  DocHost& doc_;
  CFolvetView* view_;
};

}  // namespace folvet
