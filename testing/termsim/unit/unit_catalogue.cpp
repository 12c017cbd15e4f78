/*
 * Lists a unit's private variables with their factory values, most of them taken from the setup.
 * The helpers make an entry writable unless told otherwise, so read-only ones pass false. Whether
 * a unit serves an entry depends on the configuration resolving its name when
 * Unit::build_variables() adds it.
 */
#include "testing/termsim/unit/unit_catalogue.h"

#include <cstdint>

namespace tolmira::termsim {

namespace {

// Memory sizes are reported in bytes: 4 MiB is 4194304.
constexpr std::int32_t kMiB = 1048576;
constexpr std::int32_t kVideoMiB = 4;
constexpr std::int32_t kExtMiB = 4;

NamedVariable text(std::string name, std::string initial, bool writable = true) {
  return {std::move(name), snmp::OctetString(std::move(initial)), writable};
}

NamedVariable number(std::string name, std::int32_t initial, bool writable = true) {
  return {std::move(name), initial, writable};
}

}  // namespace

// The platform falls back to the model when the setup leaves it empty, and the IP address variable
// starts as the setup's dotted text.
std::vector<NamedVariable> private_variables(const UnitSetup& setup) {
  const auto ram = static_cast<std::int32_t>(setup.ramMb);
  // RAM left after video and extension memory, never negative: the default 64 gives 56 MiB,
  // reported as 58720256 bytes; 8 or less gives 0.
  const std::int32_t base_mib = ram > kVideoMiB + kExtMiB ? ram - kVideoMiB - kExtMiB : 0;
  return {
      // identity and state (read-only)
      text("EntOidBuildNum", setup.build, false),
      text("EntOidOS", setup.os, false),
      text("EntOidPlatForm", setup.platform.empty() ? setup.model : setup.platform, false),
      text("EntOidModDate", "01/08/2002", false),
      text("EntOidDomainName", setup.domain, false),
      number("EntOidRamBase", base_mib * kMiB, false),
      number("EntOidRamVid", kVideoMiB * kMiB, false),
      number("EntOidRamExt", kExtMiB * kMiB, false),
      text("EntOidZQSerialNumber", "ZQ" + mac_text(setup.mac), false),
      // administration
      text("EntOidAdminMessage", ""),
      text("EntOidZQMessage", ""),
      text("EntOidCustomField1", ""),
      text("EntOidCustomField2", ""),
      text("EntOidCustomField3", ""),
      number("EntOidRebootRequest", 0),
      number("EntOidResetFactoryDefault", 0),
      number("EntOidCfgDnldReboot", 0),
      number("EntOidZQReboot", 0),
      text("EntOidTrapServer5", ""),
      text("EntOidTrapServer8", ""),
      // network settings
      number("EntOidDHCPEnable", 1),
      text("EntOidIPAddress", setup.address),
      text("EntOidSubNetMask", "255.0.0.0"),
      text("EntOidGateway", ""),
      number("EntOidDNSEnable", 0),
      text("EntOidDefaultDomain", ""),
      text("EntOidDNSPrimaryServer", ""),
      text("EntOidDNSSecondaryServer", ""),
      number("EntOidWINSEnable", 0),
      text("EntOidWINSPrimaryServer", ""),
      text("EntOidWINSSecondaryServer", ""),
      number("EntOidNetworkSpeed", 0),
      // file transfer
      number("EntOidNumDLEntries", 0),
      text("EntOidXferTrapID", ""),
      number("EntOidXferDirection", 0),
      text("EntOidXferSource", ""),
      text("EntOidXferDest", ""),
      number("EntOidXferType", 0),
      number("EntOidXferProtocol", 0),
      text("EntOidXferServer", ""),
      text("EntOidXferUserName", ""),
      text("EntOidXferPassWord", ""),
      number("EntOidXferImediate", 0),
      number("EntOidXferSubmit", 0),
      // jobs
      text("EntOidExecId", ""),
      text("EntOidExecAppPathName", ""),
      text("EntOidExecParam", ""),
      number("EntOidExecAppAttribute", 0),
      number("EntOidExecTimeFlag", 0),
      number("EntOidExecSubmitJob", 0),
      // registry access
      number("EntOidRegistryValueTopKey", 0),
      text("EntOidRegistryValueSubKey", ""),
      text("EntOidRegistryValueName", ""),
      number("EntOidRegistryValueType", 0),
      number("EntOidRegistryValueState", 0),
      text("EntOidRegistryValueData", ""),
      number("EntOidRegAction", 0),
      number("EntOidRegistryTopKey", 0),
      text("EntOidRegistrySubKey", ""),
      number("EntOidRegistryKeyState", 0),
      text("EntOidRegistryEnumKeys", "", false),
  };
}

}  // namespace tolmira::termsim
