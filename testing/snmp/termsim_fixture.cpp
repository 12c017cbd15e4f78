/*
 * Builds on CobbrelTest to run Cobbrel against a termsim simulator of three units. It copies the
 * MGT.INI fixture into the repository, starts the simulator and publishes its SNMP port in
 * TOLMIRA_SNMP_AGENT_PORT. It then fills init_ with community names, a 5000 ms timeout and no
 * retries, with file logging on. Helpers send control commands to the simulator, read unit values
 * and counters from it, and edit [Misc] values in the copied MGT.INI.
 */
#include "testing/snmp/termsim_fixture.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/bounded_copy.h"

namespace cobbrel_testing {

TermsimTest::TermsimTest() {
  // The fixture is copied before the simulator starts; SetMiscValue edits only this copy.
  WriteRepositoryFile("MGT.INI", ReadFile(tolmira::testing::termsim_fixture_mgt_ini()));
  RestartSimulator();

  tolmira::text::copy_bounded(init_.SNMPGETCMNT, "public");
  tolmira::text::copy_bounded(init_.SNMPSETCMNT, "private");
  init_.SNMPQRYTIMEOUT = kTimeoutMs;
  init_.SNMPQRYRTRY = 0;
  SetMode(0, 1);
}

TermsimTest::~TermsimTest() { unsetenv("TOLMIRA_SNMP_AGENT_PORT"); }

void TermsimTest::RestartSimulator() {
  // The old simulator is destroyed before the new one is built.
  sim_ = nullptr;
  tolmira::testing::TermsimOptions options;
  options.units = {{kKlx4100Address, kKlx4100Mac, "KLX4100", {}},
                   {kKlx6100Address, kKlx6100Mac, "KLX6100", {}},
                   {kLongAddress, kLongAddressMac, "KLX4100", {}}};
  options.trapPort = 9;  // discard: nobody listens for traps here
  sim_ = std::make_unique<tolmira::testing::Termsim>(options);
  // The port comes from each new simulator, so the variable is set again on every restart; the
  // destructor unsets it.
  setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(sim_->snmp_port()).c_str(), 1);
}

std::unique_ptr<TestRequest> MakeRequest(const char* address, const char* mac, const char* model,
                                         std::string_view oidName) {
  auto request = std::make_unique<TestRequest>();
  request->unit.ip = inet_addr(address);
  TextToMac(mac, request->unit.mac);
  // req.unit points into the same heap object, so the request stays behind unique_ptr, where
  // moving the pointer keeps that address valid.
  request->req.unit = &request->unit;
  tolmira::text::copy_bounded(request->req.model, model);
  tolmira::text::copy_bounded(request->req.oidName, oidName);
  return request;
}

void TermsimTest::Control(const std::string& line) {
  const std::string reply = sim_->command(line);
  ASSERT_EQ(reply.rfind("ok", 0), 0u) << line << ": " << reply;
}

std::string TermsimTest::Value(const char* address, const std::string& oid) {
  const std::string reply = sim_->command("value " + std::string(address) + " " + oid);
  // A reply "ok 42" gives "42"; any other reply comes back in parentheses, so a comparison with it
  // fails and shows the reply.
  return reply.rfind("ok ", 0) == 0 ? reply.substr(3) : "(" + reply + ")";
}

std::uint64_t TermsimTest::Counter(const char* address, const std::string& name) {
  const auto counters = sim_->counters(address);
  const auto it = counters.find(name);
  // A counter name the simulator does not report counts as 0.
  return it == counters.end() ? 0 : it->second;
}

void TermsimTest::SetMiscValue(std::string_view key, std::string_view value) {
  const auto path = RepositoryFolder() / "MGT.INI";
  std::string text = ReadFile(path);
  // The key must follow a line feed and be followed directly by '=', so "Timeout=" does not match
  // "TimeoutMs=".
  const std::string line_start = "\n" + std::string(key) + "=";
  const std::size_t start = text.find(line_start);
  ASSERT_NE(start, std::string::npos) << key;
  const std::size_t value_start = start + line_start.size();
  // The value runs to the next CR or LF, so "Timeout=5\r\n" set to "9" becomes "Timeout=9\r\n"; on
  // a last line without a line end, the value is replaced to the end of the text.
  text.replace(value_start, text.find_first_of("\r\n", value_start) - value_start, value);
  WriteFile(path, text);
}

}  // namespace cobbrel_testing
