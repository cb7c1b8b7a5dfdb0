#include "folvet/ui/doc_host.h"

#include <algorithm>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/res/resource.h"
#include "folvet/ui/folvet_view.h"

namespace folvet {

DocHost::DocHost(DocumentOwner& owner, CDeviceSetDlg& sets) : owner_(owner), sets_(sets) {
  for (int id : {res::ID_LAYOUT_SETTINGS, res::ID_FONT_SETTINGS, res::ID_PRINTER_SETTINGS}) {
    commands_.On(id, [this, id] {
      if (owner_.RunDocumentSettings(id)) Reload();
    });
  }
  commands_.On(res::ID_FILE_CLOSE, [this] { owner_.CloseDocument(this); });
}

void DocHost::AddView(CFolvetView* view) {
  views_.push_back(view);
}

void DocHost::RemoveView(CFolvetView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void DocHost::Reload() {
  // A file that is gone or held open elsewhere leaves the document empty; its views are
  // told all the same so they show the empty sheet.
  doc_.Reload(sets_.Set());
  UpdateAllViews();
}

void DocHost::UpdateAllViews() {
  for (CFolvetView* view : views_) view->OnUpdate();
  owner_.DocumentRead();
}

bool DocHost::OnCmdMsg(int id, CCmdUI* ui) {
  return commands_.Dispatch(id, ui);
}

}  // namespace folvet
