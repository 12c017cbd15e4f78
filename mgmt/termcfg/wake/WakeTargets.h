#pragma once
// The networks a wake-up reaches beyond the terminal's own address: the
// known subnets' broadcast addresses and the address ranges of the caller's
// parameters. Addresses are 32-bit numbers in host byte order.
#include <cstdint>
#include <functional>
#include <vector>

#include "mgmt/snmp/config/InitStruct.h"

struct AddressRange {
  std::uint32_t begin;
  std::uint32_t end;  // inclusive; a range whose end lies below its begin is empty
};

// The entries of a null-terminated list of dotted-quad texts (a null list is
// empty), in list order; a text that is no dotted address is left out.
std::vector<std::uint32_t> SubnetAddresses(char* const* list);

// The entries of a null-terminated list of ranges (a null list is empty), in
// list order; a range with a text that is no dotted address is left out.
std::vector<AddressRange> AddressRanges(IPRange* const* list);

// Calls visit for every address of the range in ascending order, up to
// 255.255.255.255 at most, until visit returns false: false then, else true.
bool ForEachAddress(const AddressRange& range, const std::function<bool(std::uint32_t)>& visit);
