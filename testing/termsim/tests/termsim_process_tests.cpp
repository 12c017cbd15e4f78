// termsim as the management code meets it: a separate process answering
// SNMP, discovery probes and wake-up packets on loopback addresses, and
// sending its traps to a real trap listener.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/snmp/mgmt_api.h"
#include "platform/snmp/trap_listener.h"
#include "testing/termsim/wire/datagrams.h"
#include "testing/termsim/process/termsim_process.h"
#include "testing/termsim/wire/udp_socket.h"

namespace tolmira::termsim {
namespace {

using namespace std::chrono_literals;
using snmp::Oid;
using snmp::PduType;
using snmp::VarBindList;
using testing::ChildProcess;
using testing::Termsim;
using testing::TermsimOptions;

// The longest wait in any test, whether for a trap, for a line from a child process or for a child
// to end.
constexpr auto kArrival = 20s;
// The main-family unit's address. kZq below belongs to the ZR5500 unit that SetUp configures.
const char* const kKlx = "127.0.0.2";
const char* const kZq = "127.0.0.3";
// kKlx4100 is the main unit's expected sysObjectID and also the base under which its enterprise
// variables are built with under().
const Oid kKlx4100 = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};
const Oid kZr5500 = {1, 3, 6, 1, 4, 1, 32473, 1, 2, 6};
const Oid kSysName = {1, 3, 6, 1, 2, 1, 1, 5, 0};
const Oid kSysObjectId = {1, 3, 6, 1, 2, 1, 1, 2, 0};
// ifPhysAddress for interface index 2, which the test expects to hold the unit's MAC.
const Oid kIfPhysAddress2 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6, 2};

// Returns a copy of base with ids appended. For example, under(kKlx4100, {2, 8, 0}) is kKlx4100
// followed by 2.8.0.
Oid under(const Oid& base, std::initializer_list<std::uint32_t> ids) {
  Oid oid = base;
  oid.insert(oid.end(), ids);
  return oid;
}

// Each test gets a fresh trap listener on an ephemeral loopback port and a fresh simulator process
// with two units. sim is declared after traps, so it is destroyed first, while the listener still
// exists.
class TermsimProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose the port; it is read back through traps->port() for the
    // simulator's options.
    auto listening = snmp::SnmpMgrTrapListen({"127.0.0.1", 0, 64});
    ASSERT_TRUE(listening.listener);
    traps = std::move(listening.listener);
    TermsimOptions options;
    // Each unit is given as address, MAC as twelve hex digits, model and extra settings.
    // "name=term7" is the sysName the round-trip test expects, and the second unit has no extras.
    options.units = {{kKlx, "00A0C9000002", "KLX4100", {"name=term7"}}, {kZq, "00A0C9000003", "ZR5500", {}}};
    options.trapPort = traps->port();
    options.trapDelay = trapDelay;
    sim = std::make_unique<Termsim>(options);
  }

  // Every call opens a new session to the unit's own address at the simulator's single SNMP port,
  // so units are told apart by address alone. The replies are written back into bindings. When no
  // session opens, the opening error is returned.
  snmp::RequestResult request(const char* address, const char* community, PduType type, VarBindList& bindings,
                              int timeoutMs = 2000) {
    auto opened = snmp::SnmpMgrOpen(std::string(address) + ":" + std::to_string(sim->snmp_port()), community,
                                    timeoutMs, 0);
    if (!opened.session) return {opened.error};
    return snmp::SnmpMgrRequest(*opened.session, type, bindings);
  }

  // Makes the listener the main-family unit's trap destination, as the
  // management code does before an operation that ends with a trap.
  void tell_trap_server(const char* host = "127.0.0.1") {
    // Sets the main unit's trap server entry, under(kKlx4100, {2, 8, 0}), with the write
    // community. The default host is the listener's address, so any other host sends traps away
    // from it.
    VarBindList entry = {{under(kKlx4100, {2, 8, 0}), snmp::OctetString(host)}};
    ASSERT_TRUE(request(kKlx, "private", PduType::Set, entry));
  }

  std::optional<snmp::Trap> next_trap() {
    // A timeout or any other wait result gives none, which tests treat as no trap arriving.
    if (traps->wait(kArrival) != snmp::TrapListener::Wait::TrapReady) return std::nullopt;
    return snmp::SnmpMgrGetTrap(*traps);
  }

  sockaddr_in endpoint(const char* address, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The port goes into network byte order. The address text is converted with inet_pton.
    to.sin_port = htons(port);
    inet_pton(AF_INET, address, &to.sin_addr);
    return to;
  }

  std::chrono::milliseconds trapDelay{1000};
  std::unique_ptr<snmp::TrapListener> traps;
  std::unique_ptr<Termsim> sim;
};

