#pragma once
// What a GET and a SET share: the request's texts, the session to the
// terminal and the failure tags.
#include <memory>
#include <optional>
#include <string_view>

#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "platform/snmp/mgmt_api.h"

// The session settings of a request: the terminal's dotted address (none
// without a unit, which no session can be opened to), the community, the
// time-out and the retry count of init (none: the defaults of an empty block).
tolmira::snmp::OpenResult OpenTerminalSession(const SNMPRequest& req, const InitStruct* init, bool setCommunity);

// A binding list of the one OID with no value, as a GET sends it; none when
// it cannot be allocated.
std::optional<tolmira::snmp::VarBindList> NullBindings(const tolmira::snmp::Oid& oid);

// The tag of a failed open, for the GET and the SET alike.
inline constexpr std::string_view kOpenErrorTag = "SnmpMgrOpenError";
// The tag of a failed GET request, also of a SET's type probe.
inline constexpr std::string_view kGetRequestErrorTag = "SnmpMgrRequestGETError";
