// Cobbrel against net-snmp's agent, run in a network namespace of the test's
// own whose interface table holds the loopback interface first and two
// Ethernet interfaces after it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "testing/snmp/termsim_fixture.h"
#include "testing/netns/network_namespace.h"
#include "platform/text/bounded_copy.h"
#include "testing/process/child_process.h"

namespace cobbrel_testing {
namespace {

constexpr const char* kAgentAddress = "127.0.0.1";
constexpr const char* kAgentPort = "16100";
constexpr const char* kFirstEthernetMac = "02005E100001";
constexpr const char* kSecondEthernetMac = "02005E100002";

// Each test gets its own network namespace, an snmpd inside it whose communities match init_, and
// init_ pointed at it; the agent is reached only from code run through netns_.inside.
class SnmpdTerminal : public CobbrelTest {
 protected:
  SnmpdTerminal() {
    // A veth pair adds two Ethernet interfaces after loopback; the addresses set below are
    // kFirstEthernetMac and kSecondEthernetMac in colon form.
    netns_.run({"/usr/sbin/ip", "link", "add", "eth0", "type", "veth", "peer", "name", "eth1"});
    netns_.run({"/usr/sbin/ip", "link", "set", "eth0", "address", "02:00:5e:10:00:01"});
    netns_.run({"/usr/sbin/ip", "link", "set", "eth1", "address", "02:00:5e:10:00:02"});
    const auto config = TempFolder() / "snmpd.conf";
    WriteFile(config, "rocommunity public 127.0.0.1\nrwcommunity private 127.0.0.1\n");
    std::vector<std::string> argv = netns_.exec_prefix();
    // -C with -c reads only the configuration written above, whose read community public and write
    // community private are the ones set in init_ below; -M /dev/null and -m "" leave out MIB
    // loading.
    argv.insert(argv.end(), {"/usr/sbin/snmpd", "-f", "-Lo", "-C", "-c", config.string(), "-M", "/dev/null", "-m", "",
                             std::string("udp:") + kAgentAddress + ":" + kAgentPort});
    snmpd_ = std::make_unique<tolmira::testing::ChildProcess>(
        argv, std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + TempFolder().string()});
    // snmpd names its version once its endpoint is open.
    bool ready = false;
    // Each line gets up to 20 seconds; the loop ends when snmpd's output ends or a line starts
    // with the version banner, and only that banner sets ready.
    while (const auto line = snmpd_->read_line(std::chrono::seconds(20))) {
      if ((ready = line->rfind("NET-SNMP version", 0) == 0)) break;
    }
    EXPECT_TRUE(ready) << "snmpd did not start";
    // The port stays in the process environment for the whole test, and the destructor removes it.
    setenv("TOLMIRA_SNMP_AGENT_PORT", kAgentPort, 1);

    WriteRepositoryFile("MGT.INI", ReadFile(tolmira::testing::termsim_fixture_mgt_ini()));
    tolmira::text::copy_bounded(init_.SNMPGETCMNT, "public");
    tolmira::text::copy_bounded(init_.SNMPSETCMNT, "private");
    init_.SNMPQRYTIMEOUT = 5000;
    SetMode(0, 1);
  }
  ~SnmpdTerminal() override { unsetenv("TOLMIRA_SNMP_AGENT_PORT"); }

  // A request for the agent, as for a KLX4100 terminal.
  static std::unique_ptr<TestRequest> AgentRequest(std::string_view oidName = {}) {
    return MakeRequest(kAgentAddress, kFirstEthernetMac, "KLX4100", oidName);
  }

  tolmira::net::testing::NetworkNamespace netns_;
  std::unique_ptr<tolmira::testing::ChildProcess> snmpd_;
  ErrorStruct err_{};
};

// Interface 1 must be loopback (type 24) and interface 2 one of the veth ends, whose order is not
// fixed, so either MAC is accepted; both MAC readers must then return exactly interface 2's
// address.
TEST_F(SnmpdTerminal, MacOfTheFirstEthernetInterfaceAfterLoopback) {
  netns_.inside([&] {
    auto type = AgentRequest("OidInterfaceType");
    EXPECT_EQ(GetSNMPStrValue(&type->req, 1, &init_, &err_), 1) << type->req.value;
    EXPECT_STREQ(type->req.value, "24");
    auto second = AgentRequest(".1.3.6.1.2.1.2.2.1.6");
    EXPECT_EQ(GetSNMPStrValue(&second->req, 2, &init_, &err_), 1) << second->req.value;
    const std::string expected = second->req.value;
    EXPECT_TRUE(expected == kFirstEthernetMac || expected == kSecondEthernetMac) << expected;

    for (auto read : {&GetSNMPMacAddress, &FastGetSNMPMacAddress}) {
      auto request = AgentRequest();
      EXPECT_EQ(read(&request->req, &init_, &err_), 1) << request->req.value;
      EXPECT_EQ(request->req.value, expected);
    }
    return 0;
  });
}

// Each case expects failure (0), its own code and the variable's name in err_.text; GET and SET
// refusals carry different codes, and a set with the read community fails like a set of a
// read-only variable.
TEST_F(SnmpdTerminal, AgentErrorsOfVersionOne) {
  struct Case {
    const char* what;
    const char* name;
    bool set;
    const char* setCommunity;
    std::int32_t code;
  };
  const Case cases[] = {
      {"unknown variable", ".1.3.6.1.2.1.1.99.0", false, "private", 4402},
      {"read-only variable", "OidSysDesc", true, "private", 4602},
      {"set with the read community", "OidSysContact", true, "public", 4602},
  };
  netns_.inside([&] {
    for (const Case& c : cases) {
      auto request = AgentRequest(c.name);
      // A copy, so one case's set community never reaches init_ or the next case.
      InitStruct init = init_;
      tolmira::text::copy_bounded(init.SNMPSETCMNT, c.setCommunity);
      // Cleared so a code left by the previous case cannot pass this case's check.
      err_ = ErrorStruct{};
      const int result = c.set ? SetSNMPValue(&request->req, "changed", &init, &err_)
                               : GetSNMPStrValue(&request->req, 0, &init, &err_);
      EXPECT_EQ(result, 0) << c.what;
      EXPECT_EQ(err_.code, c.code) << c.what << ": " << request->req.value;
      EXPECT_STREQ(err_.text, c.name) << c.what;
    }
    // The same variable set with the write community succeeds and reads back, so the third case
    // failed for its community alone.
    auto contact = AgentRequest("OidSysContact");
    EXPECT_EQ(SetSNMPValue(&contact->req, "help desk", &init_, &err_), 1) << contact->req.value;
    EXPECT_EQ(GetSNMPStrValue(&contact->req, 0, &init_, &err_), 1);
    EXPECT_STREQ(contact->req.value, "help desk");
    return 0;
  });
}

}  // namespace
}  // namespace cobbrel_testing
