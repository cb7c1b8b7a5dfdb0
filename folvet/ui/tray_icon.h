// CTrayIcon: one icon in the notification area with its tip and its callback, and the
// mouse handling of that icon (left release brings the window back, right release opens
// the icon's menu). The notification area itself sits behind TrayShell so tests can make
// adds fail and click the icon; the window the icon talks to sits behind TrayWindow.
// User-interface thread only.
#pragma once

#include <QSystemTrayIcon>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace folvet {

// What the icon asks of the window it reports to.
class TrayWindow {
 public:
  virtual ~TrayWindow() = default;
  // Shows the window, restores it when minimised, and brings it to the front.
  virtual void ShowRestoreAndRaise() = 0;
  // Opens popup `popup_index` of menu `menu_id` at the cursor, item `default_item` in bold;
  // the chosen command goes to this window. False when the menu does not exist.
  virtual bool TrackTrayMenu(int menu_id, int popup_index, int default_item) = 0;
  // A mouse release on the icon `wparam` (lparam: WM_LBUTTONUP or WM_RBUTTONUP). The
  // window may hold it back for later; otherwise it passes it to the icon's
  // HandleNotification and returns what that returns.
  virtual long OnTrayNotify(unsigned wparam, unsigned lparam) = 0;
};

// The shell's record of one icon (the fields the notification area needs).
struct NotifyIconData {
  enum Flags : unsigned { kMessage = 1, kIcon = 2, kTip = 4 };
  unsigned cbSize = 88;
  TrayWindow* hWnd = nullptr;
  unsigned uID = 0;
  unsigned uFlags = 0;
  unsigned uCallbackMessage = 0;
  int hIcon = 0;      // icon resource now shown; 0 when none is shown
  std::string szTip;  // at most 63 bytes, cut on a UTF-8 boundary
};

enum class NotifyOp { kAdd, kModify, kDelete };

// The notification area. Notify returns false when the shell refused the call.
class TrayShell {
 public:
  virtual ~TrayShell() = default;
  virtual bool Notify(NotifyOp op, const NotifyIconData& data) = 0;
  // False when the desktop has no notification area (the window must then never hide).
  virtual bool Available() const = 0;
  // `fn` is called when a notification area appears after an add was refused (at login
  // the area often starts after the programs); nullptr stops it.
  virtual void OnBecameAvailable(std::function<void()> fn) { (void)fn; }
  // `fn` gets QSystemTrayIcon's activated signal of the icon shown; nullptr stops it.
  virtual void OnActivated(std::function<void(QSystemTrayIcon::ActivationReason)> fn) { (void)fn; }
};

// The notification area through QSystemTrayIcon.
std::unique_ptr<TrayShell> NewQtTrayShell();

class CTrayIcon {
 public:
  static constexpr std::size_t kMaxTipBytes = 63;

  // Loads the tip string; nothing is shown yet. The shell must outlive the icon, which
  // takes the shell's activations while it lives.
  CTrayIcon(TrayShell& shell, unsigned icon_id, int tip_string_id);
  // Removes the icon when it is shown.
  virtual ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  void SetNotifyTarget(TrayWindow* window, unsigned message);
  // Icon resource (0: none) and tip string (0: keep the tip).
  bool SetIconById(int icon_id, int tip_string_id);
  // Adds, changes or removes the icon. tip == nullptr keeps the present tip.
  bool SetIconAndTip(int icon, const std::string* tip);
  // 1 when it handled a mouse release for this icon, else 0.
  virtual long HandleNotification(unsigned wparam, unsigned lparam);
  // The user clicked the icon: a click or double click is a left release, the context
  // request a right release, handed to the target window's OnTrayNotify. Nothing
  // happens without a target and callback message.
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  const NotifyIconData& data() const { return m_nid; }
  bool Available() const { return shell_.Available(); }

 private:
  TrayShell& shell_;
  NotifyIconData m_nid;
  int wanted_icon_ = 0;  // the icon the program asked for last; 0 after a removal
};

}  // namespace folvet
