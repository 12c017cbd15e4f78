#include "services/pxeproxy/tests/firmware/firmware_vm.h"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "testing/file_contents.h"

namespace pxe_firmware {

namespace {

constexpr const char* kQemu = "/usr/bin/qemu-system-x86_64";
constexpr const char* kIpxeRom = "/usr/lib/ipxe/qemu/pxe-e1000.rom";
constexpr const char* kOvmf = "/usr/share/ovmf/OVMF.fd";
constexpr const char* kMac = "52:54:00:71:00:10";

// The firmware and the network card it boots from. Each cuts what a boot
// waits for: SeaBIOS boots the card at once (no menu, no splash); OVMF
// (whose variables -bios keeps in memory, so that no store is copied)
// tries the card first.
std::vector<std::string> FirmwareArguments(Firmware firmware) {
  switch (firmware) {
    case Firmware::ipxe:
      return {"-boot", "order=n,menu=off,splash-time=0", "-device",
              std::string("e1000,netdev=boot,mac=") + kMac + ",romfile=" + kIpxeRom};
    case Firmware::ovmf:
      // An empty romfile keeps iPXE's UEFI driver off the card, so that
      // OVMF's own network stack and PXE client boot it.
      return {"-bios", kOvmf, "-device",
              std::string("virtio-net-pci,netdev=boot,mac=") + kMac + ",romfile=,bootindex=0"};
  }
  return {};
}

}  // namespace

std::string FirmwareName(Firmware firmware) { return firmware == Firmware::ipxe ? "iPXE" : "OVMF"; }

std::string MacAddressInDatabase() {
  std::string mac = kMac;
  std::erase(mac, ':');
  return mac;
}

std::string MissingForBoot(Firmware firmware) {
  if (::access("/dev/net/tun", R_OK | W_OK) != 0) return "no usable /dev/net/tun for the virtual machine's tap";
  if (::access(kQemu, X_OK) != 0) return std::string(kQemu) + " missing (Debian package qemu-system-x86)";
  const char* file = firmware == Firmware::ipxe ? kIpxeRom : kOvmf;
  if (::access(file, R_OK) != 0) {
    return std::string(file) + " missing (Debian package " + (firmware == Firmware::ipxe ? "ipxe-qemu" : "ovmf") + ")";
  }
  return {};
}

FirmwareVm::FirmwareVm(Firmware firmware, const tolmira::net::testing::NetworkNamespace& ns, const std::string& tap,
                       const std::filesystem::path& folder)
    : console_(folder / (FirmwareName(firmware) + "-console.log")) {
  std::vector<std::string> command = ns.exec_prefix();
  const std::vector<std::string> machine = {
      kQemu, "-accel", "tcg,thread=multi", "-nodefaults", "-display", "none", "-vga", "none", "-m", "256",
      "-no-reboot", "-serial", "file:" + console_.string(), "-netdev",
      "tap,id=boot,ifname=" + tap + ",script=no,downscript=no"};
  command.insert(command.end(), machine.begin(), machine.end());
  const std::vector<std::string> boot = FirmwareArguments(firmware);
  command.insert(command.end(), boot.begin(), boot.end());
  qemu_ = std::make_unique<tolmira::testing::ChildProcess>(
      command, std::vector<std::string>{}, tolmira::testing::ChildStreams{.error_to_output = true});
  qemu_->close_input();
}

std::string FirmwareVm::Console() const { return tolmira::testing::ReadFileContent(console_); }

std::string FirmwareVm::Stop() {
  qemu_->terminate(std::chrono::seconds(5));
  return qemu_->read_to_end(std::chrono::seconds(1)).value_or("");
}

}  // namespace pxe_firmware
