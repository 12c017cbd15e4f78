#pragma once
// The known networks of the wake-up: the subnet broadcast addresses and the
// address ranges over which a terminal is woken, process-wide, each element
// held once. They start empty and are replaced as a whole.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mgmt/snmp/config/InitStruct.h"

struct KnownNetworks {
  std::vector<std::uint32_t> subnets;  // network byte order
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // begin, end; network byte order
};

// Replaces the known networks by the entries of both null-terminated lists
// (a null list is empty). An entry that is no dotted-quad address is
// skipped; the others are still taken. Always 1.
int SetKnownNetworks(char* const* subnets, IPRange* const* ranges);

// A copy of the known networks as they are now.
KnownNetworks CurrentKnownNetworks();

// The known networks as the lists of a parameter record: the texts and
// ranges that a record's SubnetList and RangeList then point into.
struct KnownNetworkLists {
  std::vector<std::string> subnets;
  std::vector<IPRange> ranges;
};
KnownNetworkLists ListsOf(const KnownNetworks& networks);
