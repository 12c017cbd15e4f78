// The commands that start a discovery (DS), wake a terminal (WL), show its
// user a message (LU), pause the script (LP) and switch the library's file
// logging (DX).
#include <chrono>
#include <string_view>
#include <thread>

#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/commands/handlers/UnitChecks.h"
#include "mgmt/commands/discovery/UnitFamilies.h"
#include "mgmt/commands/discovery/ZQFamily.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/termcfg/Nostel.h"

namespace {

constexpr int kMgtNoParameters = 1001;
constexpr int kMgtInsufficientParameters = 1200;
// The pause, in seconds, after a shown message when [Misc] LUDelay gives no value.
constexpr int kDefaultMessageDelaySeconds = 30;

// A discovery word and the mode sent to StartDiscover_RPC, plus the mode to send instead when
// "NoFlush" follows the word.
struct DiscoveryMode {
  std::string_view word;
  int mode;
  int noFlushMode;  // -1: "NoFlush" changes nothing
};

// "Rangewalk,NoFlush" starts mode 5, "Rangewalk" alone starts mode 1, and "Flush,NoFlush" still
// starts mode 7.
constexpr DiscoveryMode kDiscoveryModes[] = {
    {"Broadcast", 0, 4}, {"Rangewalk", 1, 5}, {"Both", 2, 6}, {"PreInit", 3, -1}, {"Flush", 7, -1},
};

void Pause(int seconds) {
  // Zero or negative values return at once without sleeping.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

}  // namespace

int DSProc(const char*, CommandStruct* cmd, ErrorStruct* err) {
  CommandParameters params;
  if (SplitParameters(cmd, params, err) != 1) {
    // A command without parameters clears the error and starts mode 0; any other split failure
    // ends the command.
    if (err == nullptr || err->code != kMgtNoParameters) return 0;
    *err = ErrorStruct{};
    return StartDiscover_RPC(0, err);
  }
  // "NoFlush" counts only as the second of exactly two parameters.
  const bool noFlush = params.size() == 2 && SameWord(params[1], "NoFlush");
  for (const DiscoveryMode& entry : kDiscoveryModes) {
    if (!SameWord(params[0], entry.word)) continue;
    return StartDiscover_RPC(noFlush && entry.noFlushMode >= 0 ? entry.noFlushMode : entry.mode, err);
  }
  // A first word not in the table is reported as missing parameters.
  return CommandFailure(err, kMgtInsufficientParameters, "DSProc: Insufficient parameters");
}

int WLProc(const char* macText, CommandStruct*, ErrorStruct* err) {
  InitCopy init;
  if (GetInit_RPC(init, err) != 1) return 0;
  MacIpEntry unit = UnitFromMacText(macText);
  // The wake attempt goes ahead whatever the lookup returns; ValidateAwakeWOL's result is what the
  // command returns.
  LookUpUnitAddress(&unit, err);
  return ValidateAwakeWOL(&unit, init.get(), 1, err);
}

int LUProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  CommandParameters params;
  if (SplitParameters(cmd, params, err) != 1) return 0;
  // A successful split gives at least one parameter, so the text is never null.
  const char* text = Parameter(params, 1);
  InitCopy init;
  if (GetInit_RPC(init, err) != 1) return 0;
  MacIpEntry unit = UnitFromMacText(macText);

  int result = 0;
  // The second-family path is taken only when that family is enabled, the address is found and the
  // unit answers as Second. Any other outcome falls back to the standard path after
  // EnsureUnitReady.
  if (IsZQFamilyEnabled(init.get(), err) == 1 && LookUpUnitAddress(&unit, err) == 1 &&
      AskUnitFamily(&unit, init.get()) == UnitFamily::Second) {
    result = SendZQMessage(&unit, init.get(), text, err);
  } else if (EnsureUnitReady(&unit, init.get(), err) == 1) {
    result = SendMessageTerminal(&unit, init.get(), text, err);
  }
  // The pause follows only a message that was sent successfully.
  if (result == 1) Pause(ReadMgtNumber("Misc", "LUDelay", kDefaultMessageDelaySeconds, init.get()));
  return result;
}

int LPProc(const char*, CommandStruct* cmd, ErrorStruct*) {
  // The raw parameter text is read without a split, and the MAC and error record are unused, so LP
  // always returns 1.
  Pause(LeadingNumber(cmd->params));
  return 1;
}

int DXProc(const char*, CommandStruct* cmd, ErrorStruct* err) {
  CommandParameters params;
  if (SplitParameters(cmd, params, err) != 1) {
    // Without parameters the error is cleared and logging is switched on.
    if (err == nullptr || err->code != kMgtNoParameters) return 0;
    *err = ErrorStruct{};
  }
  // No parameters, "Logging" or "On" turn file logging on; any other first word turns it off.
  const bool fileLog = params.empty() || SameWord(params[0], "Logging") || SameWord(params[0], "On");
  const VisualDebugInfo mode{0, fileLog ? 1 : 0, 0, {}, 0, nullptr};
  SetVisualDebug(&mode);
  // Binding and releasing at once makes the result depend only on whether the service can be
  // reached.
  MGTBinding binding = BindToService(err);
  if (!binding) return 0;
  UnbindFromService(binding);
  return 1;
}
