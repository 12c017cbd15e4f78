// Real PXE firmware boots against the PXE services as an administrator sets
// them up: QEMU with the iPXE ROM of Debian's ipxe-qemu (a legacy BIOS
// client) and, apart, OVMF's own UEFI PXE client, on a boot network without
// a gateway whose addresses come from a plain DHCP server, while
// tolmira_services runs on a root prepared by the set-up of scripts/run.sh
// --pxe. Each boot must fetch the file our boot server offers whole from our
// TFTP server; it ends, and QEMU with it, as soon as the transfer is logged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "services/pxeproxy/tests/firmware/boot_network.h"
#include "services/pxeproxy/tests/firmware/boot_services.h"
#include "services/pxeproxy/tests/firmware/firmware_vm.h"
#include "testing/file_contents.h"
#include "testing/process/command_run.h"
#include "testing/temp_root.h"

namespace pxe_firmware {
// Names the firmware in the tests' names and messages.
void PrintTo(Firmware firmware, std::ostream* out) { *out << FirmwareName(firmware); }
}  // namespace pxe_firmware

namespace {

using namespace pxe_firmware;
using Clock = std::chrono::steady_clock;

// A boot under TCG takes 5-20 s on a quiet machine; the limit leaves room
// for a busy one.
constexpr std::chrono::seconds kBootLimit{120};
// The file the boot server's answer names for a pending boot image: the
// image's default boot name with the layer the client asks for.
constexpr const char* kBootFile = "tolmira.0";
// The boot file's size: several blocks at any block size a client asks.
constexpr std::size_t kBootFileSize = 64 * 1024;

class PxeFirmwareBoot : public ::testing::TestWithParam<Firmware> {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingForBoot(GetParam()); !missing.empty()) {
      GTEST_SKIP() << "cannot boot " << FirmwareName(GetParam()) << " here: " << missing;
    }
    if (::access("/usr/sbin/dnsmasq", X_OK) != 0) {
      GTEST_SKIP() << "/usr/sbin/dnsmasq missing (Debian package dnsmasq-base), the boot network's DHCP server";
    }
    PrepareRootAsRunShDoes(root_.path());
    // Level 6 logs the services' start-up and each completed transfer.
    tolmira::registry::Key base;
    base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
    base.set_dword(config_names::kTftpReportLevelValue, 6);
    base.set_dword(config_names::kProxyReportLevelValue, 6);
    ASSERT_NO_FATAL_FAILURE(ScheduleReimage());
    tolmira::testing::WriteFileContent(TftpRootOf(root_.path()) / kBootFile, std::string(kBootFileSize, '\x5A'));
    std::filesystem::create_directories(folder_);
  }

  // The virtual machine's terminal, known to the database with a boot image
  // update pending, as the console's re-image command leaves it.
  void ScheduleReimage() const {
    const std::string mac = MacAddressInDatabase();
    const std::string sql =
        "INSERT INTO CLIENTS (CLMACADD) VALUES ('" + mac + "');"
        "INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('Reimage', 'Images', 'Reimage.tsp');"
        "INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, CRTDATETIME, CRTUSER, STATUS, TIMESTRIED, "
        "MAXPOST) VALUES ('" + mac + "', 'Reimage', 1, 'BOOT', datetime('now', 'localtime'), 'admin', 'PENDING', "
        "0, 2);";
    const auto outcome =
        tolmira::testing::run_command("/usr/bin/sqlite3", {(root_.path() / "data" / "tolmira.db").string(), sql});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
  }

  // The namespace's routes to anywhere: none on this boot network.
  static std::string DefaultRoutes(const tolmira::net::testing::NetworkNamespace& ns) {
    return tolmira::testing::run_command("/usr/sbin/ip", {"netns", "exec", ns.name(), "/usr/sbin/ip", "route",
                                                          "show", "default"})
        .output;
  }

  tolmira::testing::TempRoot root_;
  std::filesystem::path folder_ = root_.path() / "boot";
};

TEST_P(PxeFirmwareBoot, FetchesTheOfferedBootFileWholeFromOurTftpServer) {
  BootNetwork network(folder_);
  ASSERT_EQ(DefaultRoutes(network.server()), "");
  BootServices services(network.server());

  const auto start = Clock::now();
  FirmwareVm vm(GetParam(), network.server(), BootNetwork::kTap, folder_);
  const bool offered = services.WaitForLine({"Bootserver ACK Packet sent; file: [" + std::string(kBootFile) + "]"},
                                            start + kBootLimit);
  const bool whole = offered && services.WaitForLine({"Transfer of " + std::string(kBootFile) + " to 10.71.0.",
                                                      "completed"}, start + kBootLimit);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string qemu = vm.Stop();

  EXPECT_TRUE(whole) << (offered ? "no complete transfer of " : "no boot server answer naming ") << kBootFile
                     << " within " << kBootLimit.count()
                     << " s\n--- services:\n"
                     << services.Log() << "--- dnsmasq:\n"
                     << network.DhcpLog() << "--- firmware console:\n"
                     << vm.Console() << "--- QEMU:\n"
                     << qemu;
  EXPECT_NE(network.DhcpLog().find("DHCPACK(dhcp0) 10.71.0."), std::string::npos)
      << "the address did not come from the plain DHCP server:\n" << network.DhcpLog();
  if (!whole) return;
  RecordProperty("boot_seconds", std::to_string(seconds));
  std::printf("%s fetched %s whole %.1f s after QEMU started\n", FirmwareName(GetParam()).c_str(), kBootFile,
              seconds);
}

INSTANTIATE_TEST_SUITE_P(Firmware, PxeFirmwareBoot, ::testing::Values(Firmware::ipxe, Firmware::ovmf),
                         [](const ::testing::TestParamInfo<Firmware>& info) { return FirmwareName(info.param); });

}  // namespace
