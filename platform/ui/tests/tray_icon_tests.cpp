// The tray icon without a notification area: kept as state.
#include <gtest/gtest.h>

#include <QPixmap>

#include "platform/ui/tray_icon.h"

using namespace tolmira::ui;

// The offscreen platform has no notification area, so only the state that TrayIcon keeps is tested
// here.
TEST(TrayIconTest, WithoutNotificationAreaTheIconIsState) {
  EXPECT_FALSE(TrayIcon::SystemTrayAvailable()) << "the offscreen platform has no notification area";
  TrayIcon tray;
  EXPECT_FALSE(tray.IsShown());
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::green);
  // A 200-character tooltip comes back cut to kTrayTooltipChars.
  tray.Show(QIcon(pixmap), std::wstring(200, L't'));
  EXPECT_TRUE(tray.IsShown());
  EXPECT_EQ(tray.Tooltip(), std::wstring(kTrayTooltipChars, L't'));
  EXPECT_FALSE(tray.Icon().isNull());
  tray.Remove();
  EXPECT_FALSE(tray.IsShown());
  // Removing a second time is allowed and changes nothing.
  tray.Remove();
  EXPECT_FALSE(tray.IsShown());
}
