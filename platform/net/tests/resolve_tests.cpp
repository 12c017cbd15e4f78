// Host names to IPv4 addresses: dotted addresses, the hosts file, unknown
// names, and this machine's own names where neither the hosts file nor a
// name server knows them. The last cases run on a thread with a host name
// of its own inside a private network namespace.
#include "platform/net/resolve.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/address.h"
#include "testing/netns/network_namespace.h"

namespace tolmira::net {
namespace {

TEST(ResolveIpv4, DottedAddressesAndNamesOfTheHostsFile) {
  EXPECT_EQ(resolve_ipv4("127.0.0.9"), kLoopback + 8);
  EXPECT_EQ(resolve_ipv4("localhost"), kLoopback);
  EXPECT_FALSE(resolve_ipv4(""));
  EXPECT_FALSE(resolve_ipv4(std::string_view("local\0host", 10)));
  EXPECT_EQ(lookup_ipv4("::1").status, Ipv4Lookup::not_ipv4);
  EXPECT_EQ(lookup_ipv4("").status, Ipv4Lookup::unknown);
}

TEST(ResolveIpv4, UnknownNameInsideANamespaceWithoutRoutes) {
  // The resolver's queries cannot leave the namespace, so this fails at once.
  testing::NetworkNamespace netns;
  EXPECT_FALSE(netns.inside([] { return resolve_ipv4("no-such-terminal.invalid"); }));
}

// A host name that no hosts file lists and no name server can be asked
// about (the namespace has no route out), as on a machine installed without
// /etc/hosts.
std::string UnlistedHostName() { return "tolmira-unlisted-" + std::to_string(::getpid()); }

// What the names give on a thread of the namespace whose host name is
// `hostName`.
std::vector<std::optional<std::uint32_t>> ResolveAsHost(const testing::NetworkNamespace& netns,
                                                         const std::string& hostName,
                                                         const std::vector<std::string>& names) {
  return netns.inside([&] {
    std::vector<std::optional<std::uint32_t>> found;
    if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(hostName.data(), hostName.size()) != 0) {
      ADD_FAILURE() << "cannot give the thread a host name of its own";
      return found;
    }
    for (const std::string& name : names) found.push_back(resolve_ipv4(name));
    return found;
  });
}

TEST(ResolveIpv4, ThisMachinesUnlistedNameGivesItsFirstAddress) {
  testing::NetworkNamespace netns;
  netns.run({"/usr/sbin/ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"});
  netns.run({"/usr/sbin/ip", "addr", "add", "10.77.0.5/24", "dev", "v0"});
  netns.run({"/usr/sbin/ip", "link", "set", "v0", "up"});
  netns.run({"/usr/sbin/ip", "link", "set", "v1", "up"});
  const std::string name = UnlistedHostName();
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto found =
      ResolveAsHost(netns, name + ".example.invalid", {name, upper, name + ".example.invalid", name + "x"});
  const std::optional<std::uint32_t> address = parse_ipv4("10.77.0.5");
  EXPECT_EQ(found, (std::vector<std::optional<std::uint32_t>>{address, address, address, std::nullopt}));
}

// Host names are ASCII: a name that Unicode case mapping alone makes this
// machine's (long s, dotless i) names some other host, which no one here
// knows.
TEST(ResolveIpv4, ThisMachinesNameMatchesItsAsciiLettersOnly) {
  testing::NetworkNamespace netns;
  const std::string name = "tolmira-srv-" + std::to_string(::getpid());
  const std::vector<std::string> impostors = {
      "localho\u017ft", "LOCALHO\u017fT", "tolm\u0131ra-srv-" + std::to_string(::getpid()),
      "TOLM\u0131RA-SRV-" + std::to_string(::getpid()), "tolmira-\u017frv-" + std::to_string(::getpid())};
  std::vector<std::string> names = {"LocalHost", "TOLMIRA-SRV-" + std::to_string(::getpid())};
  names.insert(names.end(), impostors.begin(), impostors.end());
  std::vector<std::optional<std::uint32_t>> expected = {kLoopback, kLoopback};
  expected.resize(names.size(), std::nullopt);
  EXPECT_EQ(ResolveAsHost(netns, name, names), expected);
}

TEST(ResolveIpv4, ThisMachinesUnlistedNameWithoutANetworkGivesLoopback) {
  testing::NetworkNamespace netns;
  const std::string name = UnlistedHostName();
  EXPECT_EQ(ResolveAsHost(netns, name, {name}), (std::vector<std::optional<std::uint32_t>>{kLoopback}));
}

}  // namespace
}  // namespace tolmira::net
