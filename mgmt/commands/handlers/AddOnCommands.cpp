// The commands that reset a terminal to factory defaults or delete an
// add-on (DF), compare an add-on's version (CV) and read the add-on list
// (AO).
#include <algorithm>
#include <cctype>
#include <string>

#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/TrapWait.h"
#include "mgmt/termcfg/Nostel.h"

namespace {

// Error codes that the add-on commands set in the caller's error record through CommandFailure.
constexpr int kMgtInsufficientParameters = 1200;
constexpr int kMgtVersionMismatch = 1206;
constexpr int kMgtAddOnNotFound = 1212;
constexpr int kMgtNoDeleteTrap = 4012;
constexpr int kMgtNoListAfterDelete = 4013;
constexpr int kMgtAddOnStillListed = 4014;
// Fallback for ReadMgtNumber when [Misc] DFAddonTimeout gives no value; it is the number of
// seconds given to GetSpecificTrap.
constexpr int kDefaultDeleteTimeoutSeconds = 300;
// CV needs three parameters: the add-on's name, the comparison operator and the wanted version
// number.
constexpr std::size_t kVersionParameters = 3;

constexpr ShutdownMode kFactoryReset{0, 1, 0};

// Lowers the copy byte by byte; each char goes through unsigned char first, because std::tolower
// is undefined for negative values other than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Deletes the add-on; the terminal restarts to complete it, and the add-on
// must be gone from its list afterwards.
int DeleteAddOnAndVerify(PreparedCommand& command, const char* addOn, ErrorStruct* err) {
  MacIpEntry* unit = &command.unit;
  InitStruct* init = command.init.get();
  // Taken before anything is sent to the terminal, so the start filter built after the delete
  // covers traps from the restart that the delete causes.
  const TrapWaitStart start = NoteTrapWaitStart(*unit);
  std::string text(kNostelTextOutputSize, '\0');
  // Serves only as an existence check: the version text is not read, and any result but 1 ends the
  // command before the delete.
  if (GetAddonVersion(unit, init, addOn, text.data(), err) != 1) {
    return CommandFailure(err, kMgtAddOnNotFound, "DFProc: Addon specified not found");
  }
  // The terminal may restart before it answers: the start trap decides.
  DeleteAddOn(unit, init, addOn, err);
  TrapFilter filter = StartTrapFilter(start);
  // Read after the delete is sent, so the wait starts only once the request is out.
  const int timeout = ReadMgtNumber("Misc", "DFAddonTimeout", kDefaultDeleteTimeoutSeconds, init);
  if (GetSpecificTrap(*unit, filter, timeout, err) != 1) {
    return CommandFailure(err, kMgtNoDeleteTrap, "DFProc: Failed to receive addon delete success trap");
  }
  // The buffer is reused for the list, so it is zeroed first; leftover version text could
  // otherwise be read as part of the list.
  std::fill(text.begin(), text.end(), '\0');
  if (GetAddOns(unit, init, text.data(), kAddOnListOnly, err) != 1) {
    return CommandFailure(err, kMgtNoListAfterDelete,
                          "DFProc: Failed to receive addon list to verify delete success of addon");
  }
  // c_str() stops at the first NUL, so only the returned list is searched; both sides are lowered,
  // which makes the search a case-blind substring match.
  const std::string list = Lower(text.c_str());
  if (list.find(Lower(addOn)) != std::string::npos) {
    return CommandFailure(err, kMgtAddOnStillListed, "DFProc: Failed to receive addon delete success trap");
  }
  return 1;
}

enum class Comparison { Less, Equal, Greater };

// "=" and ">" compare as written; any other operator counts as "<".
Comparison ComparisonOf(std::string_view op) {
  if (op == "=") return Comparison::Equal;
  if (op == ">") return Comparison::Greater;
  return Comparison::Less;
}

// The terminal's version is the left operand: with ">" and wanted 5, version 7 holds (7 > 5) and
// version 5 fails.
bool Holds(Comparison comparison, long long version, long long wanted) {
  switch (comparison) {
    case Comparison::Equal: return version == wanted;
    case Comparison::Greater: return version > wanted;
    // Less leaves the switch and is decided by the return below it.
    case Comparison::Less: break;
  }
  return version < wanted;
}

}  // namespace

int DFProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  // At least one parameter is needed, the mode word; PrepareCommand also makes the unit ready
  // before that word is read.
  std::optional<PreparedCommand> command = PrepareCommand(macText, cmd, 1, "DFProc: Insufficient parameters", err);
  if (!command) return 0;
  const char* what = Parameter(command->params, 1);
  // GkeyReset ignores any further parameters and returns ShutdownTerminal's result without waiting
  // for a trap.
  if (SameWord(what, "GkeyReset")) {
    return ShutdownTerminal(&command->unit, command->init.get(), &kFactoryReset, err);
  }
  if (SameWord(what, "PryxAddOn") || SameWord(what, "CEAddOn")) {
    const char* addOn = Parameter(command->params, 2);
    // The name is checked only after PrepareCommand has contacted the service and made the unit
    // ready.
    if (addOn == nullptr) return CommandFailure(err, kMgtInsufficientParameters, "DFProc: Insufficient parameters");
    return DeleteAddOnAndVerify(*command, addOn, err);
  }
  return CommandFailure(err, kMgtInsufficientParameters, "DFPROC: GkeyReset or CEAddon parameter not specified");
}

int CVProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command =
      PrepareCommand(macText, cmd, kVersionParameters, "CVProc: Insufficient parameters", err);
  if (!command) return 0;
  const CommandParameters& params = command->params;
  const Comparison comparison = ComparisonOf(Parameter(params, 2));
  // The operator and wanted number are taken before the terminal is queried; the version check
  // then uses the leading number of the terminal's reply.
  const int wanted = LeadingNumber(Parameter(params, 3));
  std::string version(kNostelTextOutputSize, '\0');
  if (GetAddonVersion(&command->unit, command->init.get(), Parameter(params, 1), version.data(), err) != 1) {
    return CommandFailure(err, kMgtAddOnNotFound, "CVProc: Addon specified not found");
  }
  if (Holds(comparison, LeadingNumber(version.c_str()), wanted)) return 1;
  return CommandFailure(err, kMgtVersionMismatch, "CVproc: file version did not match");
}

int AOProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command = PrepareCommand(macText, cmd, 1, "AOProc: Insufficient parameters", err);
  if (!command) return 0;
  // The list itself is not handed back: it is stored in the INI file, or
  // only read to show that it can be.
  std::string list(kNostelTextOutputSize, '\0');
  // The first parameter is passed on as GetAddOns' mode, and GetAddOns' result is returned as it
  // stands.
  return GetAddOns(&command->unit, command->init.get(), list.data(), Parameter(command->params, 1), err);
}
