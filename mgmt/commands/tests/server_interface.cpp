/*
 * Gives a test namespace a veth pair whose end sv0 is up and holds each given address as a /24.
 */
#include "mgmt/commands/tests/server_interface.h"

namespace dunfrel_testing {

void AddServerInterface(const tolmira::net::testing::NetworkNamespace& netns,
                        const std::vector<std::string>& addresses) {
  netns.run({"/usr/sbin/ip", "link", "add", "sv0", "type", "veth", "peer", "name", "sv1"});
  for (const std::string& address : addresses) {
    netns.run({"/usr/sbin/ip", "addr", "add", address + "/24", "dev", "sv0"});
  }
  netns.run({"/usr/sbin/ip", "link", "set", "sv0", "up"});
  // Both ends are brought up, because a veth end whose peer is down carries nothing.
  netns.run({"/usr/sbin/ip", "link", "set", "sv1", "up"});
}

}  // namespace dunfrel_testing
