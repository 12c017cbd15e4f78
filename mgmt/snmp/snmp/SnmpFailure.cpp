// The codes and texts of failed SNMP exchanges.
#include "mgmt/snmp/snmp/SnmpFailure.h"

#include <array>

#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "platform/snmp/mgmt_api.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

// Indexed by SNMP error status, 0 to 18. The entry at status s is the text that StatusFailure puts
// into the message of code base + s.
constexpr std::array<std::string_view, 19> kStatusTexts{
    "SNMP_ERRORSTATUS_NOERROR",
    "The agent could not place the results of the requested operation into a single SNMP message",
    "The requested operation identified an unknown variable",
    "The requested operation tried to change a variable but it specified either a syntax or value error",
    "The requested operation tried to change a variable that was not allowed to change according to the "
    "community profile of the variable",
    "An error other than one of those listed here occurred during the requested operation",
    "SNMP_ERRORSTATUS_NOACCESS",
    "SNMP_ERRORSTATUS_WRONGTYPE",
    "SNMP_ERRORSTATUS_WRONGLENGTH",
    "SNMP_ERRORSTATUS_WRONGENCODING",
    "SNMP_ERRORSTATUS_WRONGVALUE",
    "SNMP_ERRORSTATUS_NOCREATION",
    "SNMP_ERRORSTATUS_INCONSISTENTVALUE",
    "SNMP_ERRORSTATUS_RESOURCEUNAVAILABLE",
    "SNMP_ERRORSTATUS_COMMITFAILED",
    "SNMP_ERRORSTATUS_UNDOFAILED",
    "SNMP_ERRORSTATUS_AUTHORIZATIONERROR",
    "SNMP_ERRORSTATUS_NOTWRITABLE",
    "SNMP_ERRORSTATUS_INCONSISTENTNAME",
};

// Statuses outside 1-18 take base + 99, which is 4499, 4599 or 4699.
constexpr std::int32_t kUnknownStatusOffset = 99;

// "<message of code>" followed by the number, " - " and the tag.
std::string NumberedMessage(std::int32_t code, long number, std::string_view tag) {
  // For example, code 4109, number 5 and a tag give the 4109 message followed by "5 - " and the
  // tag.
  return std::string(MgtErrorText(code)) + std::to_string(number) + " - " + std::string(tag);
}

// The status headline is used when the terminal answered with an error status, and the management
// headline for every other failure.
std::string_view Headline(SnmpOperation operation, bool status) {
  if (operation == SnmpOperation::Get) {
    return status ? "Snmp Get Status Error Returned From Terminal Query"
                  : "Snmp Get Management Error Occurred During SNMP Query";
  }
  return status ? "Snmp Set Status Error Returned From Terminal Query"
                : "Snmp Set Management Error Occurred During SNMP Query";
}

}  // namespace

std::string_view SnmpErrorStatusText(long status) {
  // A negative or too large status gives an empty view instead of reading past the table.
  if (status < 0 || static_cast<std::size_t>(status) >= kStatusTexts.size()) return {};
  return kStatusTexts[static_cast<std::size_t>(status)];
}

SnmpFailure OpenFailure(SnmpOperation operation, long error, std::string_view tag) {
  const bool get = operation == SnmpOperation::Get;
  // Out of memory has a code of its own with no number. Any other error number is appended to the
  // message of the "other" code.
  if (error == tolmira::snmp::kErrorNoMemory) {
    const std::int32_t code = get ? kMgtGetOpenMemory : kMgtSetOpenMemory;
    return {code, tolmira::text::format(MgtErrorText(code), tag)};
  }
  const std::int32_t code = get ? kMgtGetOpenOther : kMgtSetOpenOther;
  return {code, NumberedMessage(code, error, tag)};
}

SnmpFailure RequestFailure(std::int32_t timeoutCode, long error, std::string_view tag) {
  // The three codes sit in a row: a time-out code of 4107 makes the socket wait 4108 and any other
  // error 4109, and the same holds from 4207 and 4307.
  if (error == tolmira::snmp::kErrorTimeout) {
    return {timeoutCode, tolmira::text::format(MgtErrorText(timeoutCode), tag)};
  }
  if (error == tolmira::snmp::kErrorSocket) {
    return {timeoutCode + 1, tolmira::text::format(MgtErrorText(timeoutCode + 1), tag)};
  }
  return {timeoutCode + 2, NumberedMessage(timeoutCode + 2, error, tag)};
}

SnmpFailure StatusFailure(std::int32_t base, long status, std::string_view tag) {
  if (status >= 1 && status <= kMgtHighestKnownStatus) {
    // Status 2 under base 4400 gives 4402, whose format takes the status text and then the tag.
    const std::int32_t code = base + static_cast<std::int32_t>(status);
    return {code, tolmira::text::format(MgtErrorText(code), SnmpErrorStatusText(status), tag), true};
  }
  const std::int32_t code = base + kUnknownStatusOffset;
  return {code, NumberedMessage(code, status, tag), true};
}

// The message is the tag itself, and no status headline is used.
SnmpFailure TagFailure(std::int32_t code, std::string_view tag, bool namesModel) {
  return {code, std::string(tag), false, namesModel};
}

int ReportSnmpFailure(SNMPRequest* req, SnmpOperation operation, const SnmpFailure& failure, ErrorStruct* err) {
  using tolmira::text::field_view;
  // The model is named when the OID name could not be resolved for it; otherwise the OID name is
  // named.
  const std::string_view named = failure.namesModel ? field_view(req->model) : field_view(req->oidName);
  const std::string detail = tolmira::text::format("Detail: Object ID Query of %s", named);
  const std::string full =
      tolmira::text::format("%s\r\n%s\r\n%s", Headline(operation, failure.statusHeadline), detail, failure.message);
  // Without a unit, an empty entry supplies the MAC and address texts.
  const MacIpEntry unit = req->unit != nullptr ? *req->unit : MacIpEntry{};
  const std::string value =
      tolmira::text::format("MAC: %s IP: %s\r\n%s", MacToText(unit.mac), IpToText(unit.ip), full);
  tolmira::text::copy_bounded(req->value, std::string_view(value));
  // The error record receives the OID name or the model as data, and the bounded copy now in
  // req->value as debug text.
  SetError(err, kErrorTypeMgt, failure.code, std::string(named).c_str(), req->value);
  return 0;
}
