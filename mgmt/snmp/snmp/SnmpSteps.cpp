// The steps of the terminal operations.
#include "mgmt/snmp/snmp/SnmpSteps.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "platform/text/bounded_copy.h"

// The name is written into req->oidName before the GET, so afterwards the request names the last
// variable queried.
int GetNamed(SNMPRequest* req, std::string_view name, int instance, InitStruct* init, ErrorStruct* err) {
  tolmira::text::copy_bounded(req->oidName, name);
  return SnmpGet(req, instance, init, err);
}

// The std::string temporary lives until the end of the full expression, so its c_str() stays valid
// for the whole SnmpSet call.
int SetNamed(SNMPRequest* req, std::string_view name, std::string_view value, InitStruct* init, ErrorStruct* err) {
  tolmira::text::copy_bounded(req->oidName, name);
  return SnmpSet(req, std::string(value).c_str(), init, err);
}

// Only a result of 0 stops the run and is returned; any other result counts as success, and an
// empty span yields 1.
int SetInOrder(SNMPRequest* req, std::span<const SetStep> steps, InitStruct* init, ErrorStruct* err) {
  for (const SetStep& step : steps) {
    if (SetNamed(req, step.name, step.value, init, err) == 0) return 0;
  }
  return 1;
}

// Only plain decimal text passes: "42" and "-7" do, while "", " 42", "+42", "42x" and values
// beyond int's range give none.
std::optional<int> DecimalValue(std::string_view text) {
  int number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<InitStruct> WithAlternateSnmpSettings(const InitStruct* init, std::string_view retryKey,
                                                    std::string_view timeoutKey, int timeoutScale) {
  const auto retries = DecimalValue(ReadINIString("Misc", retryKey));
  const auto timeout = DecimalValue(ReadINIString("Misc", timeoutKey));
  if (!retries || !timeout) return std::nullopt;
  // Multiplying in long long and clamping to [0, INT_MAX] keeps the product from wrapping: a
  // time-out of 3000000 scaled by 1000 becomes INT_MAX, and a negative one becomes 0. The retry
  // count is passed on unchanged.
  const long long scaled = static_cast<long long>(*timeout) * timeoutScale;
  return WithSnmpSettings(init, *retries, static_cast<int>(std::clamp<long long>(scaled, 0, INT_MAX)));
}

InitStruct WithSnmpSettings(const InitStruct* init, int retries, int timeoutMs) {
  // A null init yields a value-initialized block, and only the retry and time-out fields are then
  // set.
  InitStruct copy = init != nullptr ? *init : InitStruct{};
  copy.SNMPQRYRTRY = retries;
  copy.SNMPQRYTIMEOUT = timeoutMs;
  return copy;
}
