#pragma once
// The steps that the terminal operations are made of: a GET or SET of a
// named variable, a run of SETs, and the alternative SNMP settings that some
// operations take from MGT.INI [Misc].
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mgmt/snmp/snmp/SnmpAccess.h"

// A GET or SET of the variable `name` (written into req->oidName).
int GetNamed(SNMPRequest* req, std::string_view name, int instance, InitStruct* init, ErrorStruct* err);
int SetNamed(SNMPRequest* req, std::string_view name, std::string_view value, InitStruct* init, ErrorStruct* err);

struct SetStep {
  std::string_view name;
  std::string value;
};

// The SETs in order, stopping at the first that fails: its result, or 1
// when all succeed.
int SetInOrder(SNMPRequest* req, std::span<const SetStep> steps, InitStruct* init, ErrorStruct* err);

// A decimal number, or none for a text that is not one.
std::optional<int> DecimalValue(std::string_view text);

// A copy of init (an empty block for null) with the retry count and the
// time-out of MGT.INI [Misc] retryKey and timeoutKey when both are numbers,
// the time-out multiplied by timeoutScale; none when either is missing.
std::optional<InitStruct> WithAlternateSnmpSettings(const InitStruct* init, std::string_view retryKey,
                                                    std::string_view timeoutKey, int timeoutScale);
// A copy of init with the given retry count and time-out.
InitStruct WithSnmpSettings(const InitStruct* init, int retries, int timeoutMs);