// Checks a three-variable get in one PDU, then a set seen through both the control channel and a
// read-back. The "sets" counter shows that only the set request counted as a set.
TEST_F(TermsimProcess, GetAndSetRoundTrips) {
  VarBindList get = {{kSysName, snmp::Null{}}, {kIfPhysAddress2, snmp::Null{}}, {kSysObjectId, snmp::Null{}}};
  ASSERT_TRUE(request(kKlx, "public", PduType::Get, get));
  EXPECT_EQ(get[0].value, snmp::Value(snmp::OctetString("term7")));
  // The length is given because the MAC bytes contain zeros, where a plain literal would stop.
  EXPECT_EQ(get[1].value, snmp::Value(snmp::OctetString("\x00\xA0\xC9\x00\x00\x02", 6)));
  EXPECT_EQ(get[2].value, snmp::Value(kKlx4100));

  const Oid custom1 = under(kKlx4100, {2, 2, 0});
  VarBindList set = {{custom1, snmp::OctetString("Room 4")}};
  const auto result = request(kKlx, "private", PduType::Set, set);
  ASSERT_TRUE(result);
  EXPECT_EQ(result.errorStatus, 0);
  // The control command answers "ok" followed by the stored value of the named variable.
  EXPECT_EQ(sim->command("value 127.0.0.2 EntOidCustomField1"), "ok Room 4");
  VarBindList read_back = {{custom1, snmp::Null{}}};
  ASSERT_TRUE(request(kKlx, "public", PduType::Get, read_back));
  EXPECT_EQ(read_back[0].value, snmp::Value(snmp::OctetString("Room 4")));
  EXPECT_EQ(sim->counters(kKlx)["sets"], 1u);
}

TEST_F(TermsimProcess, SnmpdServesTheUnitsMib) {
  // net-snmp's own tool, in version 2c, which the simulator's back end
  // knows nothing of: snmpd answers the missing variable's exception.
  const std::string agent = std::string(kKlx) + ":" + std::to_string(sim->snmp_port());
  ChildProcess tool({"/usr/bin/snmpget", "-v2c", "-c", "public", "-On", "-t", "5", agent, ".1.3.6.1.2.1.1.2.0",
                     ".1.3.6.1.2.1.1.9.0"});
  // The tool's input is closed so it does not wait on it. Its output is then read until read_line
  // returns none, and the tool is waited for.
  tool.close_input();
  std::string output;
  while (const auto line = tool.read_line(kArrival)) output += *line + "\n";
  EXPECT_NE(output.find(".1.3.6.1.2.1.1.2.0 = OID: .1.3.6.1.4.1.32473.1.1.1"), std::string::npos) << output;
  EXPECT_NE(output.find(".1.3.6.1.2.1.1.9.0 = No Such Instance"), std::string::npos) << output;
  tool.wait(kArrival);
}

// With the wrong community the second family stays silent, so the request runs into its 200 ms
// timeout instead of getting an error reply.
TEST_F(TermsimProcess, SecondFamilyAnswersOnlyItsOwnCommunity) {
  VarBindList get = {{kSysObjectId, snmp::Null{}}};
  EXPECT_EQ(request(kZq, "public", PduType::Get, get, 200).error, snmp::kErrorTimeout);
  ASSERT_TRUE(request(kZq, "zqcomm", PduType::Get, get));
  EXPECT_EQ(get[0].value, snmp::Value(kZr5500));
}

TEST_F(TermsimProcess, FaultsAreSeenAsTheirCodes) {
  VarBindList get = {{kSysName, snmp::Null{}}};
  // "silent get" drops gets, so a short timeout is enough to see it.
  EXPECT_EQ(sim->command("fault 127.0.0.2 silent get"), "ok");
  EXPECT_EQ(request(kKlx, "public", PduType::Get, get, 200).error, snmp::kErrorTimeout);

  // Without clearing the silent fault, the get after the refused set would time out as well.
  EXPECT_EQ(sim->command("fault 127.0.0.2 none"), "ok");
  EXPECT_EQ(sim->command("fault 127.0.0.2 status 2 set"), "ok");
  VarBindList set = {{kSysName, snmp::OctetString("x")}};
  const auto refused = request(kKlx, "private", PduType::Set, set);
  ASSERT_TRUE(refused);
  // Status 2 comes back as noSuchName on the first binding, while gets go on being answered
  // normally.
  EXPECT_EQ(refused.errorStatus, snmp::kNoSuchName);
  EXPECT_EQ(refused.errorIndex, 1);
  ASSERT_TRUE(request(kKlx, "public", PduType::Get, get));

  // The wrongtype fault changes only the variables under OidMacAdr, so the MAC now arrives typed
  // as an IP address.
  EXPECT_EQ(sim->command("fault 127.0.0.2 wrongtype ipaddress get under=OidMacAdr"), "ok");
  VarBindList mac = {{kIfPhysAddress2, snmp::Null{}}};
  ASSERT_TRUE(request(kKlx, "public", PduType::Get, mac));
  EXPECT_EQ(snmp::type_of(mac[0].value), snmp::AsnType::IpAddress);

  // An unknown unit address or an unknown fault kind gives a reply starting with "error"; rfind at
  // position 0 is a starts-with test.
  EXPECT_EQ(sim->command("fault 127.0.0.9 silent").rfind("error", 0), 0u);
  EXPECT_EQ(sim->command("fault 127.0.0.2 sulk").rfind("error", 0), 0u);
}

