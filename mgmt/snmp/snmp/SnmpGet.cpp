// Reading one variable of a terminal.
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

// Every GET failure passes through here, so it is reported under the Get headlines.
int Fail(SNMPRequest* req, const SnmpFailure& failure, ErrorStruct* err) {
  return ReportSnmpFailure(req, SnmpOperation::Get, failure, err);
}

}  // namespace

int SnmpGet(SNMPRequest* req, int instance, InitStruct* init, ErrorStruct* err) {
  if (req == nullptr) return 0;
  const std::string_view name = tolmira::text::field_view(req->oidName);
  const OidText oid = GetOidText(name, tolmira::text::field_view(req->model), instance);
  // An unresolvable name reports the missing-value sentinel as its message and names the model
  // instead of the OID name.
  if (oid.kind == OidText::Kind::Missing) return Fail(req, TagFailure(kMgtIniValueMissing, kMissingValue, true), err);
  if (oid.kind == OidText::Kind::NotApplicable) return Fail(req, TagFailure(kMgtGetNotApplicable, "N/A"), err);

  const auto parsed = snmp::SnmpMgrStrToOid(oid.text);
  if (!parsed) return Fail(req, TagFailure(kMgtGetOidConvert, MgtErrorText(kMgtGetOidConvert)), err);
  // The list carries the one OID with a null value, and the request overwrites that value with the
  // terminal's answer.
  auto bindings = NullBindings(*parsed);
  if (!bindings) return Fail(req, TagFailure(kMgtGetBindAlloc, MgtErrorText(kMgtGetBindAlloc)), err);

  // false selects the GET community of init.
  auto opened = OpenTerminalSession(*req, init, false);
  if (!opened.session) return Fail(req, OpenFailure(SnmpOperation::Get, opened.error, kOpenErrorTag), err);

  std::optional<SnmpFailure> failure;
  std::string text;
  const snmp::RequestResult result = snmp::SnmpMgrRequest(*opened.session, snmp::PduType::Get, *bindings);
  // Checked in order: no answer, then an error status, then a value that can be given as text.
  // Names that IsMacAddressName accepts are converted with its flag set.
  if (!result) {
    failure = RequestFailure(kMgtGetTimeout, result.error, kGetRequestErrorTag);
  } else if (result.errorStatus != snmp::kNoError) {
    failure = StatusFailure(kMgtGetStatusBase, result.errorStatus, "AgentErrorStatusError");
  } else if (auto converted = bindings->empty() ? std::nullopt
                                                : SnmpValueText(bindings->front().value, IsMacAddressName(name))) {
    text = std::move(*converted);
  } else {
    failure = TagFailure(kMgtGetValueType, "GetNotOctStrOrIntegerError");
  }
  // The session is closed on every path after it was opened, and a failed close replaces any
  // earlier failure with 4106.
  if (!snmp::SnmpMgrClose(std::move(opened.session))) failure = TagFailure(kMgtGetClose, "SnmpMgrCloseError");
  if (failure) return Fail(req, *failure, err);

  // req->value receives the value only after a successful exchange; every failure writes its
  // report text there instead.
  tolmira::text::copy_bounded(req->value, std::string_view(text));
  return 1;
}

extern "C" int GetSNMPStrValue(SNMPRequest* req, int instance, InitStruct* init, ErrorStruct* err) {
  // The configuration path is set from init before the OID name is resolved, which SnmpGet itself
  // does not do.
  UseMgtIni(init);
  return SnmpGet(req, instance, init, err);
}

extern "C" int GetSNMPStrValueEx(SNMPRequest* req, int instance, InitStruct* init, ErrorStruct* err,
                                 int /*reserved*/) {
  // The reserved argument is dropped.
  return GetSNMPStrValue(req, instance, init, err);
}
