// A terminal's MAC address from its interface table, and the check that the
// terminal at an address is the one expected.
#include <algorithm>
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "mgmt/snmp/snmp/SnmpSteps.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

// The interface table's variables under the names of one variant.
struct InterfaceTable {
  // This prefixes the texts that failures write into req->value, e.g. "(FastGetSNMPMacAddress) See
  // Error Struct".
  std::string_view caller;  // begins the variant's texts
  std::string_view count;
  std::string_view type;
  std::string_view physAddress;
};

constexpr InterfaceTable kNamedTable{"(GetSNMPMacAddress)", "OidNumInterfaceTblEnt", "OidInterfaceType",
                                     "OidMacAdr"};
// These are the MIB-II ifNumber.0, ifType and ifPhysAddress objects. Both physAddress names are
// ones that IsMacAddressName accepts.
constexpr InterfaceTable kStandardTable{"(FastGetSNMPMacAddress)", ".1.3.6.1.2.1.2.1.0", ".1.3.6.1.2.1.2.2.1.3",
                                        ".1.3.6.1.2.1.2.2.1.6"};

// This is the ifType value of an Ethernet interface.
constexpr int kEthernetCsmacd = 6;
// More interfaces than any terminal has: a table that claims more is not
// walked beyond this.
constexpr int kMaxInterfaces = 1024;

// The caller tag and the text are joined by one space and copied, bounded, into req->value.
void SetValueText(SNMPRequest* req, const InterfaceTable& table, std::string_view text) {
  const std::string value = std::string(table.caller) + " " + std::string(text);
  tolmira::text::copy_bounded(req->value, std::string_view(value));
}

// It always returns 0, so callers can return its result directly as the operation's failure.
int TableFailure(SNMPRequest* req, const InterfaceTable& table, std::int32_t code, ErrorStruct* err) {
  const std::string_view text = MgtErrorText(code);
  SetValueText(req, table, text);
  const std::string data(text);
  SetError(err, kErrorTypeMgt, code, data.c_str(), data.c_str());
  return 0;
}

int ReadMac(SNMPRequest* req, const InterfaceTable& table, InitStruct* init, ErrorStruct* err) {
  // A failed GET returns 0 and leaves err as the GET set it.
  if (GetNamed(req, table.count, 0, init, err) == 0) return 0;
  // The count arrives as text in req->value. A non-numeric answer counts as 0, and like a zero or
  // negative count it ends in the kMgtInterfaceCount failure.
  const int count = DecimalValue(tolmira::text::field_view(req->value)).value_or(0);
  if (count <= 0) return TableFailure(req, table, kMgtInterfaceCount, err);
  // Instances start at 1, and a claimed count of 5000 is walked only up to 1024.
  for (int i = 1; i <= std::min(count, kMaxInterfaces); ++i) {
    if (GetNamed(req, table.type, i, init, err) == 0) {
      // err keeps the GET's own error; only req->value is replaced.
      SetValueText(req, table, "See Error Struct");
      return 0;
    }
    // A type that is not a number compares unequal to 6 and is skipped.
    if (DecimalValue(tolmira::text::field_view(req->value)) == kEthernetCsmacd) {
      // The first Ethernet interface wins. The GET of its address at the same index gives the
      // result and leaves the address in req->value.
      return GetNamed(req, table.physAddress, i, init, err);
    }
  }
  // This is reached when no index up to the bound had type 6.
  return TableFailure(req, table, kMgtNoEthernetInterface, err);
}

}  // namespace

extern "C" int GetSNMPMacAddress(SNMPRequest* req, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  return req != nullptr ? ReadMac(req, kNamedTable, init, err) : 0;
}

extern "C" int FastGetSNMPMacAddress(SNMPRequest* req, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  return req != nullptr ? ReadMac(req, kStandardTable, init, err) : 0;
}

extern "C" int IsMatchIPAddressMacAddress(SNMPRequest* req, InitStruct* init, ErrorStruct* err) {
  UseMgtIni(init);
  // The check uses the symbolic table only.
  if (req == nullptr || ReadMac(req, kNamedTable, init, err) == 0) return 0;
  constexpr const char* kMatchOk = "IsMatchIPAddressMacAddress: Match OK";
  // err's code is set to 0 before the comparison, so a mismatch returns 0 with a success code.
  SetError(err, kErrorTypeMgt, 0, kMatchOk, kMatchOk);
  // A null unit is compared as a value-initialized entry.
  const MacIpEntry unit = req->unit != nullptr ? *req->unit : MacIpEntry{};
  // Both texts are widened and then compared without regard to case.
  return tolmira::text::iequals(tolmira::text::widen(tolmira::text::field_view(req->value)),
                                tolmira::text::widen(MacToText(unit.mac)))
             ? 1
             : 0;
}
