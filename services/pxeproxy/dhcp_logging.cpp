/*
 * Points the shared service log at the host window, the proxy's component id and its report-level
 * registry value.
 */
#include "services/pxeproxy/dhcp_logging.h"

#include "common/service_config_names.h"
#include "services/common/service_log.h"

void SetUpDhcpLogging(tolmira::window::HWND hostWindow) {
  SetLogHwnd(hostWindow);
  SetLogComponentId(LOG_COMPONENT_PXE_PROXY);
  SetLogRegKey(config_names::kServiceRootKey);
  SetLogRegValue(config_names::kProxyReportLevelValue);
}
