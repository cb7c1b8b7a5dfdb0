// DocHost: one open document as the windows see it: the document's lines (CFolvetDoc),
// its views, and the commands a document takes ahead of the application (the settings
// commands, which read the file again after OK, and close). The application owns it;
// the views are owned by their child frames and register themselves here.
#pragma once

#include <string>
#include <vector>

#include "folvet/doc/folvet_doc.h"
#include "folvet/app/cmd_target.h"

namespace folvet {

class CFolvetApp;
class CFolvetView;

class DocHost : public CCmdTarget {
 public:
  explicit DocHost(CFolvetApp& app);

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
  CFolvetApp& app_;
  CFolvetDoc doc_;
  std::vector<CFolvetView*> views_;
  CommandMap commands_;
};

}  // namespace folvet
