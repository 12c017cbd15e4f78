#pragma once
// The commands that act on one client, shared by the result pane's menu and
// its toolbar.
inline constexpr long kClientSaveReport = 32777;
inline constexpr long kClientRefreshInfo = 32781;
inline constexpr long kClientReboot = 32784;
inline constexpr long kClientWake = 32785;
inline constexpr long kClientRemoteShadow = 32786;
inline constexpr long kClientChangeInfo = 32790;
inline constexpr long kClientShutdown = 32809;
inline constexpr long kClientNetworkSettings = 32859;
