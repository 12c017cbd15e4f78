#pragma once
// A PXE server's reply as a simulated terminal reads it: whose it is, the
// first item of the boot menu of a proxy offer, and the file of a boot
// server's acknowledgement.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace storm {

struct PxeReply {
  std::uint32_t xid = 0;
  std::uint32_t terminal = 0;    // the number in the MAC (02:00:n)
  std::uint8_t messageType = 0;  // 2 offer, 5 acknowledgement
  std::uint32_t siaddr = 0;      // host order, as the addresses below
  std::uint32_t serverId = 0;    // option 54; 0 when absent
  std::string file;              // the file field
  // Option 43: the type of the boot menu's first item (sub-option 9), the
  // first boot server listed for that type (sub-option 8), and the item a
  // boot server acknowledges (sub-option 71).
  std::optional<std::uint16_t> firstItem;
  std::optional<std::uint32_t> firstItemServer;
  std::optional<std::uint16_t> bootItem;
};

// The reply, or nothing when the datagram is no BOOTREPLY with a DHCP
// message type.
std::optional<PxeReply> ReadPxeReply(std::span<const std::uint8_t> datagram);

}  // namespace storm
