// The messages of the management codes and the labels of the error types.
#include <gtest/gtest.h>

#include "mgmt/snmp/log/MgtErrorTexts.h"

namespace {

// Each code maps to a printf-style template, and neighbouring codes such as 4401 and 4418 can
// share one. A code without a text gives an empty string rather than a failure, whether it lies
// inside a used range (4400, 4419, 4206) or is 0.
TEST(MgtErrorTexts, MessagesByCode) {
  struct Case {
    std::int32_t code;
    std::string_view text;
  };
  const Case cases[] = {
      {4000, "GetINIValueStr: Failed to find Section: %s or Entry: %s in File: %s"},
      {4003, "MGTPing: Ping Fail, IP: %s"},
      {4011, "MGTPing: Ping Fail, No Error, IP: %s"},
      {4107, "Get Get - The request timed-out - %s"},
      {4208, "Set Get - Unexpected error file descriptors indicated by the Windows Sockets select function - %s"},
      {4309, "Set Set - Unknown SnmpMgrRequest Function Error = "},
      {4401, "Get - %s - %s"},
      {4418, "Get - %s - %s"},
      {4499, "Get - Unknown SNMP Error Status = "},
      {4502, "Set - %s - %s"},
      {4618, "Set - %s - %s"},
      {4699, "Set - Unknown SNMP Error Status = "},
      {4808, "FilterRegistryFile: Unknown exclusion value specified"},
      {4400, ""},
      {4419, ""},
      {4206, ""},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MgtErrorText(c.code), c.text) << c.code;
}

// Types 0 to 5 have their labels in this order. Any type outside that range, above or below, gives
// the empty label.
TEST(MgtErrorTexts, TypeLabels) {
  const std::string_view labels[] = {"System", "MGT", "WSAErrWOL", "WSAErrDisc", "FtpErr", "ExtTrap"};
  for (int type = 0; type < 6; ++type) EXPECT_EQ(ErrorTypeLabel(type), labels[type]);
  EXPECT_EQ(ErrorTypeLabel(6), "");
  EXPECT_EQ(ErrorTypeLabel(-1), "");
}

}  // namespace
