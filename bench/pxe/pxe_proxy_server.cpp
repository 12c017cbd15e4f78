// tolmira-bench-pxe-proxy: our PXE proxy on its own, for the benchmark. It
// runs the proxy thread of the service host with the db.ini given, answering
// as THIS_IP, until SIGINT or SIGTERM. The platform root is $TOLMIRA_ROOT.
//
//   tolmira-bench-pxe-proxy DB_INI THIS_IP
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "services/pxeproxy/dhcp.h"
#include "services/pxeproxy/proxy_database.h"
#include "services/pxeproxy/proxy_settings.h"
#include "services/pxeproxy/pxe_proxy.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DB_INI THIS_IP\n", argv[0]);
    return 2;
  }
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, ProxyKeyPath());
  key.set_string(L"This IP", tolmira::text::widen(argv[2]));
  key.set_string(L"ip in effect", tolmira::text::widen(argv[2]));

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
  int signal = 0;
  sigwait(&stops, &signal);
  SetDHCPExitFlag(true);
  server.join();
  return result == kProxyEnded ? 0 : 1;
}
