// Command routing by id: every window object that takes commands is a CCmdTarget with a
// CommandMap (its "message map"). The application routes a command to the active view,
// its document, the main frame and then itself; the first target that knows the id wins.
#pragma once

#include <functional>
#include <map>

namespace folvet {

// State of one command as its update handler leaves it. A command that no target in the
// route handles is disabled, as with the class library's automatic menu enabling.
struct CCmdUI {
  int id = 0;
  bool enabled = true;
  bool checked = false;
  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) { checked = on; }
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // ui == nullptr: carry the command out. ui != nullptr: fill in its state only.
  // Returns true when this target handles the id.
  virtual bool OnCmdMsg(int id, CCmdUI* ui) = 0;
};

// The table a target dispatches through: a handler per id and an optional update
// handler (without one, a handled command is enabled and unchecked).
class CommandMap {
 public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(CCmdUI&)>;

  void On(int id, Handler handler, UpdateHandler update = nullptr) {
    entries_[id] = Entry{std::move(handler), std::move(update)};
  }
  void OnRange(int first, int last, std::function<void(int)> handler,
               std::function<void(int, CCmdUI&)> update = nullptr) {
    for (int id = first; id <= last; ++id) {
      UpdateHandler u;
      if (update) u = [update, id](CCmdUI& ui) { update(id, ui); };
      On(
          id, [handler, id] { handler(id); }, u);
    }
  }

  bool Dispatch(int id, CCmdUI* ui) const {
    auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    if (ui) {
      if (it->second.update) it->second.update(*ui);
    } else if (it->second.handler) {
      it->second.handler();
    }
    return true;
  }

 private:
  struct Entry {
    Handler handler;
    UpdateHandler update;
  };
  std::map<int, Entry> entries_;
};

}  // namespace folvet
