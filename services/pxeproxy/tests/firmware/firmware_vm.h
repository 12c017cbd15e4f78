#pragma once
// A virtual machine that boots from the network with real PXE firmware:
// QEMU under TCG (KVM on the build machines stops these firmwares with an
// emulation failure), no disk, no display, its one network card on a tap
// device of a namespace. Ending the object ends QEMU.
#include <filesystem>
#include <memory>
#include <string>

#include "testing/netns/network_namespace.h"
#include "testing/process/child_process.h"

namespace pxe_firmware {

enum class Firmware {
  // SeaBIOS with the iPXE ROM of Debian's ipxe-qemu on an e1000 card: a
  // legacy BIOS PXE client.
  ipxe,
  // OVMF (Debian's ovmf) with its own UEFI PXE client on a virtio card.
  ovmf,
};

std::string FirmwareName(Firmware firmware);

// The virtual machine's network card, as the database writes it.
std::string MacAddressInDatabase();

// What this machine lacks to boot the firmware (QEMU, the firmware's files,
// /dev/net/tun), as a message; empty when nothing is missing.
std::string MissingForBoot(Firmware firmware);

class FirmwareVm {
 public:
  // Starts QEMU in `ns` on its tap device `tap`; its serial console goes to
  // a file in `folder`. Throws std::runtime_error when QEMU cannot start.
  FirmwareVm(Firmware firmware, const tolmira::net::testing::NetworkNamespace& ns, const std::string& tap,
             const std::filesystem::path& folder);

  // What the firmware wrote on its serial console (OVMF's boot messages).
  std::string Console() const;
  // Ends QEMU (at once: nothing of the guest is kept) and returns what it
  // printed itself.
  std::string Stop();

 private:
  std::filesystem::path console_;
  std::unique_ptr<tolmira::testing::ChildProcess> qemu_;
};

}  // namespace pxe_firmware
