/*
 * Shows one icon in the desktop's notification area through Qt and turns clicks on it into left or
 * right releases for a window. CTrayIcon keeps the icon's record and picks add, modify or delete
 * from it; the shell carries that out and reports a refusal. A Qt activation comes back through
 * the shell's callback to the target window's OnTrayNotify. After a refused add the shell's timer
 * leads to another try.
 */
#include "folvet/ui/tray_icon.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/icons.h"
#include "platform/codepage.h"

namespace folvet {

namespace {

class QtTrayShell : public TrayShell {
 public:
  bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

  void OnBecameAvailable(std::function<void()> fn) override {
    became_available_ = std::move(fn);
    // An empty function also destroys the timer, so polling ends with the callback.
    if (!became_available_) {
      watch_.reset();
      return;
    }
    // Qt tells nobody when an area appears: look every two seconds while no icon is shown.
    watch_ = std::make_unique<QTimer>();
    watch_->setInterval(2000);
    QObject::connect(watch_.get(), &QTimer::timeout, [this] {
      if (!icon_ && became_available_ && Available()) became_available_();
    });
    watch_->start();
  }

  void OnActivated(std::function<void(QSystemTrayIcon::ActivationReason)> fn) override {
    activated_ = std::move(fn);
  }

  bool Notify(NotifyOp op, const NotifyIconData& data) override {
    if (op == NotifyOp::kDelete) {
      if (!icon_) return false;
      icon_->hide();
      icon_.reset();
      return true;
    }
    if (op == NotifyOp::kAdd) {
      // A second add is refused like a missing area; a modify needs an icon already made.
      if (icon_ || !Available()) return false;
      icon_ = std::make_unique<QSystemTrayIcon>();
      QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                       [this](QSystemTrayIcon::ActivationReason reason) {
                         if (activated_) activated_(reason);
                       });
    } else if (!icon_) {
      return false;
    }
    // A part whose flag is not set keeps what the icon showed before.
    if (data.uFlags & NotifyIconData::kIcon) icon_->setIcon(LoadIconResource(data.hIcon));
    if (data.uFlags & NotifyIconData::kTip) icon_->setToolTip(QString::fromStdString(data.szTip));
    icon_->show();
    return true;
  }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::function<void()> became_available_;
  std::function<void(QSystemTrayIcon::ActivationReason)> activated_;
  std::unique_ptr<QTimer> watch_;
};

}  // namespace

std::unique_ptr<TrayShell> NewQtTrayShell() {
  return std::make_unique<QtTrayShell>();
}

CTrayIcon::CTrayIcon(TrayShell& shell, unsigned icon_id, int tip_string_id) : shell_(shell) {
  m_nid.uID = icon_id;
  m_nid.szTip = platform::CutUtf8(res::LoadString(tip_string_id), kMaxTipBytes);
  // An icon the area refused is added as soon as the area is there, with the latest tip.
  shell_.OnBecameAvailable([this] {
    // A wanted icon with hIcon at 0 means the last request was refused; the null tip keeps the
    // text stored since.
    if (wanted_icon_ != 0 && m_nid.hIcon == 0) SetIconAndTip(wanted_icon_, nullptr);
  });
  shell_.OnActivated([this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason); });
}

CTrayIcon::~CTrayIcon() {
  // Both callbacks capture this object and the shell outlives it, so they are detached before the
  // icon goes.
  shell_.OnBecameAvailable(nullptr);
  shell_.OnActivated(nullptr);
  SetIconById(0, 0);
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  // Other reasons, such as a middle click, match neither branch below and are dropped.
  if (!m_nid.hWnd || m_nid.uCallbackMessage == 0) return;
  // A double click still reports its second release as a left release.
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
    m_nid.hWnd->OnTrayNotify(m_nid.uID, res::WM_LBUTTONUP);
  } else if (reason == QSystemTrayIcon::Context) {
    m_nid.hWnd->OnTrayNotify(m_nid.uID, res::WM_RBUTTONUP);
  }
}

void CTrayIcon::SetNotifyTarget(TrayWindow* window, unsigned message) {
  m_nid.hWnd = window;
  m_nid.uCallbackMessage = message;
}

bool CTrayIcon::SetIconById(int icon_id, int tip_string_id) {
  if (tip_string_id != 0)
    m_nid.szTip = platform::CutUtf8(res::LoadString(tip_string_id), kMaxTipBytes);
  return SetIconAndTip(icon_id, nullptr);
}

// The record is filled before the shell call because the shell reads it. With nothing shown, icon
// 5 goes out as an add; if refused, hIcon returns to 0 while wanted_icon_ stays 5, so the next try
// is an add again, not a modify.
bool CTrayIcon::SetIconAndTip(int icon, const std::string* tip) {
  m_nid.uFlags = 0;
  wanted_icon_ = icon;
  NotifyOp op;
  if (icon != 0) {
    op = m_nid.hIcon != 0 ? NotifyOp::kModify : NotifyOp::kAdd;
    m_nid.hIcon = icon;
    m_nid.uFlags = NotifyIconData::kIcon;
  } else {
    // Removing an icon that is not shown succeeds without the shell; wanted_icon_ is already 0,
    // which ends the retries.
    if (m_nid.hIcon == 0) return true;
    op = NotifyOp::kDelete;
  }
  if (tip) m_nid.szTip = platform::CutUtf8(*tip, kMaxTipBytes);
  if (!m_nid.szTip.empty()) m_nid.uFlags |= NotifyIconData::kTip;
  if (m_nid.uCallbackMessage != 0 && m_nid.hWnd) m_nid.uFlags |= NotifyIconData::kMessage;
  const bool ok = shell_.Notify(op, m_nid);
  // Forgetting the icon after a failed add makes the next title change try to add it again.
  if (op == NotifyOp::kDelete || !ok) m_nid.hIcon = 0;
  return ok;
}

long CTrayIcon::HandleNotification(unsigned wparam, unsigned lparam) {
  if (wparam != m_nid.uID) return 0;
  if (lparam != static_cast<unsigned>(res::WM_LBUTTONUP) &&
      lparam != static_cast<unsigned>(res::WM_RBUTTONUP))
    return 0;
  // The icon's id doubles as its menu's resource id, so without that menu even a left release is
  // left unhandled.
  if (!res::FindMenu(static_cast<int>(m_nid.uID)) || !m_nid.hWnd) return 0;
  if (lparam == static_cast<unsigned>(res::WM_RBUTTONUP)) {
    m_nid.hWnd->TrackTrayMenu(static_cast<int>(m_nid.uID), 0, 0);
  } else {
    m_nid.hWnd->ShowRestoreAndRaise();
  }
  return 1;
}

}  // namespace folvet
