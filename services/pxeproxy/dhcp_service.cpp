// The thread entry of the PXE proxy.
#include "services/pxeproxy/dhcp.h"

#include "services/pxeproxy/dhcp_logging.h"
#include "services/pxeproxy/pxe_proxy.h"

unsigned int dhcp_service(void* hostWindow) {
  SetUpDhcpLogging(DhcpHostWindow(hostWindow));
  PxeProxy proxy(ProgramProxyDatabase());
  proxy.PXEProxyMain();
  return 0;
}
