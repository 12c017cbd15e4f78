// tolmira-bench-pxe-proxy: our PXE proxy on its own, for the benchmark. It
// runs the proxy thread of the service host with the db.ini given, answering
// as THIS_IP, until SIGINT or SIGTERM; USER and PASSWORD become the
// services' database login. The platform root is $TOLMIRA_ROOT.
//
//   tolmira-bench-pxe-proxy DB_INI THIS_IP [USER PASSWORD]
#include <cstdio>
#include <thread>

#include "bench/lib/stop_signals.h"
#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "services/common/service_database_login.h"
#include "services/pxeproxy/dhcp.h"
#include "services/pxeproxy/proxy_database.h"
#include "services/pxeproxy/proxy_settings.h"
#include "services/pxeproxy/pxe_proxy.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s DB_INI THIS_IP [USER PASSWORD]\n", argv[0]);
    return 2;
  }
  const StopSignals stops;

  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, ProxyKeyPath());
  key.set_string(L"This IP", tolmira::text::widen(argv[2]));
  key.set_string(L"ip in effect", tolmira::text::widen(argv[2]));

  if (argc == 5) {
    tolmira::registry::Key services;
    services.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
    services.set_string(kDatabaseUserValue, tolmira::text::widen(argv[3]));
    services.set_string(kDatabasePasswordValue, ScramblePassword(tolmira::text::widen(argv[4])));
  }

  ProxyDatabase database(argv[1]);
  PxeProxy proxy(database);
  int result = -1;
  std::thread server([&] { result = proxy.PXEProxyMain(); });
  if (!proxy.waitListening(std::chrono::seconds(30))) {
    server.join();
    return 1;
  }
  std::puts("listening");
  std::fflush(stdout);
  stops.Wait();
  SetDHCPExitFlag(true);
  server.join();
  return result == kProxyEnded ? 0 : 1;
}
