#pragma once
// The server side of a test's network namespace: terminals are told the
// server address of this machine, the first interface up that is not
// loopback. Inside a namespace of the test's own that is an end of a veth
// pair made here, holding the addresses given (a /24 each; the first is
// the server address). Traffic to them stays inside the namespace.
#include <string>
#include <vector>

#include "testing/netns/network_namespace.h"

namespace dunfrel_testing {

void AddServerInterface(const tolmira::net::testing::NetworkNamespace& netns,
                        const std::vector<std::string>& addresses);

}  // namespace dunfrel_testing
