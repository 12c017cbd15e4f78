/*
 * Keeps the icon, tooltip and shown flag as state, and mirrors them on a QSystemTrayIcon only when
 * a notification area was reported at construction. The double-click action is read when the
 * activated signal arrives, so OnDoubleClick takes effect at the next double click.
 */
#include "platform/ui/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace tolmira::ui {

TrayIcon::TrayIcon() {
  if (!SystemTrayAvailable()) return;
  system_icon_ = std::make_unique<QSystemTrayIcon>();
  QObject::connect(system_icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::DoubleClick && double_click_) double_click_();
  });
}

TrayIcon::~TrayIcon() { Remove(); }

bool TrayIcon::SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Show(const QIcon& icon, std::wstring_view tooltip) {
  // The state changes before the check, so IsShown and Tooltip report it even without a
  // notification area.
  tooltip_ = std::wstring(tooltip.substr(0, kTrayTooltipChars));
  icon_ = icon;
  shown_ = true;
  if (!system_icon_) return;
  system_icon_->setIcon(icon_);
  system_icon_->setToolTip(QString::fromStdWString(tooltip_));
  system_icon_->show();
}

void TrayIcon::Remove() {
  if (!shown_) return;
  shown_ = false;
  if (system_icon_) system_icon_->hide();
}

void TrayIcon::SetContextMenu(QMenu* menu) {
  if (system_icon_) system_icon_->setContextMenu(menu);
}

void TrayIcon::OnDoubleClick(std::function<void()> action) { double_click_ = std::move(action); }

}  // namespace tolmira::ui
