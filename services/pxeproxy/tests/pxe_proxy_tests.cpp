// The PXE proxy end to end: real UDP sockets on ports 67 and 4011 inside a
// network namespace, a client that sends and reads the wire format.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "services/pxeproxy/pxe_status_files.h"
#include "services/pxeproxy/tests/dhcp_bytes.h"
#include "services/pxeproxy/tests/proxy_db_fixture.h"
#include "services/pxeproxy/tests/proxy_registry.h"
#include "services/pxeproxy/tests/proxy_replies.h"
#include "services/pxeproxy/tests/proxy_run.h"
#include "testing/process/eventually.h"
#include "testing/temp_root.h"

namespace {

using namespace dhcp_test;

constexpr std::uint32_t kLoopback = 0x7F000001;
// A backlog of notes whose look takes several times this patience.
constexpr int kBacklogNotes = 100'005;
constexpr auto kLookBacklogPatience = std::chrono::milliseconds(500);

class PxeProxyRegistryMenu : public ::testing::Test {
 protected:
  PxeProxyRegistryMenu() {
    SetAddressesAndMenu();
  }

  tolmira::testing::TempRoot root_;
  tolmira::net::testing::NetworkNamespace netns_;
  ProxyDatabase database_{root_.path() / "db.ini"};
};

TEST_F(PxeProxyRegistryMenu, DiscoverGetsOfferAndAckThenTheBootServerNamesTheFile) {
  RunProxyInside(netns_, database_, [](const PxeTestClient& client, PxeProxy&) {
    client.Send(kDhcpServerPort, Discover({.xid = 0x1001, .ciaddr = kLoopback}));
    const auto offer = client.Receive();
    ExpectReply(offer, DHCPOFFER, 0x1001, kProxyAddress, "bstrap.0");
    ExpectReply(client.Receive(), DHCPACK, 0x1001, kProxyAddress, "bstrap.0");
    ExpectMenuItem(offer, "Linux");

    client.Send(kBootServerPort, BootServerRequest(42424, 1, {.xid = 0x1002, .ciaddr = kLoopback}));
    const auto ack = client.Receive();
    ExpectReply(ack, DHCPACK, 0x1002, kBootServerAddress, "linux.1");
    ASSERT_TRUE(ack.has_value());
    const auto item = GetBootItemRequest(*ack);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->type, 42424);
    EXPECT_EQ(item->layer, 0);
  });
}

TEST_F(PxeProxyRegistryMenu, ABootServerRequestIsAnsweredAtThePortItCameFrom) {
  RunProxyInside(netns_, database_, [](const PxeTestClient&, PxeProxy&) {
    // A UEFI client asks from a port of its own (4011 itself on a real one,
    // which the proxy holds here) and listens there.
    const PxeTestClient uefi(40110);
    uefi.Send(kBootServerPort, BootServerRequest(42424, 1, {.xid = 0x2001, .ciaddr = kLoopback}));
    ExpectReply(uefi.Receive(), DHCPACK, 0x2001, kBootServerAddress, "linux.1");
  });
}

TEST_F(PxeProxyRegistryMenu, MalformedAndForeignPacketsAreDroppedAndTheLoopGoesOn) {
  RunProxyInside(netns_, database_, [](const PxeTestClient& client, PxeProxy& proxy) {
    client.Send(kDhcpServerPort, Discover({.op = kBootReply, .xid = 1, .ciaddr = kLoopback}));
    client.Send(kDhcpServerPort, Concat({HeaderBytes({.xid = 2, .ciaddr = kLoopback}), {53, 1, 1, 255}}));
    client.Send(kDhcpServerPort, Bytes(100, 0xFF));
    client.Send(kDhcpServerPort, Discover({.hlen = 17, .xid = 3, .ciaddr = kLoopback}));
    client.Send(kBootServerPort, Concat({HeaderBytes({.xid = 4, .ciaddr = kLoopback}), {53, 1, 3}, PxeClassOption(),
                                         {43, 3, 6, 1, 7, 255}}));
    client.Send(kDhcpServerPort, Discover({.xid = 5, .ciaddr = kLoopback}));
    ExpectReply(client.Receive(), DHCPOFFER, 5, kProxyAddress, "bstrap.0");
    // Requests are served by several lanes at once: a malformed one may be
    // counted after the offer to a later one went out.
    EXPECT_TRUE(tolmira::testing::Eventually([&] { return proxy.droppedPackets() == 4u; }))
        << proxy.droppedPackets() << " dropped";
  });
}

