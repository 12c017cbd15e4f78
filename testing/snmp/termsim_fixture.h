#pragma once
// Cobbrel against simulated terminals: termsim answers on loopback
// addresses with the OIDs of its MGT.INI fixture, which lies in the test's
// repository folder too. File logging is on (without log files), so that
// failures reach the error record's text.
#include <memory>
#include <string>
#include <string_view>

#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "testing/termsim/process/termsim_process.h"

namespace cobbrel_testing {

inline constexpr const char* kKlx4100Address = "127.0.0.2";
inline constexpr const char* kKlx4100Mac = "00A0C9000002";
inline constexpr const char* kKlx6100Address = "127.0.0.3";
inline constexpr const char* kKlx6100Mac = "00A0C9000003";
// An address longer than ten characters, for the transfer's trap id.
inline constexpr const char* kLongAddress = "127.0.0.104";
inline constexpr const char* kLongAddressMac = "00A0C9000104";

// A request for the unit at address (MAC as 12 digits) of the model.
struct TestRequest {
  MacIpEntry unit{};
  SNMPRequest req{};
};
std::unique_ptr<TestRequest> MakeRequest(const char* address, const char* mac, const char* model,
                                         std::string_view oidName = {});

class TermsimTest : public CobbrelTest {
 protected:
  TermsimTest();
  ~TermsimTest() override;

  // Starts the simulator afresh: every unit as it was at the start.
  void RestartSimulator();

  // A control command of the simulator; its reply must begin with "ok".
  void Control(const std::string& line);
  // The value of a unit's variable (an MGT.INI name or a dotted OID).
  std::string Value(const char* address, const std::string& oid);
  std::uint64_t Counter(const char* address, const std::string& name);

  // Replaces the value of [Misc] key in the repository's MGT.INI.
  void SetMiscValue(std::string_view key, std::string_view value);

  static constexpr int kTimeoutMs = 5000;
  static constexpr int kSilentTimeoutMs = 300;

  std::unique_ptr<tolmira::testing::Termsim> sim_;
  ErrorStruct err_{};
};

}  // namespace cobbrel_testing
