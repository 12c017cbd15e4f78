#pragma once
// How a failed GET or SET is turned into its code and texts: the decision
// ladder's codes and messages, and the report into the request's value and
// the error record.
#include <cstdint>
#include <string>
#include <string_view>

#include "mgmt/snmp/snmp/SnmpAccess.h"

enum class SnmpOperation { Get, Set };

// One failure: its code, its message (the tag itself where no message is
// formatted), and how the report names it.
struct SnmpFailure {
  std::int32_t code = 0;
  std::string message;
  bool statusHeadline = false;  // the terminal answered with an error status
  bool namesModel = false;      // the OID name could not be resolved for the model
};

// The texts of the SNMP error statuses 0-18; empty for any other status.
std::string_view SnmpErrorStatusText(long status);

// The session could not be opened (platform error number `error`).
SnmpFailure OpenFailure(SnmpOperation operation, long error, std::string_view tag);

// A request failed before an answer came: `timeoutCode` is the code of a
// time-out (4107, 4207 or 4307); the socket-wait code and the code of any
// other error follow it.
SnmpFailure RequestFailure(std::int32_t timeoutCode, long error, std::string_view tag);

// The terminal answered with error status `status`: `base` is 4400, 4500 or
// 4600. Statuses without a text of their own take base + 99.
SnmpFailure StatusFailure(std::int32_t base, long status, std::string_view tag);

// A failure whose message is its tag.
SnmpFailure TagFailure(std::int32_t code, std::string_view tag, bool namesModel = false);

// Writes "MAC: .. IP: ..", the headline, the detail line and the message
// into req->value and reports the code with the OID name (or the model) as
// error data. Returns 0, the result of every failed exchange.
int ReportSnmpFailure(SNMPRequest* req, SnmpOperation operation, const SnmpFailure& failure, ErrorStruct* err);
