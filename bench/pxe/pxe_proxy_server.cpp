// tolmira-bench-pxe-proxy: our PXE proxy on its own, for the benchmark. It
// runs the proxy thread of the service host with the db.ini given, answering
// as THIS_IP, until SIGINT or SIGTERM; USER and PASSWORD become the
// services' database login. The platform root is $TOLMIRA_ROOT.
//
//   tolmira-bench-pxe-proxy DB_INI THIS_IP [USER PASSWORD]
//
// It prints "listening" once the proxy answers, and exits 0 after a stop;
// 1 when the proxy did not start within 30 s, failed, or did not end within
// a second of the stop (as the service host gives it, and then exits
// without it). A stop signal ends it at any time, start-up included.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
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

namespace {

constexpr auto kStartUpLimit = std::chrono::seconds(30);
// How often start-up looks for the stop signal.
constexpr auto kStartUpStep = std::chrono::milliseconds(100);
constexpr auto kStopLimit = std::chrono::seconds(1);

template <typename T>
bool Ready(const std::future<T>& future) {
  return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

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
  std::packaged_task<int()> run([&proxy] { return proxy.PXEProxyMain(); });
  std::future<int> ended = run.get_future();
  std::thread server(std::move(run));
  // The stop signal, whenever it comes; this thread ends with the process.
  auto stopped = std::make_shared<std::promise<void>>();
  std::future<void> stopRequested = stopped->get_future();
  std::thread([stops, stopped] {
    stops.Wait();
    stopped->set_value();
  }).detach();

  const auto startUpEnd = std::chrono::steady_clock::now() + kStartUpLimit;
  bool listening = false;
  while (!(listening = proxy.waitListening(kStartUpStep)) && !Ready(ended) && !Ready(stopRequested) &&
         std::chrono::steady_clock::now() < startUpEnd) {
  }
  if (listening) {
    std::puts("listening");
    std::fflush(stdout);
    stopRequested.wait();
  } else if (!Ready(ended) && !Ready(stopRequested)) {
    std::fprintf(stderr, "%s: the proxy did not start within %d s\n", argv[0],
                 static_cast<int>(kStartUpLimit.count()));
  }
  SetDHCPExitFlag(true);
  if (ended.wait_for(kStopLimit) != std::future_status::ready) {
    std::fprintf(stderr, "%s: the proxy did not end within a second of its stop\n", argv[0]);
    std::fflush(nullptr);
    std::_Exit(1);
  }
  server.join();
  return listening && ended.get() == kProxyEnded ? 0 : 1;
}
