// The table of management codes and their messages.
#include "mgmt/snmp/log/MgtErrorTexts.h"

#include <array>

namespace {

// One row of the table: a management code and its message template. Some templates carry %s for
// the caller to fill; those ending in "= " expect a number appended after them.
struct CodeText {
  std::int32_t code;
  std::string_view text;
};

// Several ping codes share this text, so only the code tells the causes apart.
constexpr std::string_view kPingFail = "MGTPing: Ping Fail, IP: %s";

// Looked up linearly; the first row with a matching code wins. A code that falls inside one of the
// three status ranges never reaches this table, because MgtErrorText checks the ranges first.
constexpr std::array kCodeTexts{
    CodeText{kMgtIniValueMissing, "GetINIValueStr: Failed to find Section: %s or Entry: %s in File: %s"},
    CodeText{kMgtOwnIpUnknown, "GetOwnIp"},
    CodeText{kMgtPingNameUnresolved, kPingFail},
    CodeText{kMgtPingHandleFailed, kPingFail},
    CodeText{kMgtPingWrongReply, kPingFail},
    CodeText{kMgtPingNoReply, "MGTPing: Ping Fail, No Error, IP: %s"},

    CodeText{kMgtGetNotApplicable, "N/A"},
    CodeText{kMgtGetOidConvert, "Get - Could not properly convert OID to object - GetSnmpMgrStrToOidError"},
    CodeText{kMgtGetBindAlloc, "Get - Could not Allocate Variable Bindings - GetAllocatingBindError"},
    CodeText{kMgtGetValueType, "GetNotOctStrOrIntegerError"},
    CodeText{kMgtGetOpenMemory, "Snmp Open - Memory Allocation Failure - %s"},
    CodeText{kMgtGetOpenOther, "Get - Snmp Open - Unknown SnmpMgrOpen Function Error = "},
    CodeText{kMgtGetClose, "SnmpMgrCloseError"},
    CodeText{kMgtGetTimeout, "Get Get - The request timed-out - %s"},
    CodeText{kMgtGetSocketWait,
             "Get Get - Unexpected error file descriptors indicated by the Windows Sockets select function - %s"},
    CodeText{kMgtGetRequestOther, "Get Get - Unknown SnmpMgrRequest Function Error = "},
    CodeText{kMgtInterfaceCount, "NumInterFaceTableEntriesError"},
    CodeText{kMgtNoEthernetInterface, "EtherNetMacAdrTypeNotFoundInTableError"},

    CodeText{kMgtSetOidConvert, "Set - Could not properly convert OID to object - SetSnmpMgrStrToOidError"},
    CodeText{kMgtSetBindAlloc, "Set - Could not Allocate Variable Bindings - SetAllocatingBindError"},
    CodeText{kMgtSetValueType, "Set Get - ASNTypeNotOctetOrIntError"},
    CodeText{kMgtSetOpenMemory, "Set Snmp Open - Memory Allocation Failure - %s"},
    CodeText{kMgtSetOpenOther, "Set - Snmp Open - Unknown SnmpMgrOpen Function Error = "},
    CodeText{kMgtProbeTimeout, "Set Get - The request timed-out - %s"},
    CodeText{kMgtProbeSocketWait,
             "Set Get - Unexpected error file descriptors indicated by the Windows Sockets select function - %s"},
    CodeText{kMgtProbeRequestOther, "Set Get - Unknown SnmpMgrRequest Function Error = "},
    CodeText{kMgtSetTimeout, "Set Set - The request timed-out - %s"},
    CodeText{kMgtSetSocketWait,
             "Set Set - Unexpected error file descriptors indicated by the Windows Sockets select function - %s"},
    CodeText{kMgtSetRequestOther, "Set Set - Unknown SnmpMgrRequest Function Error = "},

    CodeText{kMgtGetStatusUnknown, "Get - Unknown SNMP Error Status = "},
    CodeText{kMgtProbeStatusUnknown, "Set - Unknown SNMP Error Status = "},
    CodeText{kMgtSetStatusUnknown, "Set - Unknown SNMP Error Status = "},

    CodeText{kMgtFilterLibraryMissing, "FilterRegistryFile: Tarnwicke.dll Missing"},
    CodeText{kMgtFilterInputNotFound, "FilterRegistryFile: Input Reg File Not Found"},
    CodeText{kMgtFilterInputRead, "FilterRegistryFile: Could Not Read Input Reg File"},
    CodeText{kMgtFilterInputWrite, "FilterRegistryFile: Could Not Write Input Reg File"},
    CodeText{kMgtFilterInputMemory, "FilterRegistryFile: Out Of Buffer Memory (Input File)"},
    CodeText{kMgtFilterTemplateNotFound, "FilterRegistryFile: Template File Not Found"},
    CodeText{kMgtFilterTemplateMemory, "FilterRegistryFile: Out Of Buffer Memory (Template)"},
    CodeText{kMgtFilterOutputWrite, "FilterRegistryFile: Could Not Write Output Reg File"},
    CodeText{kMgtFilterUnknownExclusion, "FilterRegistryFile: Unknown exclusion value specified"},
    CodeText{kMgtFilterUnknown,
             "FilterRegistryFile: An Unknown Error Occured During Filtering Of The Registry File"},
};

// Indexed by ErrorType value, in the enum's order: 0 is "System" and 5 is "ExtTrap".
constexpr std::array<std::string_view, 6> kTypeLabels{"System", "MGT", "WSAErrWOL", "WSAErrDisc", "FtpErr", "ExtTrap"};

// The range excludes base itself: codes base+1 through base+kMgtHighestKnownStatus count. So
// base+kMgtHighestKnownStatus+1 falls outside.
bool InStatusRange(std::int32_t code, std::int32_t base) {
  return code > base && code <= base + kMgtHighestKnownStatus;
}

}  // namespace

// The returned view points at static text, so it stays valid for the life of the program. Callers
// such as GetINIValueStr pass it as a format template.
std::string_view MgtErrorText(std::int32_t code) {
  // Both status ranges yield a two-placeholder template for the caller to fill.
  if (InStatusRange(code, kMgtGetStatusBase)) return "Get - %s - %s";
  // The probe and set status ranges share one text, so only the code tells them apart.
  if (InStatusRange(code, kMgtProbeStatusBase) || InStatusRange(code, kMgtSetStatusBase)) return "Set - %s - %s";
  for (const CodeText& row : kCodeTexts) {
    if (row.code == code) return row.text;
  }
  // A code with neither a range nor a row gives an empty text. The caller then records and logs an
  // empty message.
  return {};
}

std::string_view ErrorTypeLabel(std::int32_t type) {
  // A negative type, or one of 6 or more, gives an empty label. For example, type 2 gives
  // "WSAErrWOL".
  if (type < 0 || static_cast<std::size_t>(type) >= kTypeLabels.size()) return {};
  return kTypeLabels[static_cast<std::size_t>(type)];
}
