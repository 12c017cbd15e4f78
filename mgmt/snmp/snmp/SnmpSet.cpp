// Setting one variable of a terminal: a GET learns the variable's type, then
// a SET on the same session sends the value in that type.
#include <cstring>
#include <optional>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "mgmt/snmp/snmp/OidResolution.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "mgmt/snmp/snmp/SnmpFailure.h"
#include "mgmt/snmp/snmp/SnmpSession.h"
#include "mgmt/snmp/snmp/SnmpValueText.h"
#include "platform/text/bounded_copy.h"

namespace {

namespace snmp = tolmira::snmp;

// The tag, used as message of 4203, for a probed value that SnmpValueToSet cannot turn into a
// value to send.
constexpr std::string_view kValueTypeTag = "Set Get - ASNTypeNotOctetOrIntError";
// Closing has one code for the GET and the SET.
constexpr std::int32_t kSetCloseCode = kMgtGetClose;

// Every SET failure goes through here, so it is reported under the Set headlines.
int Fail(SNMPRequest* req, const SnmpFailure& failure, ErrorStruct* err) {
  return ReportSnmpFailure(req, SnmpOperation::Set, failure, err);
}

// The type probe and the SET on an open session; none when both went well.
std::optional<SnmpFailure> ProbeAndSet(snmp::Session& session, snmp::VarBindList& bindings, std::string_view text) {
  // The probe GET replaces the null value in bindings with the variable's current value, and the
  // SET reuses that value's type.
  const snmp::RequestResult probe = snmp::SnmpMgrRequest(session, snmp::PduType::Get, bindings);
  // Probe failures take the codes 4207 to 4209 when no answer came, and 4500 + status for an error
  // status.
  if (!probe) return RequestFailure(kMgtProbeTimeout, probe.error, kGetRequestErrorTag);
  if (probe.errorStatus != snmp::kNoError) {
    return StatusFailure(kMgtProbeStatusBase, probe.errorStatus, "Set Get - AgentErrorStatusError");
  }
  const auto value = bindings.empty() ? std::nullopt : SnmpValueToSet(bindings.front().value, text);
  if (!value) return TagFailure(kMgtSetValueType, kValueTypeTag);
  // The new value replaces the probed one in place, so the SET goes to the same OID.
  bindings.front().value = *value;

  const snmp::RequestResult set = snmp::SnmpMgrRequest(session, snmp::PduType::Set, bindings);
  // SET failures take the codes 4307 to 4309 when no answer came, and 4600 + status for an error
  // status.
  if (!set) return RequestFailure(kMgtSetTimeout, set.error, "SnmpMgrRequestSETError");
  if (set.errorStatus != snmp::kNoError) {
    return StatusFailure(kMgtSetStatusBase, set.errorStatus, "Set Set - AgentErrorStatusError");
  }
  return std::nullopt;
}

}  // namespace

int SnmpSet(SNMPRequest* req, const char* value, InitStruct* init, ErrorStruct* err) {
  if (req == nullptr) return 0;
  const OidText oid = SetOidText(tolmira::text::field_view(req->oidName), tolmira::text::field_view(req->model));
  if (oid.kind == OidText::Kind::Missing) return Fail(req, TagFailure(kMgtIniValueMissing, kMissingValue, true), err);
  // A variable that does not apply counts as success: "N/A" goes into req->value, nothing is sent
  // and err is left untouched.
  if (oid.kind == OidText::Kind::NotApplicable) {
    tolmira::text::copy_bounded(req->value, "N/A");
    return 1;
  }

  const char* given = value != nullptr ? value : "";
  // Reading stops at kSnmpSetValueMax + 1 characters, which is enough to tell an over-long value
  // without scanning all of it.
  const std::string_view text(given, strnlen(given, kSnmpSetValueMax + 1));
  const auto parsed = snmp::SnmpMgrStrToOid(oid.text);
  if (!parsed) return Fail(req, TagFailure(kMgtSetOidConvert, MgtErrorText(kMgtSetOidConvert)), err);
  // A value longer than a SET carries is refused whole rather than cut.
  auto bindings = text.size() > kSnmpSetValueMax ? std::nullopt : NullBindings(*parsed);
  // An over-long value and a failed allocation are reported alike, as 4202.
  if (!bindings) return Fail(req, TagFailure(kMgtSetBindAlloc, MgtErrorText(kMgtSetBindAlloc)), err);

  // true selects the SET community, and the probe GET also runs under it.
  auto opened = OpenTerminalSession(*req, init, true);
  if (!opened.session) return Fail(req, OpenFailure(SnmpOperation::Set, opened.error, kOpenErrorTag), err);
  std::optional<SnmpFailure> failure = ProbeAndSet(*opened.session, *bindings, text);
  // As with the GET, a failed close overrides any earlier failure, here with the shared code 4106.
  if (!snmp::SnmpMgrClose(std::move(opened.session))) failure = TagFailure(kSetCloseCode, "Set SnmpMgrCloseError");
  if (failure) return Fail(req, *failure, err);

  // On success req->value holds the missing-value sentinel.
  tolmira::text::copy_bounded(req->value, kMissingValue);
  return 1;
}

extern "C" int SetSNMPValue(SNMPRequest* req, const char* value, InitStruct* init, ErrorStruct* err) {
  // The configuration path is set from init before SnmpSet resolves the OID name.
  UseMgtIni(init);
  return SnmpSet(req, value, init, err);
}
