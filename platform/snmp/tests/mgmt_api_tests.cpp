/*
 * Tests the management API against the agent that SnmpdPeer provides, using its read and write
 * communities. Other tests need no agent and cover the time-out, a send failure, and the refusal
 * of bad agent texts and bindings.
 */
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <vector>

#include "platform/snmp/mgmt_api.h"
#include "testing/snmp/snmpd_peer.h"

namespace tolmira::snmp {
namespace {

using test::SnmpdPeer;

const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const Oid kSysObjectId = {1, 3, 6, 1, 2, 1, 1, 2, 0};
const Oid kSysUpTime = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const Oid kSysContact = {1, 3, 6, 1, 2, 1, 1, 4, 0};
const Oid kUnknown = {1, 3, 6, 1, 2, 1, 1, 99, 0};

// With 2000 ms and one retry, a lost datagram costs one more wait of 2 s before the request fails.
constexpr int kTimeoutMs = 2000;
constexpr int kRetries = 1;

// Opens a session and records any failure without ending the test; each caller still checks that
// the session is not null.
std::unique_ptr<Session> open(const std::string& agent, const char* community) {
  auto opened = SnmpMgrOpen(agent, community, kTimeoutMs, kRetries);
  EXPECT_EQ(opened.error, 0);
  return std::move(opened.session);
}

class AgainstSnmpd : public ::testing::Test {
 protected:
  SnmpdPeer snmpd;
};

TEST_F(AgainstSnmpd, GetReturnsEachValueWithItsType) {
  auto session = open(snmpd.agent(), SnmpdPeer::kReadCommunity);
  ASSERT_TRUE(session);
  // A GET carries Null values, and the answer replaces them, in the same order, with the agent's
  // typed values.
  VarBindList bindings = {{kSysDescr, Null{}}, {kSysObjectId, Null{}}, {kSysUpTime, Null{}}};
  const RequestResult result = SnmpMgrRequest(*session, PduType::Get, bindings);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.errorStatus, kNoError);
  EXPECT_EQ(result.errorIndex, 0);
  ASSERT_EQ(bindings.size(), 3u);
  EXPECT_EQ(bindings[0].name, kSysDescr);
  EXPECT_FALSE(std::get<OctetString>(bindings[0].value).empty());
  EXPECT_TRUE(oid_starts_with(std::get<Oid>(bindings[1].value), {1, 3, 6, 1, 4, 1}));
  EXPECT_EQ(type_of(bindings[2].value), AsnType::TimeTicks);
  EXPECT_TRUE(SnmpMgrClose(std::move(session)));
}

TEST_F(AgainstSnmpd, GetNextReturnsTheFollowingVariable) {
  auto session = open(snmpd.agent(), SnmpdPeer::kReadCommunity);
  ASSERT_TRUE(session);
  VarBindList bindings = {{kSysDescr, Null{}}};
  ASSERT_TRUE(SnmpMgrRequest(*session, PduType::GetNext, bindings));
  // GETNEXT from sysDescr.0 answers with the next variable, sysObjectID.0, in place of the
  // requested name.
  EXPECT_EQ(bindings.at(0).name, kSysObjectId);
}

TEST_F(AgainstSnmpd, SetThenGetRoundTrip) {
  auto writer = open(snmpd.agent(), SnmpdPeer::kWriteCommunity);
  ASSERT_TRUE(writer);
  VarBindList set = {{kSysContact, OctetString("help desk, room 4")}};
  const RequestResult result = SnmpMgrRequest(*writer, PduType::Set, set);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.errorStatus, kNoError);

  // A second session, opened with the read community, checks that the write reached the agent.
  auto reader = open(snmpd.agent(), SnmpdPeer::kReadCommunity);
  ASSERT_TRUE(reader);
  VarBindList get = {{kSysContact, Null{}}};
  ASSERT_TRUE(SnmpMgrRequest(*reader, PduType::Get, get));
  EXPECT_EQ(get.at(0).value, Value(OctetString("help desk, room 4")));
}

TEST_F(AgainstSnmpd, AgentErrorsComeBackAsVersionOneStatusAndIndex) {
  struct Case {
    const char* what;
    const char* community;
    PduType type;
    VarBindList bindings;
    LONG status;
    LONG index;
  };
  // Agent errors still count as answers with error 0. Each case checks the status and the 1-based
  // index of the failing binding, for example index 2 for the unknown second variable.
  const Case cases[] = {
      {"unknown variable", SnmpdPeer::kReadCommunity, PduType::Get, {{kSysDescr, Null{}}, {kUnknown, Null{}}},
       kNoSuchName, 2},
      {"wrong type on set", SnmpdPeer::kWriteCommunity, PduType::Set, {{kSysContact, std::int32_t{5}}}, kBadValue, 1},
      {"set with the read community", SnmpdPeer::kReadCommunity, PduType::Set,
       {{kSysContact, OctetString("x")}}, kNoSuchName, 1},
  };
  for (const Case& c : cases) {
    auto session = open(snmpd.agent(), c.community);
    ASSERT_TRUE(session) << c.what;
    VarBindList bindings = c.bindings;
    const RequestResult result = SnmpMgrRequest(*session, c.type, bindings);
    ASSERT_TRUE(result) << c.what << ": " << result.error;
    EXPECT_EQ(result.errorStatus, c.status) << c.what;
    EXPECT_EQ(result.errorIndex, c.index) << c.what;
  }
}

