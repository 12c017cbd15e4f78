// OID names to numeric OIDs: the [OID] section, the model's own section for
// names marked "PRODUCTSPECIFIC", and the model's enterprise prefix of
// [SysObjID] for the "EntOid" names.
#include "mgmt/snmp/snmp/OidResolution.h"

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"

namespace {

constexpr std::string_view kOidSection = "OID";
constexpr std::string_view kSysObjIdSection = "SysObjID";
constexpr std::string_view kProductSpecific = "PRODUCTSPECIFIC";
constexpr std::string_view kNotApplicable = "N/A";
constexpr std::string_view kEnterprisePrefixed = "EntOid";

// A dot as first and third character marks a literal OID such as ".1.3.6"; a name like "sysDescr"
// fails the test.
bool IsLiteralOid(std::string_view name) { return name.size() >= 3 && name[0] == '.' && name[2] == '.'; }

OidText ResolvedOidText(std::string_view name, std::string_view model) {
  const std::string oid = ResolveOidName(name, model);
  // The missing-value sentinel and "N/A" are ruled out before the prefix step, so only a real OID
  // text ever gets a prefix.
  if (oid == kMissingValue) return {OidText::Kind::Missing, {}};
  if (oid == kNotApplicable) return {OidText::Kind::NotApplicable, {}};
  if (!name.starts_with(kEnterprisePrefixed)) return {OidText::Kind::Resolved, oid};
  const std::string prefix = ReadINIString(kSysObjIdSection, model);
  if (prefix == kMissingValue) return {OidText::Kind::Missing, {}};
  // The prefix and the OID text are joined as they stand, so a prefix P and an OID ".5.1" give
  // "P.5.1".
  return {OidText::Kind::Resolved, prefix + oid};
}

}  // namespace

std::string ResolveOidName(std::string_view name, std::string_view model) {
  std::string oid = ReadINIString(kOidSection, name);
  // A dotted value is final. Only the marker PRODUCTSPECIFIC sends the lookup to the model's own
  // section under the same name, and any other value, including the sentinel and "N/A", is
  // returned as read.
  if (oid.starts_with('.')) return oid;
  if (oid == kProductSpecific) oid = ReadINIString(model, name);
  return oid;
}

OidText GetOidText(std::string_view name, std::string_view model, int instance) {
  OidText oid = IsLiteralOid(name) ? OidText{OidText::Kind::Resolved, std::string(name)}
                                   : ResolvedOidText(name, model);
  // Instance 3 turns ".1.3.6.1" into ".1.3.6.1.3"; a Missing or NotApplicable result keeps its
  // empty text.
  if (oid.kind == OidText::Kind::Resolved && instance != 0) oid.text += "." + std::to_string(instance);
  return oid;
}

OidText SetOidText(std::string_view name, std::string_view model) { return ResolvedOidText(name, model); }
