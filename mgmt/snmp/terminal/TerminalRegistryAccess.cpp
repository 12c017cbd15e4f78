// Reading, enumerating and deleting entries of a terminal's registry. The
// terminal's agent takes the key, the value and a state (or action) number in
// separate variables and carries the request out when the state is set.
#include <array>
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "mgmt/snmp/snmp/SnmpSteps.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

constexpr int kAddOnRetries = 5;
constexpr int kAddOnTimeoutMs = 60000;
constexpr int kMsPerSecond = 1000;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The failure of a registry operation in the debug log: the format filled
// with the request's detailed text, the subkey and (where it has one) the
// value name.
void LogFailure(const char* format, const SNMPRequest* req, const char* subKey, const char* valueName) {
  const std::string_view detail = tolmira::text::field_view(req->value);
  const std::string text = valueName != nullptr ? tolmira::text::format(format, detail, Text(subKey), valueName)
                                                : tolmira::text::format(format, detail, Text(subKey));
  DebugLog(text.c_str());
}

}  // namespace

extern "C" int GetSNMPRegistryValue(SNMPRequest* req, int topKey, const char* subKey, const char* valueName,
                                    int valueType, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  if (req == nullptr) return 0;
  const std::array<SetStep, 5> steps{{
      {"EntOidRegistryValueTopKey", std::to_string(topKey)},
      {"EntOidRegistryValueSubKey", Text(subKey)},
      {"EntOidRegistryValueName", Text(valueName)},
      {"EntOidRegistryValueType", std::to_string(valueType)},
      {"EntOidRegistryValueState", "3"},
  }};
  int result = SetInOrder(req, steps, init, err);
  if (result == 1) result = GetNamed(req, "EntOidRegistryValueData", 0, init, err);
  if (result == 0) {
    LogFailure("GetSNMPRegistryValue: Failure:\r\n%s\r\nSubKey: %s Name: %s", req, subKey, Text(valueName).c_str());
  }
  return result;
}

extern "C" int GetSNMPRegistryEnum(SNMPRequest* req, int topKey, const char* subKey, InitStruct* init,
                                   ErrorStruct* err) {
  UseMgtIni(init);
  if (req == nullptr) return 0;
  const std::array<SetStep, 3> steps{{
      {"EntOidRegistryTopKey", std::to_string(topKey)},
      {"EntOidRegistrySubKey", Text(subKey)},
      {"EntOidRegistryKeyState", "3"},
  }};
  int result = SetInOrder(req, steps, init, err);
  if (result == 1) result = GetNamed(req, "EntOidRegistryEnumKeys", 0, init, err);
  if (result == 0) LogFailure("GetSNMPRegistryEnum: Failure:\r\n%s\r\nSubKey: %s\n", req, subKey, nullptr);
  return result;
}

extern "C" int DeleteSNMPAddOn(SNMPRequest* req, int topKey, const char* subKey, const char* valueName,
                               const char* addOn, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  if (req == nullptr) return 0;
  // The terminal takes its time over the removal: longer waits than usual,
  // for this operation only.
  InitStruct settings = WithAlternateSnmpSettings(init, "AltDAOSNMPRetry", "AltDAOSNMPTimeout", kMsPerSecond)
                            .value_or(WithSnmpSettings(init, kAddOnRetries, kAddOnTimeoutMs));
  // The code of a failed action must be read even when the caller passed no record.
  ErrorStruct own{};
  ErrorStruct* record = err != nullptr ? err : &own;

  const std::array<SetStep, 4> steps{{
      {"EntOidRegistryValueTopKey", std::to_string(topKey)},
      {"EntOidRegistryValueSubKey", Text(subKey)},
      {"EntOidRegistryValueName", Text(valueName)},
      {"EntOidRegistryValueType", "3"},
  }};
  int result = SetInOrder(req, steps, &settings, record);
  if (result == 1) {
    SetNamed(req, "EntOidRegistryValueData", Text(addOn), &settings, record);
    result = SetNamed(req, "EntOidRegistryValueState", "1", &settings, record);
  }
  if (result == 1) {
    // The terminal removes the add-on on this SET and may answer it with a
    // general error or not at all; the reboot is requested all the same.
    result = SetNamed(req, "EntOidRegAction", "3", &settings, record);
    if (result == 1 || record->code == kMgtSetStatusBase + 5 || record->code == kMgtSetTimeout) {
      result = SetNamed(req, "EntOidRebootRequest", "1", &settings, record);
    }
  }
  if (result == 0) {
    LogFailure("DeleteSNMPAddOn: Failure:\r\n%s\r\nSubKey: %s Name: %s", req, subKey, Text(valueName).c_str());
  }
  return result;
}
