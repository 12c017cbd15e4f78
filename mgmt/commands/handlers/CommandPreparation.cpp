// The beginning that the check and settings commands share.
#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "mgmt/commands/handlers/UnitChecks.h"
#include "mgmt/snmp/log/ManagementLog.h"

namespace {
constexpr int kMgtInsufficientParameters = 1200;
}  // namespace

int CommandFailure(ErrorStruct* err, int code, const char* text) {
  // Always returns 0, so a handler can return the call directly.
  SetError(err, kErrorTypeMgt, code, text, text);
  return 0;
}

std::optional<PreparedCommand> PrepareCommand(const char* macText, CommandStruct* cmd, std::size_t minParameters,
                                              const char* shortText, ErrorStruct* err) {
  PreparedCommand prepared;
  // The split comes first, so malformed parameters fail before any call to the service.
  if (SplitParameters(cmd, prepared.params, err) != 1) return std::nullopt;
  if (prepared.params.size() < minParameters) {
    // shortText is passed on unchanged and may be null.
    CommandFailure(err, kMgtInsufficientParameters, shortText);
    return std::nullopt;
  }
  // The service parameters are fetched before the unit is made ready, because EnsureUnitReady
  // needs them.
  if (GetInit_RPC(prepared.init, err) != 1) return std::nullopt;
  prepared.unit = UnitFromMacText(macText);
  if (EnsureUnitReady(&prepared.unit, prepared.init.get(), err) != 1) return std::nullopt;
  return prepared;
}
