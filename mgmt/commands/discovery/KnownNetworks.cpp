/*
 * Keeps the process-wide subnet broadcast addresses and address ranges used for wake-up.
 * SetKnownNetworks parses the caller's lists into a fresh set without holding the lock, then swaps
 * it in under g_lock. CurrentKnownNetworks returns a copy under the same lock, so readers never
 * see a half-built set. ListsOf turns a copy back into texts and IPRange records for a parameter
 * record.
 */
#include "mgmt/commands/discovery/KnownNetworks.h"

#include <arpa/inet.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "mgmt/commands/rpc/DebuggerTrace.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

// Guards g_networks. Every read and replacement goes through it.
std::mutex g_lock;
KnownNetworks g_networks;

// A dotted-quad address, network byte order.
std::optional<std::uint32_t> AddressOf(const char* text) {
  in_addr address{};
  // inet_pton returns 1 only for a full dotted quad. s_addr stays in network byte order.
  if (text == nullptr || inet_pton(AF_INET, text, &address) != 1) return std::nullopt;
  return address.s_addr;
}

template <typename T>
void AddOnce(std::vector<T>& set, const T& element) {
  // A linear search that keeps the first occurrence and the input order.
  if (std::find(set.begin(), set.end(), element) == set.end()) set.push_back(element);
}

}  // namespace

int SetKnownNetworks(char* const* subnets, IPRange* const* ranges) {
  using tolmira::text::field_view;
  using tolmira::text::format;
  KnownNetworks networks;
  for (std::size_t i = 0; subnets != nullptr && subnets[i] != nullptr; ++i) {
    const std::optional<std::uint32_t> subnet = AddressOf(subnets[i]);
    if (!subnet) continue;
    AddOnce(networks.subnets, *subnet);
    DebuggerTrace(format("[%s %d] - MGTSetKnownNetworks() - added %s to subnet list\r\n", __FILE__, __LINE__,
                         subnets[i]));
  }
  for (std::size_t i = 0; ranges != nullptr && ranges[i] != nullptr; ++i) {
    // field_view bounds the fixed-size begin and end fields before they are parsed.
    const std::string begin(field_view(ranges[i]->begin));
    const std::string end(field_view(ranges[i]->end));
    const std::optional<std::uint32_t> first = AddressOf(begin.c_str());
    const std::optional<std::uint32_t> last = AddressOf(end.c_str());
    if (!first || !last) continue;
    // A range counts as a duplicate only when both its begin and its end match.
    AddOnce(networks.ranges, std::make_pair(*first, *last));
    DebuggerTrace(format("[%s %d] - MGTSetKnownNetworks() - added %s-%s to range list\r\n", __FILE__, __LINE__,
                         begin, end));
  }
  // The lock covers only the swap, not the parsing above.
  const std::lock_guard hold(g_lock);
  g_networks = std::move(networks);
  return 1;
}

KnownNetworks CurrentKnownNetworks() {
  const std::lock_guard hold(g_lock);
  return g_networks;
}

// A record's SubnetList and RangeList point into the returned vectors, so these must stay alive
// and unmodified while the record is used.
KnownNetworkLists ListsOf(const KnownNetworks& networks) {
  KnownNetworkLists lists;
  for (const std::uint32_t subnet : networks.subnets) lists.subnets.push_back(IpToText(subnet));
  for (const auto& [begin, end] : networks.ranges) {
    IPRange range{};
    tolmira::text::copy_bounded(range.begin, std::string_view(IpToText(begin)));
    tolmira::text::copy_bounded(range.end, std::string_view(IpToText(end)));
    lists.ranges.push_back(range);
  }
  return lists;
}