TEST_F(TermsimProcess, RebootAnnouncesItsStartAtLeastASecondLater) {
  tell_trap_server();
  const auto requested = std::chrono::steady_clock::now();
  // Setting 1 at {2, 5, 0} restarts the unit, and setting 2 at the same entry shuts it down, as
  // the wake-up test does.
  VarBindList reboot = {{under(kKlx4100, {2, 5, 0}), std::int32_t{1}}};
  ASSERT_TRUE(request(kKlx, "private", PduType::Set, reboot));
  const auto trap = next_trap();
  ASSERT_TRUE(trap);
  // Timing starts before the set, so this checks only a lower bound on the delay before the trap.
  EXPECT_GE(std::chrono::steady_clock::now() - requested, 1s);
  EXPECT_EQ(trap->genericTrap, snmp::kColdStart);
  EXPECT_EQ(trap->agentAddress, (snmp::IpAddress{{127, 0, 0, 2}}));
  EXPECT_EQ(trap->enterprise, kKlx4100);
  VarBindList get = {{kSysName, snmp::Null{}}};
  EXPECT_TRUE(request(kKlx, "public", PduType::Get, get));  // up again
  EXPECT_EQ(sim->counters(kKlx)["restarts"], 1u);
}

TEST_F(TermsimProcess, TransferEndsWithItsTrap) {
  tell_trap_server();
  // Both bindings go in one set. The string at {4, 2, 0} comes back as the first binding of the
  // trap.
  VarBindList program = {{under(kKlx4100, {4, 2, 0}), snmp::OctetString("DLF0.0.0.2")},
                         {under(kKlx4100, {4, 12, 0}), std::int32_t{1}}};
  ASSERT_TRUE(request(kKlx, "private", PduType::Set, program));
  auto trap = next_trap();
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->genericTrap, snmp::kEnterpriseSpecific);
  EXPECT_EQ(trap->specificTrap, 5);
  ASSERT_EQ(trap->bindings.size(), 2u);
  EXPECT_EQ(trap->bindings[0].value, snmp::Value(snmp::OctetString("DLF0.0.0.2")));

  // The fault stays in place for the next transfer, which then ends with specific trap 6 and the
  // given code 7 as its second binding.
  EXPECT_EQ(sim->command("fault 127.0.0.2 xfer-error 7"), "ok");
  ASSERT_TRUE(request(kKlx, "private", PduType::Set, program));
  trap = next_trap();
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->specificTrap, 6);
  EXPECT_EQ(trap->bindings.at(1).value, snmp::Value(std::int32_t{7}));
}

TEST_F(TermsimProcess, TrapsGoToTheTrapServerEntryAndNowhereBeforeItIsSet) {
  // Before any trap server is set, the trap is only counted as unsent.
  EXPECT_EQ(sim->command("trap 127.0.0.2 6 2"), "ok");
  EXPECT_EQ(sim->counters(kKlx)["traps_unsent"], 1u);
  // Pointing the terminal elsewhere takes its traps away from the listener.
  tell_trap_server("127.0.0.99");
  EXPECT_EQ(sim->command("trap 127.0.0.2 6 3"), "ok");
  tell_trap_server();
  EXPECT_EQ(sim->command("trap 127.0.0.2 6 6 0 12"), "ok");
  // The specific-3 trap went to the other host, so the first trap the listener receives is the
  // specific-6 one.
  const auto trap = next_trap();
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->specificTrap, 6);
  // The last number of the command, 12, comes back as the second binding.
  EXPECT_EQ(trap->bindings.at(1).value, snmp::Value(std::int32_t{12}));
}