TEST_F(PxeProxyRegistryMenu, WithoutThisIpOnlyTheBootServerAnswers) {
  ProxyKey().delete_value(L"This IP");
  RunProxyInside(netns_, database_, [](const PxeTestClient& client, PxeProxy&) {
    client.Send(kDhcpServerPort, Discover({.xid = 7, .ciaddr = kLoopback}));
    client.Send(kBootServerPort, BootServerRequest(42424, 0, {.xid = 8, .ciaddr = kLoopback}));
    ExpectReply(client.Receive(), DHCPACK, 8, kBootServerAddress, "linux.0");
  });
}

TEST_F(PxeProxyRegistryMenu, ClientWithoutAddressIsAnsweredByBroadcast) {
  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
           {"link", "add", "v0", "type", "veth", "peer", "name", "v1"},
           {"addr", "add", "10.9.0.1/24", "dev", "v0"},
           {"link", "set", "v0", "up"},
           {"link", "set", "v1", "up"},
           {"route", "add", "default", "dev", "v0"},
       }) {
    std::vector<std::string> command{"/usr/sbin/ip"};
    command.insert(command.end(), argv.begin(), argv.end());
    netns_.run(command);
  }
  RunProxyInside(netns_, database_, [](const PxeTestClient& client, PxeProxy&) {
    client.Send(kDhcpServerPort, Discover({.xid = 9}));
    ExpectReply(client.Receive(), DHCPOFFER, 9, kProxyAddress, "bstrap.0");
  });
}

// The boot decision from the database; SQLite only, since the PostgreSQL
// test server lies outside the test's network namespace.
class PxeProxyDatabase : public ProxyDbTest {
 protected:
  tolmira::net::testing::NetworkNamespace netns_;
};

TEST_P(PxeProxyDatabase, PendingImageIsOfferedAndItsFileServed) {
  SetAddresses();
  AddPending(pending_test::PendingRow{.mac = L"0010A412ABCD", .package = L"Image", .type = L"BOOT",
                                      .category = L"Images"});
  ProxyDatabase database(DbIni());
  RunProxyInside(netns_, database, [](const PxeTestClient& client, PxeProxy&) {
    client.Send(kDhcpServerPort, Discover({.xid = 20, .ciaddr = kLoopback, .chaddr = {1, 2, 3, 4, 5, 6}}));
    client.Send(kDhcpServerPort, Discover({.xid = 21, .ciaddr = kLoopback}));
    const auto offer = client.Receive();
    ExpectReply(offer, DHCPOFFER, 21, kProxyAddress, "bstrap.0");
    ExpectMenuItem(offer, "Tolmira PXE");
    ExpectReply(client.Receive(), DHCPACK, 21, kProxyAddress, "bstrap.0");

    client.Send(kBootServerPort, BootServerRequest(42424, 1, {.xid = 22, .ciaddr = kLoopback}));
    ExpectReply(client.Receive(), DHCPACK, 22, kBootServerAddress, "tolmira.1");
  });
}

TEST_P(PxeProxyDatabase, APendingImageBootCountsOneAttemptPerBootWhateverItsPackets) {
  SetAddresses();
  AddPending(pending_test::PendingRow{.mac = L"0010A412ABCD", .package = L"Image", .type = L"BOOT",
                                      .category = L"Images"});
  ProxyDatabase database(DbIni());
  const auto remaining = [this] {
    std::ifstream in(PxeLogs() / "A412ABCD.pnd");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = text.find("remaining=");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 10));
  };
  const auto startedRows = [this] {
    std::size_t started = 0;
    for (const auto& row : LogRows()) started += row.action == std::optional<std::wstring>(L"Update started");
    return started;
  };
  // Each boot: a discovery (sent twice, as a client repeats it), its request
  // and the boot-server request, each a packet the proxy looks the client up for.
  for (const int boot : {1, 2, 3}) {
    const std::uint32_t xid = 0x100u * static_cast<std::uint32_t>(boot);
    RunProxyInside(netns_, database, [xid](const PxeTestClient& client, PxeProxy&) {
      for (int repeat = 0; repeat < 2; ++repeat) {
        client.Send(kDhcpServerPort, Discover({.xid = xid, .ciaddr = kLoopback}));
        ExpectReply(client.Receive(), DHCPOFFER, xid, kProxyAddress, "bstrap.0");
        ExpectReply(client.Receive(), DHCPACK, xid, kProxyAddress, "bstrap.0");
      }
      client.Send(kBootServerPort, BootServerRequest(42424, 1, {.xid = xid + 1, .ciaddr = kLoopback}));
      ExpectReply(client.Receive(), DHCPACK, xid + 1, kBootServerAddress, "tolmira.1");
    });
    EXPECT_EQ(remaining(), kImageBootAttempts - (boot - 1)) << "boot " << boot;
    EXPECT_EQ(startedRows(), static_cast<std::size_t>(boot)) << "boot " << boot;
  }
}

