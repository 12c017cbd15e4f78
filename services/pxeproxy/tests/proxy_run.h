#pragma once
// Runs a PXE proxy inside a network namespace of the test's own, with a test
// client beside it, and stops it through the exit flag.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "testing/netns/network_namespace.h"
#include "services/pxeproxy/dhcp.h"
#include "services/pxeproxy/pxe_proxy.h"
#include "services/pxeproxy/tests/pxe_test_client.h"

namespace dhcp_test {

// The options of the proxies the tests run: a patience that a loaded
// machine's delays never exhaust, since only the shedding tests drop requests.
inline PxeProxy::Options PatientProxy() {
  PxeProxy::Options options;
  options.patience = std::chrono::minutes(1);
  return options;
}

// Calls scenario(client, proxy) once the proxy listens on 67 and 4011.
template <typename Scenario>
void RunProxyInside(const tolmira::net::testing::NetworkNamespace& netns, ProxyDatabase& database,
                    Scenario scenario, PxeProxy::Options options = PatientProxy()) {
  netns.inside([&] {
    SetDHCPExitFlag(false);
    PxeProxy proxy(database, std::move(options));
    int result = -1;
    std::thread server([&] { result = proxy.PXEProxyMain(); });
    const bool listening = proxy.waitListening(std::chrono::seconds(60));
    if (listening) {
      const PxeTestClient client;
      scenario(client, proxy);
    }
    SetDHCPExitFlag(true);
    server.join();
    EXPECT_TRUE(listening);
    EXPECT_EQ(result, kProxyEnded);
    return 0;
  });
}

}  // namespace dhcp_test
