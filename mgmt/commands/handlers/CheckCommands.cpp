// The checks that a script makes before it goes on: the terminal's
// operating system (CO), build number (CI) and memory (CR).
#include <cstring>
#include <string_view>
#include <vector>

#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/UnitChecks.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "mgmt/termcfg/Nostel.h"
#include "platform/text/bounded_copy.h"

namespace {

// Error codes set through CommandFailure when a check does not pass.
constexpr int kMgtInsufficientRam = 1203;
constexpr int kMgtBuildMismatch = 1204;
constexpr int kMgtOsMismatch = 1205;

std::optional<PreparedCommand> Prepare(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  // With a minimum of one parameter, the null short text is never used: SplitParameters already
  // rejects empty text, and non-empty text always gives at least one parameter.
  return PrepareCommand(macText, cmd, 1, nullptr, err);
}

}  // namespace

int COProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command = Prepare(macText, cmd, err);
  if (!command) return 0;
  SNMPRequest req{};
  req.unit = &command->unit;
  tolmira::text::copy_bounded(req.model, kCheckModel);
  tolmira::text::copy_bounded(req.oidName, "EntOidOS");
  // A failed query returns 0 with the error record as GetSNMPStrValue left it.
  if (GetSNMPStrValue(&req, 0, command->init.get(), err) != 1) return 0;
  // The parameter may appear anywhere in the OS text, and the match is case-sensitive;
  // PrepareCommand guarantees that parameter 1 exists.
  if (std::strstr(req.value, Parameter(command->params, 1)) != nullptr) return 1;
  return CommandFailure(err, kMgtOsMismatch, "COProc: OS specified does not match");
}

int CIProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command = Prepare(macText, cmd, err);
  if (!command) return 0;
  std::vector<char> build(kNostelTextOutputSize);
  const int result = GetBuildInfo(&command->unit, command->init.get(), build.data(), err);
  // A result other than 1 is passed through as it is, so the caller may see a value other than 0.
  if (result != 1) return result;
  // A prefix match: parameter "12" passes for build "1234" but not for build "3124".
  if (std::string_view(build.data()).starts_with(Parameter(command->params, 1))) return 1;
  return CommandFailure(err, kMgtBuildMismatch, " CI: There is a mismatch on the build number");
}

int CRProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command = Prepare(macText, cmd, err);
  if (!command) return 0;
  int megabytes = 0;
  const int result = GetMemoryConfig(&command->unit, command->init.get(), &megabytes, err);
  if (result != 1) return result;
  // Megabytes are turned into kilobytes before the comparison, in long long so large sizes cannot
  // overflow int; 512 MB gives 524288, so a parameter of 600000 fails.
  if (static_cast<long long>(megabytes) * 1024 < LeadingNumber(Parameter(command->params, 1))) {
    return CommandFailure(err, kMgtInsufficientRam, "CRProc: insufficient RAM");
  }
  return 1;
}