// While the database holds an image boot's decision (its first write waits
// for another connection's transaction), a client decided from memory on the
// same request lane is answered; the image client's own later request waits
// for its decision and is answered after it.
TEST_P(PxeProxyDatabase, AClientDecidedFromMemoryIsNotHeldBehindAnotherClientsImageBoot) {
  SetAddresses();
  AddPending(pending_test::PendingRow{.mac = L"0010A412ABCD", .package = L"Image", .type = L"BOOT",
                                      .category = L"Images"});
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(L"0010A4000001")}});
  const Bytes localClient = {0x00, 0x10, 0xA4, 0x00, 0x00, 0x01};
  ProxyDatabase database(DbIni());
  PxeProxy::Options oneThreadEach = PatientProxy();
  oneThreadEach.lanes = 1;
  oneThreadEach.databaseWorkers = 1;
  RunProxyInside(
      netns_, database,
      [&](const PxeTestClient& client, PxeProxy&) {
        const auto writer = connect();
        writer->begin();
        writer->execute(L"UPDATE SWREPS SET SWREPPATH = SWREPPATH");
        client.Send(kDhcpServerPort, Discover({.xid = 30, .ciaddr = kLoopback}));
        client.Send(kBootServerPort, BootServerRequest(42424, 1, {.xid = 31, .ciaddr = kLoopback}));
        client.Send(kDhcpServerPort, Discover({.xid = 32, .ciaddr = kLoopback, .chaddr = localClient}));
        const auto localOffer = client.Receive();
        ExpectReply(localOffer, DHCPOFFER, 32, kProxyAddress, "bstrap.0");
        ExpectReply(client.Receive(), DHCPACK, 32, kProxyAddress, "bstrap.0");
        ExpectMenuItem(localOffer, "Local Boot");
        writer->rollback();
        ExpectReply(client.Receive(), DHCPOFFER, 30, kProxyAddress, "bstrap.0");
        ExpectReply(client.Receive(), DHCPACK, 30, kProxyAddress, "bstrap.0");
        ExpectReply(client.Receive(), DHCPACK, 31, kBootServerAddress, "tolmira.1");
      },
      std::move(oneThreadEach));
}

// A look at the notes that takes longer than half the patience (here a
// backlog of notes waiting for it) leaves its requests the other half to be
// decided on the database: the first discovery of an image boot is
// answered, not dropped.
TEST_P(PxeProxyDatabase, ARequestWhoseLookOutlastsHalfThePatienceIsDecidedOnTheDatabase) {
  SetAddresses();
  AddPending(pending_test::PendingRow{.mac = L"0010A412ABCD", .package = L"Image", .type = L"BOOT",
                                      .category = L"Images"});
  ProxyDatabase database(DbIni());
  PxeProxy::Options options = PatientProxy();
  options.patience = kLookBacklogPatience;
  RunProxyInside(
      netns_, database,
      [&](const PxeTestClient& client, PxeProxy&) {
        connect()->execute(
            L"INSERT INTO BOOTCHANGES (WATCHER, CLMACADD) WITH RECURSIVE n(i) AS "
            L"(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            L"SELECT BOOTWATCHERS.WATCHER, printf('0020A4%06X', n.i) FROM BOOTWATCHERS, n",
            {std::int32_t{kBacklogNotes}});
        client.Send(kDhcpServerPort, Discover({.xid = 40, .ciaddr = kLoopback}));
        const auto offer = client.Receive();
        ExpectReply(offer, DHCPOFFER, 40, kProxyAddress, "bstrap.0");
        ExpectMenuItem(offer, "Tolmira PXE");
      },
      std::move(options));
}

TOLMIRA_DB_TEST_SUITE_ON(PxeProxyDatabase, tolmira::odbc::Engine::sqlite);

}  // namespace
