// Making this server the trap destination of a terminal.
#include <array>
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "mgmt/snmp/terminal/OwnAddress.h"
#include "mgmt/snmp/snmp/SnmpSteps.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "platform/text/bounded_copy.h"

namespace {

constexpr std::string_view kModel4100 = "KLX4100";
constexpr std::string_view kModel6100 = "KLX6100";

// The KLX6100 takes a new trap destination only after its SNMP service
// restarts: after the entry, a job on the terminal restarts the service.
std::array<SetStep, 7> Model6100Steps(const std::string& ownAddress) {
  return {{
      {"EntOidTrapServer8", ownAddress},
      {"EntOidExecId", "SetTrapSvr8"},
      {"EntOidExecAppPathName", "cmd.exe"},
      {"EntOidExecParam", "/c net stop snmp && net start snmp"},
      {"EntOidExecAppAttribute", "2"},
      {"EntOidExecTimeFlag", "0"},
      {"EntOidExecSubmitJob", "1"},
  }};
}

}  // namespace

extern "C" int SetTerminalTrapServerEntry(SNMPRequest* req, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  if (req == nullptr) return 0;
  const std::string_view model = tolmira::text::field_view(req->model);
  if (model != kModel4100 && model != kModel6100) return 0;

  const auto own = GetOwnIp();
  if (!own) {
    const std::string text(MgtErrorText(kMgtOwnIpUnknown));
    SetError(err, kErrorTypeMgt, kMgtOwnIpUnknown, text.c_str(), text.c_str());
    return 0;
  }
  if (model == kModel4100) return SetNamed(req, "EntOidTrapServer5", *own, init, err);
  const auto steps = Model6100Steps(*own);
  return SetInOrder(req, steps, init, err);
}
