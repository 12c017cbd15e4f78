// The GET and SET of one variable against simulated terminals: values, and
// every rung of the decision ladder that a terminal can cause.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/snmp/SnmpAccess.h"
#include "testing/snmp/termsim_fixture.h"
#include "platform/text/bounded_copy.h"

namespace cobbrel_testing {
namespace {

using SnmpAccess = TermsimTest;

// Every failure's req.value starts with this line naming the unit. The ladder checks this prefix
// first, then compares the rest of the text with the row's detail.
constexpr const char* kUnitLine = "MAC: 00A0C9000002 IP: 127.0.0.2\r\n";

// Each success returns 1 and leaves the text in req.value. OidMacAdr at instance 2 is formatted as
// a MAC address, whether it is asked for by name or by its numeric OID. OidSysObjID comes back as
// a dotted OID. EntOidTrapServer5 reads as an empty string from the simulated terminal.
TEST_F(SnmpAccess, GetReturnsTheValueAsText) {
  struct Case {
    const char* name;
    int instance;
    const char* expected;
  };
  const Case cases[] = {
      {"EntOidBuildNum", 0, "0430.001"},
      {"OidMacAdr", 2, kKlx4100Mac},
      {".1.3.6.1.2.1.2.2.1.6", 2, kKlx4100Mac},
      {".1.3.6.1.2.1.2.1.0", 0, "2"},
      {"OidInterfaceType", 1, "24"},
      {"OidSysObjID", 0, ".1.3.6.1.4.1.32473.1.1.1"},
      {"EntOidTrapServer5", 0, ""},
  };
  for (const Case& c : cases) {
    auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", c.name);
    // The record is reset for every row, so a write left over from an earlier row cannot hide a
    // write by this one.
    err_ = ErrorStruct{9, 9, "kept"};
    EXPECT_EQ(GetSNMPStrValue(&request->req, c.instance, &init_, &err_), 1) << c.name << ": " << request->req.value;
    EXPECT_STREQ(request->req.value, c.expected) << c.name;
    EXPECT_EQ(err_.code, 9) << "a success leaves the record as it was";
  }
  // The Ex variant takes one more argument and still returns the same text for EntOidOS.
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", "EntOidOS");
  EXPECT_EQ(GetSNMPStrValueEx(&request->req, 0, &init_, &err_, 12345), 1);
  EXPECT_STREQ(request->req.value, "TermOS 3.0");
}

// The text is sent in the variable's own type: an octet string for the admin message and an
// integer for the network speed. Value reads back what the simulated terminal stored. After a
// successful SET, req.value holds NoneNoneNone.
TEST_F(SnmpAccess, SetWritesTheValueInTheVariablesType) {
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", "EntOidAdminMessage");
  ASSERT_EQ(SetSNMPValue(&request->req, "Back in five minutes", &init_, &err_), 1) << request->req.value;
  EXPECT_STREQ(request->req.value, "NoneNoneNone");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidAdminMessage"), "Back in five minutes");

  // The same request is reused for a second variable by overwriting only its oidName.
  tolmira::text::copy_bounded(request->req.oidName, "EntOidNetworkSpeed");
  ASSERT_EQ(SetSNMPValue(&request->req, "100", &init_, &err_), 1) << request->req.value;
  EXPECT_EQ(Value(kKlx4100Address, "EntOidNetworkSpeed"), "100");
}

// A name that is N/A for the model makes the SET report success at once. req.value then reads
// "N/A", the record is untouched, and the simulator counts neither a GET nor a SET.
TEST_F(SnmpAccess, NotApplicableSetSucceedsWithoutTraffic) {
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", "EntOidTrapServer8");
  err_ = ErrorStruct{9, 9, "kept"};
  EXPECT_EQ(SetSNMPValue(&request->req, "10.0.0.1", &init_, &err_), 1);
  EXPECT_STREQ(request->req.value, "N/A");
  EXPECT_EQ(err_.code, 9);
  EXPECT_EQ(Counter(kKlx4100Address, "gets") + Counter(kKlx4100Address, "sets"), 0u);
}

// One row of the ladder: the faults that make the terminal misbehave, the
// exchange, and what the caller gets.
struct LadderCase {
  // Label printed with every failed expectation of the row.
  const char* what;
  // Each command must contain ADDR, which the loop replaces with the unit's address before sending
  // it.
  std::vector<std::string> faults;  // control commands, "ADDR" standing for the unit
  // True runs SetSNMPValue with value; false runs a GET at instance 0.
  bool set;
  const char* name;
  const char* value;  // the value of a SET
  // Copied into SNMPQRYTIMEOUT for this row only; silent rows use kSilentTimeoutMs.
  int timeoutMs;
  // The expected err_.code. In the table, 41xx means a GET management error and 44xx a GET status
  // error. For a SET, 42xx means a failure before the SET goes out, 43xx a SET time-out, 45xx an
  // error status on the probing GET and 46xx an error status on the SET. For status errors, the
  // last two digits are the status, or 99 when the status is unknown.
  std::int32_t code;
  // nullptr means only the unit line at the start of the value is checked.
  const char* detail;  // the detailed text after the unit's line
  // The expected err_.text: the name that was queried, or the model when the name itself could not
  // be resolved.
  const char* errorData;
};

TEST_F(SnmpAccess, DecisionLadder) {
  // One character past kSnmpSetValueMax, so the SET is refused with 4202 before anything is sent.
  const std::string long_value(kSnmpSetValueMax + 1, 'x');
  const LadderCase cases[] = {
      {"GET time-out", {"fault ADDR silent"}, false, "EntOidBuildNum", nullptr, kSilentTimeoutMs, 4107,
       "Snmp Get Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidBuildNum\r\n"
       "Get Get - The request timed-out - SnmpMgrRequestGETError",
       "EntOidBuildNum"},
      {"GET of a counter", {"fault ADDR wrongtype counter get"}, false, "EntOidNetworkSpeed", nullptr, kTimeoutMs,
       4103,
       "Snmp Get Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidNetworkSpeed\r\n"
       "GetNotOctStrOrIntegerError",
       "EntOidNetworkSpeed"},
      {"GET of time ticks", {"fault ADDR wrongtype timeticks get"}, false, "EntOidBuildNum", nullptr, kTimeoutMs,
       4103, nullptr, "EntOidBuildNum"},
      {"GET of an unknown variable", {}, false, ".1.3.6.1.2.1.1.99.0", nullptr, kTimeoutMs, 4402,
       "Snmp Get Status Error Returned From Terminal Query\r\nDetail: Object ID Query of .1.3.6.1.2.1.1.99.0\r\n"
       "Get - The requested operation identified an unknown variable - AgentErrorStatusError",
       ".1.3.6.1.2.1.1.99.0"},
      {"GET status 5", {"fault ADDR status 5 get"}, false, "EntOidBuildNum", nullptr, kTimeoutMs, 4405, nullptr,
       "EntOidBuildNum"},
      {"GET status 18", {"fault ADDR status 18 get"}, false, "EntOidBuildNum", nullptr, kTimeoutMs, 4418,
       "Snmp Get Status Error Returned From Terminal Query\r\nDetail: Object ID Query of EntOidBuildNum\r\n"
       "Get - SNMP_ERRORSTATUS_INCONSISTENTNAME - AgentErrorStatusError",
       "EntOidBuildNum"},
      {"GET status 19", {"fault ADDR status 19 get"}, false, "EntOidBuildNum", nullptr, kTimeoutMs, 4499,
       "Snmp Get Status Error Returned From Terminal Query\r\nDetail: Object ID Query of EntOidBuildNum\r\n"
       "Get - Unknown SNMP Error Status = 19 - AgentErrorStatusError",
       "EntOidBuildNum"},
      {"GET not applicable", {}, false, "EntOidTrapServer8", nullptr, kTimeoutMs, 4100,
       "Snmp Get Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidTrapServer8\r\nN/A",
       "EntOidTrapServer8"},
      {"GET of an unknown name", {}, false, "EntOidNoSuchName", nullptr, kTimeoutMs, 4000,
       "Snmp Get Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of KLX4100\r\nNoneNoneNone",
       "KLX4100"},
      {"probe time-out", {"fault ADDR silent get"}, true, "EntOidAdminMessage", "hi", kSilentTimeoutMs, 4207,
       "Snmp Set Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set Get - The request timed-out - SnmpMgrRequestGETError",
       "EntOidAdminMessage"},
      {"SET time-out", {"fault ADDR silent set"}, true, "EntOidAdminMessage", "hi", kSilentTimeoutMs, 4307,
       "Snmp Set Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set Set - The request timed-out - SnmpMgrRequestSETError",
       "EntOidAdminMessage"},
      {"probe status 2", {"fault ADDR status 2 get"}, true, "EntOidAdminMessage", "hi", kTimeoutMs, 4502,
       "Snmp Set Status Error Returned From Terminal Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set - The requested operation identified an unknown variable - Set Get - AgentErrorStatusError",
       "EntOidAdminMessage"},
      {"probe status 19", {"fault ADDR status 19 get"}, true, "EntOidAdminMessage", "hi", kTimeoutMs, 4599,
       "Snmp Set Status Error Returned From Terminal Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set - Unknown SNMP Error Status = 19 - Set Get - AgentErrorStatusError",
       "EntOidAdminMessage"},
      {"SET status 2", {"fault ADDR status 2 set"}, true, "EntOidAdminMessage", "hi", kTimeoutMs, 4602,
       "Snmp Set Status Error Returned From Terminal Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set - The requested operation identified an unknown variable - Set Set - AgentErrorStatusError",
       "EntOidAdminMessage"},
      {"SET status 19", {"fault ADDR status 19 set"}, true, "EntOidAdminMessage", "hi", kTimeoutMs, 4699,
       "Snmp Set Status Error Returned From Terminal Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set - Unknown SNMP Error Status = 19 - Set Set - AgentErrorStatusError",
       "EntOidAdminMessage"},
      {"SET of a read-only variable", {}, true, "EntOidBuildNum", "1.0", kTimeoutMs, 4602, nullptr,
       "EntOidBuildNum"},
      {"probe finds an address", {"fault ADDR wrongtype ipaddress get"}, true, "EntOidAdminMessage", "hi",
       kTimeoutMs, 4203,
       "Snmp Set Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set Get - ASNTypeNotOctetOrIntError",
       "EntOidAdminMessage"},
      {"integer from a text", {}, true, "EntOidNetworkSpeed", "fast", kTimeoutMs, 4203, nullptr,
       "EntOidNetworkSpeed"},
      {"value longer than a SET carries", {}, true, "EntOidAdminMessage", long_value.c_str(), kTimeoutMs, 4202,
       "Snmp Set Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of EntOidAdminMessage\r\n"
       "Set - Could not Allocate Variable Bindings - SetAllocatingBindError",
       "EntOidAdminMessage"},
      {"SET of a literal OID", {}, true, ".1.3.6.1.2.1.1.4.0", "x", kTimeoutMs, 4000, nullptr, "KLX4100"},
      {"SET of an unconvertible OID", {}, true, "OidBroken", "x", kTimeoutMs, 4201,
       "Snmp Set Management Error Occurred During SNMP Query\r\nDetail: Object ID Query of OidBroken\r\n"
       "Set - Could not properly convert OID to object - SetSnmpMgrStrToOidError",
       "OidBroken"},
      {"GET of an unconvertible OID", {}, false, "OidBroken", nullptr, kTimeoutMs, 4101, nullptr, "OidBroken"},
  };
  // Adds OidBroken=.1.x.3 right after the [OID] header. This gives a name that resolves but cannot
  // be converted to an OID: 4101 on a GET and 4201 on a SET.
  std::string mgt_ini = ReadFile(RepositoryFolder() / "MGT.INI");
  mgt_ini.replace(mgt_ini.find("[OID]"), 5, "[OID]\nOidBroken=.1.x.3");
  WriteRepositoryFile("MGT.INI", mgt_ini);
  for (const LadderCase& c : cases) {
    // Clears whatever fault the previous row left on the unit, so each row sees only its own
    // faults.
    Control("fault 127.0.0.2 none");
    // Each fault is copied by value, so replacing ADDR leaves the const table unchanged.
    for (std::string fault : c.faults) {
      fault.replace(fault.find("ADDR"), 4, kKlx4100Address);
      Control(fault);
    }
    // A snapshot of the SET counter, taken to prove later that rows failing before the SET stage
    // sent none.
    const std::uint64_t sets_before = Counter(kKlx4100Address, "sets");
    auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", c.name);
    // A copy of init_, so the row's timeout does not leak into the fixture or into later rows.
    InitStruct init = init_;
    init.SNMPQRYTIMEOUT = c.timeoutMs;
    // The record is zeroed, so the text comparison sees only what this failure wrote.
    err_ = ErrorStruct{};
    const int result = c.set ? SetSNMPValue(&request->req, c.value, &init, &err_)
                             : GetSNMPStrValue(&request->req, 0, &init, &err_);
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(err_.type, 1) << c.what;
    EXPECT_EQ(err_.code, c.code) << c.what << ": " << request->req.value;
    EXPECT_STREQ(err_.text, c.errorData) << c.what;
    const std::string value = request->req.value;
    // A match of rfind at position 0 is a prefix test: the value must begin with kUnitLine.
    EXPECT_EQ(value.rfind(kUnitLine, 0), 0u) << c.what << ": " << value;
    if (c.detail != nullptr) {
      EXPECT_EQ(value.substr(std::string(kUnitLine).size()), c.detail) << c.what;
    }
    // These codes are a wrong-typed value, a value too long to bind, and a time-out of the probing
    // GET. In each case the call stops before the SET, so the counter must not have moved.
    if (c.code == 4203 || c.code == 4202 || c.code == 4207) {
      EXPECT_EQ(Counter(kKlx4100Address, "sets"), sets_before) << c.what << ": no SET may be sent";
    }
  }
}

// Threads that start together may draw the same request id: each still gets
// its own answers. Each thread gives the first step that failed, or nothing.
TEST_F(SnmpAccess, ExchangesOnSeveralThreadsAtOnce) {
  // There are six threads. Even ones use KLX4100 and odd ones KLX6100, and each runs ten rounds of
  // set, read back and MAC read. The result is an empty string on success, or the failed step with
  // its code and value.
  std::vector<std::future<std::string>> results;
  for (int t = 0; t < 6; ++t) {
    results.push_back(std::async(std::launch::async, [this, t] {
      const bool klx4100 = t % 2 == 0;
      auto request = klx4100 ? MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100")
                             : MakeRequest(kKlx6100Address, kKlx6100Mac, "KLX6100");
      // Each thread has its own copy of the settings and its own error record, so no thread writes
      // another's.
      InitStruct init = init_;
      ErrorStruct err{};
      const auto failed = [&](const std::string& step) {
        return step + ": " + std::to_string(err.code) + " " + request->req.value;
      };
      for (int i = 0; i < 10; ++i) {
        tolmira::text::copy_bounded(request->req.oidName, klx4100 ? "EntOidTrapServer5" : "EntOidTrapServer8");
        const std::string mine = "10.0." + std::to_string(t) + "." + std::to_string(i);
        if (SetSNMPValue(&request->req, mine.c_str(), &init, &err) != 1) return failed("set " + mine);
        // Threads 0, 2 and 4 write EntOidTrapServer5 on the same terminal, so a read may see
        // another thread's 10.0.x.y. Only the prefix is checked.
        if (GetSNMPStrValue(&request->req, 0, &init, &err) != 1 ||
            std::string(request->req.value).rfind("10.0.", 0) != 0) {
          return failed("get after " + mine);
        }
        tolmira::text::copy_bounded(request->req.oidName, "OidMacAdr");
        // The MAC is checked against the thread's own terminal, which catches an answer delivered
        // to the wrong exchange.
        if (GetSNMPStrValue(&request->req, 2, &init, &err) != 1 ||
            std::string(request->req.value) != (klx4100 ? kKlx4100Mac : kKlx6100Mac)) {
          return failed("MAC after " + mine);
        }
      }
      return std::string();
    }));
  }
  // get waits for each thread in turn; every thread must finish all ten rounds and return an empty
  // string.
  for (auto& result : results) EXPECT_EQ(result.get(), "");
}

// With no unit, the GET fails with 4105 and an open error in the value, and the SET fails with
// 4205. A null request returns 0.
TEST_F(SnmpAccess, WithoutAUnitNoSessionOpens) {
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", "EntOidBuildNum");
  request->req.unit = nullptr;
  EXPECT_EQ(GetSNMPStrValue(&request->req, 0, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4105);
  EXPECT_NE(std::string(request->req.value).find("Get - Snmp Open - Unknown SnmpMgrOpen Function Error = 11001 - "
                                                 "SnmpMgrOpenError"),
            std::string::npos)
      << request->req.value;
  EXPECT_EQ(SetSNMPValue(&request->req, "x", &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4205);
  EXPECT_EQ(GetSNMPStrValue(nullptr, 0, &init_, &err_), 0);
}

// With SetMode(0, 0), the failure still returns 0 and sets code 4100, but err_.text stays
// "untouched".
TEST_F(SnmpAccess, TheRecordsTextNeedsFileLogging) {
  SetMode(0, 0);
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", "EntOidTrapServer8");
  err_ = ErrorStruct{0, 0, "untouched"};
  EXPECT_EQ(GetSNMPStrValue(&request->req, 0, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4100);
  EXPECT_STREQ(err_.text, "untouched");
}

}  // namespace
}  // namespace cobbrel_testing