TEST_F(AgainstSnmpd, AgentPortComesFromTheSettingWhenTheAddressNamesNone) {
  // The address names no port, so the port comes from the variable. The variable is unset before
  // any assertion can end the test.
  setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(snmpd.port()).c_str(), 1);
  auto session = open("127.0.0.1", SnmpdPeer::kReadCommunity);
  unsetenv("TOLMIRA_SNMP_AGENT_PORT");
  ASSERT_TRUE(session);
  VarBindList bindings = {{kSysDescr, Null{}}};
  EXPECT_TRUE(SnmpMgrRequest(*session, PduType::Get, bindings));
}

TEST_F(AgainstSnmpd, SessionsOnSeveralThreadsAtOnce) {
  std::vector<std::future<bool>> results;
  // Eight threads run at once, each with its own session and 20 GETs. A thread returns false when
  // any request fails or its value is not an octet string.
  for (int t = 0; t < 8; ++t) {
    results.push_back(std::async(std::launch::async, [&] {
      auto session = open(snmpd.agent(), SnmpdPeer::kReadCommunity);
      bool all = session != nullptr;
      for (int i = 0; all && i < 20; ++i) {
        VarBindList bindings = {{kSysDescr, Null{}}};
        all = static_cast<bool>(SnmpMgrRequest(*session, PduType::Get, bindings)) &&
              std::holds_alternative<OctetString>(bindings.at(0).value);
      }
      return all;
    }));
  }
  for (auto& result : results) EXPECT_TRUE(result.get());
}

// A bound socket that never answers: the request times out after its retries.
TEST(MgmtApi, SilentAgentTimesOut) {
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system pick a free port, which getsockname then reads in network
  // byte order.
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);

  // With 100 ms and one retry, the request gives up with kErrorTimeout after about two waits,
  // roughly 200 ms.
  auto opened = SnmpMgrOpen("127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "public", 100, 1);
  ASSERT_TRUE(opened.session);
  VarBindList bindings = {{kSysDescr, Null{}}};
  const RequestResult result = SnmpMgrRequest(*opened.session, PduType::Get, bindings);
  EXPECT_EQ(result.error, kErrorTimeout);
  EXPECT_EQ(bindings, (VarBindList{{kSysDescr, Null{}}}));  // unchanged
  close(silent);
}

TEST(MgmtApi, SendFailureIsASocketError) {
  // Sending to the limited broadcast address without permission fails at once.
  auto opened = SnmpMgrOpen("255.255.255.255:161", "public", 100, 0);
  ASSERT_TRUE(opened.session);
  VarBindList bindings = {{kSysDescr, Null{}}};
  EXPECT_EQ(SnmpMgrRequest(*opened.session, PduType::Get, bindings).error, kErrorSocket);
}

TEST(MgmtApi, AgentTextsThatAreNoPlainAddressAreRefused) {
  // Each text fails parse_agent: an empty text, a transport prefix, port 0, a port above 65535, an
  // empty port, and a space in the host. Every one reports kErrorHostNotFound.
  for (const char* agent : {"", "tcp:127.0.0.1", "unix:/tmp/agent", "127.0.0.1:0", "127.0.0.1:70000",
                            "127.0.0.1:", "host name"}) {
    const OpenResult opened = SnmpMgrOpen(agent, "public", 100, 0);
    EXPECT_FALSE(opened.session) << agent;
    EXPECT_EQ(opened.error, kErrorHostNotFound) << agent;
  }
}

TEST(MgmtApi, BindingsThatCannotBeEncodedAreRefusedBeforeSending) {
  // Port 9 needs no listener, because both requests are refused while the PDU is built, before
  // anything is sent.
  auto opened = SnmpMgrOpen("127.0.0.1:9", "public", 100, 0);
  ASSERT_TRUE(opened.session);
  // A Counter64 held in OtherValue cannot be encoded, and the later name has one sub-identifier
  // more than kMaxOidLength allows.
  VarBindList bindings = {{kSysDescr, OtherValue{AsnType::Counter64, std::string(8, '\0')}}};
  EXPECT_EQ(SnmpMgrRequest(*opened.session, PduType::Set, bindings).error, kErrorInvalidBindings);
  bindings = {{Oid(kMaxOidLength + 1, 1), Null{}}};
  EXPECT_EQ(SnmpMgrRequest(*opened.session, PduType::Get, bindings).error, kErrorInvalidBindings);
}

}  // namespace
}  // namespace tolmira::snmp
