// DocHost: one open document as the windows see it: the document's lines (CFolvetDoc),
// its views, and the commands a document takes ahead of the application (the settings
// commands, which read the file again after OK, and close). The application owns it
// (as its DocumentOwner) and lends it the output sets; the views are owned by their
// child frames and register themselves here.
#pragma once

#include <string>
#include <vector>

#include "folvet/app/cmd_target.h"
#include "folvet/doc/folvet_doc.h"

namespace folvet {

class CDeviceSetDlg;
class CFolvetView;
class DocHost;

// What a document asks of the application that owns it.
class DocumentOwner {
 public:
  // One of the settings commands for the document; true when it ended with OK.
  virtual bool RunDocumentSettings(int id) = 0;
  // Closes every window of the document and destroys it.
  virtual void CloseDocument(DocHost* doc) = 0;
  // The document's lines were read again.
  virtual void DocumentRead() = 0;

 protected:
  ~DocumentOwner() = default;
};

class DocHost : public CCmdTarget {
 public:
  DocHost(DocumentOwner& owner, CDeviceSetDlg& sets);

  CFolvetDoc& doc() { return doc_; }
  const CFolvetDoc& doc() const { return doc_; }
  // The title shown in captions (the file's name; the clipboard's temporary name).
  std::string GetTitle() const { return doc_.GetTitle(); }

  void AddView(CFolvetView* view);
  void RemoveView(CFolvetView* view);
  const std::vector<CFolvetView*>& views() const { return views_; }
  CFolvetView* FirstView() const { return views_.empty() ? nullptr : views_.front(); }

  // Reads the file again with the current output set and tells every view.
  void Reload();
  void UpdateAllViews();

  bool OnCmdMsg(int id, CCmdUI* ui) override;

 private:
  DocumentOwner& owner_;
  CDeviceSetDlg& sets_;
  CFolvetDoc doc_;
  std::vector<CFolvetView*> views_;
  CommandMap commands_;
};

}  // namespace folvet
