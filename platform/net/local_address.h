#pragma once
// The address and name by which this machine is known on the network.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::net {

// The IPv4 address of this machine in host byte order (most significant byte
// is the first number of the dotted form).
//
// When `override_value` holds a valid dotted IPv4 address (for example an
// administrator's registry setting), that address is the result. Otherwise
// the interfaces are scanned: the first IPv4 interface that is up and is not
// a loopback interface gives the address. The host name is not used, since
// it commonly resolves to a loopback address on Linux.
//
// Returns no value when no address can be found.
std::optional<std::uint32_t> local_ipv4_address(std::string_view override_value = {});

// The same address in dotted form ("192.168.1.10"), or no value.
std::optional<std::string> local_ipv4_text(std::string_view override_value = {});

// The host name of this machine (gethostname), or no value when it cannot
// be read.
std::optional<std::string> local_host_name();

}  // namespace tolmira::net
