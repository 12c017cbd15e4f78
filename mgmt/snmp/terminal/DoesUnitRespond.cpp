// The alive test of a terminal: an SNMP answer, or failing that, a ping.
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/snmp/Ping.h"
#include "mgmt/snmp/snmp/SnmpSteps.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"

namespace {

constexpr int kDefaultPingTimeoutMs = 200;

}  // namespace

extern "C" int DoesUnitRespond(SNMPRequest* req, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  if (req == nullptr) return 0;
  // The alternative settings apply to this GET only; the caller's block
  // stays as it is.
  auto alternate = WithAlternateSnmpSettings(init, "AltDURSNMPRetry", "AltDURSNMPTimeout", 1);
  const int pingTimeoutMs = DecimalValue(ReadINIString("Misc", "ALTPingTimeout")).value_or(kDefaultPingTimeoutMs);

  if (GetNamed(req, "EntOidBuildNum", 0, alternate ? &*alternate : init, err) == 1) {
    constexpr const char* kResponseOk = "DoesUnitRespond: SNMP Response OK";
    SetError(err, kErrorTypeMgt, 0, kResponseOk, kResponseOk);
    return 1;
  }
  const std::string address = IpToText(req->unit != nullptr ? req->unit->ip : 0);
  return MGTPing(address.c_str(), pingTimeoutMs, err);
}
