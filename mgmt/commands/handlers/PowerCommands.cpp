// The commands that reboot (RB) and shut down (SD) a terminal.
#include <chrono>
#include <thread>
#include <vector>

#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/TrapWait.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/commands/handlers/UnitChecks.h"
#include "mgmt/commands/discovery/UnitFamilies.h"
#include "mgmt/commands/discovery/ZQFamily.h"
#include "mgmt/termcfg/Nostel.h"

namespace {

constexpr int kDefaultRebootTimeoutSeconds = 300;
constexpr int kDefaultShutdownTimeoutSeconds = 60;
constexpr int kMgtNoRebootTrap = 4009;
constexpr int kMgtStillRunning = 4010;
constexpr int kShortShutdownWatch = 10;

constexpr ShutdownMode kReboot{1, 0, 0};
constexpr ShutdownMode kShutdown{0, 0, 1};

int ErrorCode(const ErrorStruct* err) { return err != nullptr ? err->code : 0; }

// The pauses between the checks that the terminal went silent: one second
// for a watch below ten seconds, else the slices of a trap wait.
std::vector<int> ShutdownWatchSlices(int timeoutSeconds) {
  if (timeoutSeconds < kShortShutdownWatch) return {1};
  return TrapWaitSlices(timeoutSeconds);
}

// Whether the shut-down may go ahead at the unit's address: the terminal
// there reports the unit's MAC. 1 also ends the command at once (`done`)
// for a terminal that is off already: its MAC query failed and it answers
// no ping. A terminal that pings but cannot be asked, or that reports
// another MAC, is not touched and the command fails.
bool ReadyToShutDown(MacIpEntry* unit, InitStruct* init, ErrorStruct* err, bool& done) {
  done = false;
  if (ValidateMACIP(unit, init, err) == 1) return true;
  if (ErrorCode(err) == kMgtMacQueryFailed) {
    if (ValidateAwakeWOL(unit, init, 0, err) == 1) return true;
    done = ErrorCode(err) == kMgtPingNoReply;
    return false;
  }
  return LookUpUnitAddress(unit, err) == 1 && ValidateMACIP(unit, init, err) == 1;
}

}  // namespace

int RBProc(const char* macText, CommandStruct*, ErrorStruct* err) {
  InitCopy init;
  if (GetInit_RPC(init, err) != 1) return 0;
  MacIpEntry unit = UnitFromMacText(macText);
  if (IsZQFamilyEnabled(init.get(), err) == 1 && LookUpUnitAddress(&unit, err) == 1 &&
      AskUnitFamily(&unit, init.get()) == UnitFamily::Second) {
    return RebootZQUnit(&unit, init.get(), err);
  }
  if (EnsureUnitReady(&unit, init.get(), err) != 1) return 0;

  const TrapWaitStart start = NoteTrapWaitStart(unit);
  // The terminal may restart before it answers: the start trap decides.
  ShutdownTerminal(&unit, init.get(), &kReboot, err);
  TrapFilter filter = StartTrapFilter(start);
  const int timeout = ReadMgtNumber("Misc", "RBTimeout", kDefaultRebootTimeoutSeconds, init.get());
  if (GetSpecificTrap(unit, filter, timeout, err) == 1) return 1;
  return CommandFailure(err, kMgtNoRebootTrap, "RBProc: Failed to receive reboot trap");
}

int SDProc(const char* macText, CommandStruct*, ErrorStruct* err) {
  InitCopy init;
  if (GetInit_RPC(init, err) != 1) return 0;
  MacIpEntry unit = UnitFromMacText(macText);
  if (LookUpUnitAddress(&unit, err) != 1) {
    // A terminal the service does not know has nothing to shut down.
    return ErrorCode(err) == kMgtNoAddressForMac ? 1 : 0;
  }
  bool done = false;
  if (!ReadyToShutDown(&unit, init.get(), err, done)) return done ? 1 : 0;
  if (ShutdownTerminal(&unit, init.get(), &kShutdown, err) != 1) return 0;

  const int timeout = ReadMgtNumber("Misc", "SDTimeout", kDefaultShutdownTimeoutSeconds, init.get());
  for (const int slice : ShutdownWatchSlices(timeout)) {
    std::this_thread::sleep_for(std::chrono::seconds(slice));
    if (ValidateAwake(&unit, init.get(), 0, err) == 1) continue;
    if (ErrorCode(err) == kMgtPingNoReply) return 1;
    if (ErrorCode(err) != kMgtNoSnmpAnswer) return 0;
  }
  return CommandFailure(err, kMgtStillRunning, "SDProc: Unit did not shut down");
}
