#pragma once
// The management codes that Cobbrel reports and the message of each, and
// the labels of the error types. Messages are printf formats where the
// condition fills in a detail; the codes that carry a terminal's error
// status (4400 + s, 4500 + s, 4600 + s) share the format of their range.
#include <cstdint>
#include <string_view>
#include "platform/base/export.h"

enum MgtErrorCode : std::int32_t {
  kMgtIniValueMissing = 4000,
  kMgtOwnIpUnknown = 4001,
  kMgtPingNameUnresolved = 4002,
  kMgtPingHandleFailed = 4003,
  kMgtPingWrongReply = 4004,
  kMgtPingNoReply = 4011,

  kMgtGetNotApplicable = 4100,
  kMgtGetOidConvert = 4101,
  kMgtGetBindAlloc = 4102,
  kMgtGetValueType = 4103,
  kMgtGetOpenMemory = 4104,
  kMgtGetOpenOther = 4105,
  kMgtGetClose = 4106,
  kMgtGetTimeout = 4107,
  kMgtGetSocketWait = 4108,
  kMgtGetRequestOther = 4109,
  kMgtInterfaceCount = 4110,
  kMgtNoEthernetInterface = 4111,

  kMgtSetOidConvert = 4201,
  kMgtSetBindAlloc = 4202,
  kMgtSetValueType = 4203,
  kMgtSetOpenMemory = 4204,
  kMgtSetOpenOther = 4205,
  kMgtProbeTimeout = 4207,
  kMgtProbeSocketWait = 4208,
  kMgtProbeRequestOther = 4209,
  kMgtSetTimeout = 4307,
  kMgtSetSocketWait = 4308,
  kMgtSetRequestOther = 4309,

  kMgtGetStatusBase = 4400,    // + the terminal's error status 1-18
  kMgtGetStatusUnknown = 4499,
  kMgtProbeStatusBase = 4500,  // + the terminal's error status 1-18
  kMgtProbeStatusUnknown = 4599,
  kMgtSetStatusBase = 4600,    // + the terminal's error status 1-18
  kMgtSetStatusUnknown = 4699,

  kMgtFilterLibraryMissing = 4800,
  kMgtFilterInputNotFound = 4801,
  kMgtFilterInputRead = 4802,
  kMgtFilterInputWrite = 4803,
  kMgtFilterInputMemory = 4804,
  kMgtFilterTemplateNotFound = 4805,
  kMgtFilterTemplateMemory = 4806,
  kMgtFilterOutputWrite = 4807,
  kMgtFilterUnknownExclusion = 4808,
  kMgtFilterUnknown = 4899,
};

// The highest error status that has a code of its own in the status ranges.
inline constexpr std::int32_t kMgtHighestKnownStatus = 18;

// The message (format) of a management code; empty for a code that Cobbrel
// does not report. The messages of 4105, 4109, 4205, 4209, 4309, 4499,
// 4599 and 4699 are followed by a number, " - " and the failure tag.
TOLMIRA_API std::string_view MgtErrorText(std::int32_t code);

// The label of an error type ("System", "MGT", ...); empty for another type.
std::string_view ErrorTypeLabel(std::int32_t type);
