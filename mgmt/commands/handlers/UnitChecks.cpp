/*
 * Chains the checks a command runs before using a terminal. EnsureUnitReady looks up the address
 * and checks the MAC there, and otherwise goes through ValidateAwakeWOL. Its last resort is
 * TryWOL, which sends wake-up packets and waits for a start trap through GetSpecificTrap.
 */
#include "mgmt/commands/handlers/UnitChecks.h"

#include "mgmt/commands/discovery/KnownNetworks.h"
#include "mgmt/commands/discovery/UnitFamilies.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/TrapWait.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/snmp/Ping.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "mgmt/termcfg/Nostel.h"
#include "platform/text/bounded_copy.h"

namespace {

constexpr int kDefaultPingTimeoutMs = 2000;
constexpr int kDefaultWolTimeoutSeconds = 300;
constexpr int kDefaultWolRetries = 2;

SNMPRequest RequestFor(MacIpEntry* unit) {
  SNMPRequest req{};
  req.unit = unit;
  tolmira::text::copy_bounded(req.model, kCheckModel);
  return req;
}

// Records a management error and returns 0, so a check can end with return Fail(...).
int Fail(ErrorStruct* err, int code, const char* text, const char* detail) {
  SetError(err, kErrorTypeMgt, code, text, detail);
  return 0;
}

}  // namespace

int ValidateMACIP(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  SNMPRequest req = RequestFor(unit);
  if (IsMatchIPAddressMacAddress(&req, init, err) != 0) {
    RememberUnitFamily(*unit, UnitFamily::Main);  // it answered the main family's community
    return 1;
  }
  // A code already in err after the query means the query itself failed (4006); with none, the
  // terminal reported another MAC (4005). req.value goes along as the detail.
  if (err != nullptr && err->code != 0) return Fail(err, kMgtMacQueryFailed, "ValidateMACIP: Failure", req.value);
  return Fail(err, kMgtMacMismatch, "ValidateMACIP: OK No Match", req.value);
}

int ValidateAwake(MacIpEntry* unit, InitStruct* init, int tryWOL, ErrorStruct* err) {
  SNMPRequest req = RequestFor(unit);
  if (DoesUnitRespond(&req, init, err) != 0) {
    // The terminal answered, but a code left in err still turns the result into 4007.
    if (err == nullptr || err->code == 0) return 1;
    return Fail(err, kMgtNoSnmpAnswer, "ValidateAwake: DoesUnitRespond SNMP Fail", req.value);
  }
  if (tryWOL == 0) return 0;
  return TryWOL(unit, init, err) == 1 && LookUpUnitAddress(unit, err) == 1 ? 1 : 0;
}

int ValidateAwakeWOL(MacIpEntry* unit, InitStruct* init, int tryWOL, ErrorStruct* err) {
  if (unit->ip != 0) {
    const int timeoutMs = ReadMgtNumber("Misc", "STDPingTimeout", kDefaultPingTimeoutMs, init);
    if (MGTPing(IpToText(unit->ip).c_str(), timeoutMs, err) == 1 && ValidateMACIP(unit, init, err) == 1) return 1;
  }
  if (tryWOL == 0) return 0;
  return TryWOL(unit, init, err);
}

int EnsureUnitReady(MacIpEntry* unit, InitStruct* init, ErrorStruct* err) {
  if (LookUpUnitAddress(unit, err) == 1 && ValidateMACIP(unit, init, err) == 1) return 1;
  // After the wake-up the address is looked up again, so the unit ends with the address the
  // service knows then.
  return ValidateAwakeWOL(unit, init, 1, err) == 1 && LookUpUnitAddress(unit, err) == 1 ? 1 : 0;
}

int TryWOL(MacIpEntry* unit, InitStruct*, ErrorStruct* err) {
  InitCopy fetched;
  // The parameters are fetched afresh from the service; the InitStruct passed in is not read.
  if (GetInit_RPC(fetched, err) != 1) return 0;
  const int timeoutSeconds = ReadMgtNumber("Misc", "WOLTimeout", kDefaultWolTimeoutSeconds, fetched.get());
  const int retries = ReadMgtNumber("Misc", "WOLRetry", kDefaultWolRetries, fetched.get());
  // Noted once before the first packet, so a start trap caused by an earlier attempt still counts
  // in a later attempt's wait.
  const TrapWaitStart start = NoteTrapWaitStart(*unit);

  KnownNetworkLists lists = ListsOf(CurrentKnownNetworks());
  // WakeOnLAN gets the fetched parameters with the current known subnets and ranges as their
  // lists. `record` owns those lists, so it must outlive the loop.
  InitCopy record(fetched.init(), std::move(lists.subnets), std::move(lists.ranges));
  bool started = false;
  for (int attempt = 0; attempt < retries; ++attempt) {
    if (WakeOnLAN(unit, record.get(), err) == 0) return 0;
    TrapFilter filter = StartTrapFilter(start);
    if (GetSpecificTrap(*unit, filter, timeoutSeconds, err) == 1) started = true;
  }
  return started ? 1 : 0;
}
