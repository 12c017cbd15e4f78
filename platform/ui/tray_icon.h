#pragma once
// A notification-area (tray) icon with a tooltip and a popup menu. Where
// the desktop has no notification area (or no desktop runs), the icon is
// kept as state only: calls succeed and report what would be shown.
#include <QIcon>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QMenu;
class QSystemTrayIcon;

namespace tolmira::ui {

// The longest tooltip, in characters.
inline constexpr std::size_t kTrayTooltipChars = 127;

class TrayIcon {
 public:
  TrayIcon();
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  static bool SystemTrayAvailable();

  // Adds the icon, or changes the one shown. The tooltip is cut to 127
  // characters.
  void Show(const QIcon& icon, std::wstring_view tooltip);
  // Removes the icon; nothing when none is shown.
  void Remove();

  bool IsShown() const { return shown_; }
  const std::wstring& Tooltip() const { return tooltip_; }
  const QIcon& Icon() const { return icon_; }

  // The menu of a right click (not owned), and what a double click does.
  void SetContextMenu(QMenu* menu);
  void OnDoubleClick(std::function<void()> action);

 private:
  std::unique_ptr<QSystemTrayIcon> system_icon_;  // null without a notification area
  bool shown_ = false;
  std::wstring tooltip_;
  QIcon icon_;
  std::function<void()> double_click_;
};

}  // namespace tolmira::ui