TEST_F(TermsimProcess, ShutDownUnitWakesOnItsMagicPacket) {
  tell_trap_server();
  VarBindList shutdown = {{under(kKlx4100, {2, 5, 0}), std::int32_t{2}}};
  ASSERT_TRUE(request(kKlx, "private", PduType::Set, shutdown));
  VarBindList get = {{kSysName, snmp::Null{}}};
  EXPECT_EQ(request(kKlx, "public", PduType::Get, get, 200).error, snmp::kErrorTimeout);

  auto sender = UdpSocket::bind("127.0.0.1", 0);
  // Broadcast must be enabled before sending to the loopback broadcast address.
  ASSERT_TRUE(sender && sender->enable_broadcast());
  const Mac klx{0x00, 0xA0, 0xC9, 0x00, 0x00, 0x02};
  ASSERT_TRUE(sender->send_to(magic_packet(klx), endpoint(kKlx, sim->wol_port())));
  ASSERT_TRUE(sender->send_to(magic_packet(klx), endpoint("127.255.255.255", sim->wol_port())));
  // Three packets: the magic packet sent to the unit, the same packet broadcast, and a packet that
  // is not a magic packet. Only the first two count as wake-ups for this MAC, and the third is
  // counted as invalid across all units ("*").
  ASSERT_TRUE(sender->send_to("not a magic packet", endpoint(kKlx, sim->wol_port())));
  const auto trap = next_trap();
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->genericTrap, snmp::kColdStart);
  EXPECT_TRUE(request(kKlx, "public", PduType::Get, get));
  EXPECT_EQ(sim->counters(kKlx)["wol"], 2u);
  EXPECT_EQ(sim->counters(kZq)["wol"], 0u);
  EXPECT_EQ(sim->counters("*")["wol_invalid"], 1u);
}

TEST_F(TermsimProcess, DiscoveryProbeIsAnsweredFromEachUnitsAddress) {
  auto prober = UdpSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(prober && prober->enable_broadcast());
  // The next reply's sender, waited for.
  const auto next_replier = [&]() -> std::string {
    pollfd fd{prober->fd(), POLLIN, 0};
    if (poll(&fd, 1, 20000) != 1) return "none";
    const auto reply = prober->receive();
    if (!reply || !is_discovery_probe(reply->bytes)) return "malformed";
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &reply->sender.sin_addr, text, sizeof text);
  };
  // The length is given because the probe contains zero bytes.
  const std::string probe("PryxyrP\x01\x01\x00\x00", 11);

  // The broadcast reaches both units, but only the unsilenced one replies. The silent unit still
  // counts the probe, which is why it shows two probes and only one reply.
  EXPECT_EQ(sim->command("fault 127.0.0.3 silent"), "ok");
  ASSERT_TRUE(prober->send_to(probe, endpoint("127.255.255.255", sim->probe_port())));
  EXPECT_EQ(next_replier(), kKlx);  // the silent unit keeps quiet
  EXPECT_EQ(sim->command("fault 127.0.0.3 none"), "ok");
  ASSERT_TRUE(prober->send_to(probe, endpoint(kZq, sim->probe_port())));
  EXPECT_EQ(next_replier(), kZq);
  EXPECT_EQ(sim->counters(kZq)["probes"], 2u);
  EXPECT_EQ(sim->counters(kZq)["probe_replies"], 1u);
  EXPECT_EQ(sim->counters(kKlx)["probes"], 1u);
}

TEST_F(TermsimProcess, EndsCleanlyOnSigtermOrWhenItsInputEnds) {
  // stop() returns the child's wait status.
  const int status = sim->stop();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  TermsimOptions options;
  options.units = {{kKlx, "00A0C9000002", "KLX4100", {}}};
  Termsim second(options);
  // Closing the control input alone should end the process. An empty result means it did not end
  // within kArrival.
  const auto ended = second.close_control(kArrival);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(*ended));
  EXPECT_EQ(WEXITSTATUS(*ended), 0);
}

// Uses no fixture. The constructor throws when a unit's address does not belong to this host or
// when its MAC has only ten digits.
TEST(TermsimStart, BadCommandLineOrUnusableAddressFailsToStart) {
  TermsimOptions options;
  options.units = {{"192.0.2.1", "00A0C9000002", "KLX4100", {}}};  // not an address of this host
  EXPECT_THROW(Termsim{options}, std::runtime_error);
  options.units = {{kKlx, "00A0C90000", "KLX4100", {}}};  // MAC too short
  EXPECT_THROW(Termsim{options}, std::runtime_error);
}

}  // namespace
}  // namespace tolmira::termsim
