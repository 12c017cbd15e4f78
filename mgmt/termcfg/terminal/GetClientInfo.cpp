// The client record of a terminal, filled from the terminal field by field.
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/terminal/SerialNumber.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;

// The value GetClientInfo returns when every step succeeded; any failed step turns it into
// kPartlyFilled, and 0 is left for null arguments.
constexpr int kComplete = 1;
constexpr int kPartlyFilled = 5;
constexpr int kTextValueType = 1;
constexpr int kVersionValueType = 3;

// Tracks the record's status: every failed step marks it partly filled.
class Status {
 public:
  // Takes a step's result; true when it succeeded.
  bool Step(int result) {
    // Any result other than 1, including codes other than 0, marks the record partly filled; a
    // later success never restores kComplete.
    if (result != 1) status_ = kPartlyFilled;
    return result == 1;
  }
  int value() const { return status_; }

 private:
  int status_ = kComplete;
};

// A failed GET leaves the field as the caller passed it, since the record is never cleared.
template <std::size_t N>
void GetInto(TerminalRequest& request, Status& status, std::string_view name, char (&field)[N]) {
  if (status.Step(request.Get(name))) copy_bounded(field, request.Value());
}

template <std::size_t N>
void RegistryInto(TerminalRequest& request, Status& status, const char* key, const char* valueName, int valueType,
                  char (&field)[N]) {
  if (status.Step(request.RegistryValue(key, valueName, valueType))) copy_bounded(field, request.Value());
}

void FillIdentity(MacIpEntry* unit, InitStruct* init, ErrorStruct* err, Status& status, tag_CLIENTINFOA& info) {
  TerminalConfig config{};
  // GetTerminalConfig opens its own request; on failure all six identity fields keep their prior
  // content.
  if (!status.Step(GetTerminalConfig(unit, init, &config, err))) return;
  copy_bounded(info.CLNAME, config.name);
  copy_bounded(info.CONTACT, config.contact);
  copy_bounded(info.LOCATION, config.location);
  copy_bounded(info.CUSTOM1, config.custom1);
  copy_bounded(info.CUSTOM2, config.custom2);
  copy_bounded(info.CUSTOM3, config.custom3);
}

// The network settings; the address itself is not taken.
void FillNetwork(MacIpEntry* unit, InitStruct* init, ErrorStruct* err, Status& status, tag_CLIENTINFOA& info) {
  NetworkConfig config{};
  if (!status.Step(GetNetworkConfig(unit, init, &config, err))) return;
  // The gateway is copied only for a static address; for DHCP the field keeps its prior content.
  if (config.dhcp != 0) {
    copy_bounded(info.IPTYPE, "DHCP");
  } else {
    copy_bounded(info.IPTYPE, "Static");
    copy_bounded(info.GATEWAY, config.gateway);
  }
  copy_bounded(info.NTWRKSPEED, config.speed);
  // The enable flags are always copied, but the server fields only when enabled, because
  // GetNetworkConfig reads the servers only then.
  info.DNS = config.dnsEnable;
  if (config.dnsEnable != 0) {
    copy_bounded(info.DEFDOMAIN, config.domain);
    copy_bounded(info.DNS1, config.dnsPrimary);
    copy_bounded(info.DNS2, config.dnsSecondary);
  }
  info.WINS = config.winsEnable;
  if (config.winsEnable != 0) {
    copy_bounded(info.WINS1, config.winsPrimary);
    copy_bounded(info.WINS2, config.winsSecondary);
  }
  copy_bounded(info.SUBNETMASK, config.subnetMask);
}

// When MGT.INI names an add-on list file, the terminal's list is kept there.
void StoreAddOnList(MacIpEntry* unit, InitStruct* init, ErrorStruct* err, Status& status) {
  char file[kGetINIValueStrBufferSize] = {};
  // The file is optional: its absence is no error of this record.
  ErrorStruct lookup{};
  // The lookup gets its own error record, so a missing entry leaves err untouched; only a
  // GetAddOns failure marks the record.
  if (GetINIValueStr(file, "AddOn", "File", "MGT.INI", init, &lookup) != 1) return;
  // The list copied into this buffer is discarded; only the file written by GetAddOns keeps it.
  char list[kNostelTextOutputSize] = {};
  status.Step(GetAddOns(unit, init, list, file, err));
}

}  // namespace

extern "C" int GetClientInfo(MacIpEntry* unit, InitStruct* init, tag_CLIENTINFOA* info, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || info == nullptr) return 0;
  Status status;
  TerminalRequest request(unit, init, err);
  // MGMTTYPE is set first and unconditionally, so even a record where every step fails carries it.
  copy_bounded(info->MGMTTYPE, "MGT");
  GetInto(request, status, "EntOidBuildNum", info->IMAGE);

  // The sizes are read for the build the record now holds.
  const std::string image(tolmira::text::field_view(info->IMAGE));
  int megabytes = 0;
  // Each size query reports failure when the size is 0, so a terminal answering 0 also marks the
  // record partly filled.
  if (status.Step(GetMemoryConfigEx(unit, init, &megabytes, err, image.c_str()))) info->MEM = megabytes;
  if (status.Step(GetFlashConfigEx(unit, init, &megabytes, err, image.c_str()))) info->FLASHSZ = megabytes;

  GetInto(request, status, "EntOidModDate", info->MODDATE);
  GetInto(request, status, "EntOidPlatForm", info->PLATFORM);
  FillIdentity(unit, init, err, status, *info);
  FillNetwork(unit, init, err, status, *info);

  if (status.Step(request.RegistryValue("Software\\PRYX", "SerialNumber", kTextValueType))) {
    // Example: codes "41 42 00" become "AB", because the 00 code ends the number.
    copy_bounded(info->SERIALNUM, std::string_view(SerialNumberFromCodes(request.Value())));
  }
  RegistryInto(request, status, "Platform", "Version", kVersionValueType, info->VERSION);
  RegistryInto(request, status, "Software\\PRYX\\Addon\\ICA", "Build", kVersionValueType, info->ICAVERSION);
  RegistryInto(request, status, "Software\\PRYX\\Addon\\RDP", "Build", kVersionValueType, info->RDPVERSION);

  StoreAddOnList(unit, init, err, status);
  // Returns kComplete or kPartlyFilled; every step runs regardless of earlier failures.
  return status.value();
}
