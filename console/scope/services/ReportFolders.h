#pragma once
// The folders below the Report Manager. This console creates the client
// listings (16) and the log reports (21); the folders of pending-update,
// package and configuration reports are named so that commands can still
// refer to them.
#include <cstdint>

#include "console/tree/NodeTypes.h"

inline constexpr std::int32_t kPendingUpdateReports = 19;
inline constexpr std::int32_t kPackageReports = 26;
inline constexpr std::int32_t kConfigurationReports = 28;

inline bool IsReportFolder(std::int32_t type) {
  return type == NODETYPE_CLIENT_LISTINGS || type == kPendingUpdateReports || type == NODETYPE_LOG_REPORTS ||
         type == kPackageReports || type == kConfigurationReports;
}
