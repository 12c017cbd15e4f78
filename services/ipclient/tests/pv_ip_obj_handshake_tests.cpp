// The handshake of PV_IP_Obj against scripted peers: every way an agent can
// answer, or fail to.

#include <gtest/gtest.h>

#include <future>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/window/window.h"
#include "protocol/agent/agent_codes.h"
#include "services/common/service_log_target.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/tests/fake_agent_peer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tolmira::net::kLoopback;

// Drives PV_IP_Obj::PivoConnect against FakeAgentPeer scripts that play the agent's end of one
// loopback TCP connection while the test body runs. The tests check what the object records from a
// version-3 handshake reply, and how it treats replies that arrive in pieces, are cut short,
// refuse, report a wrong version or MAC, or never come. Scripts that call CloseAfterServer wait
// for the object to close first, while those that call Close end the connection themselves. Prefix
// and FailEveryVersion2Request build partial replies and a peer that fails every later request,
// for the version-2 fallback. The last tests cover a closed port, a ShutDown from another thread
// during the wait, and the log line sent to a host window registered through Brantock.
const AgentMac kMac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};

// Encodes the packet in the version-3 layout and keeps only its first `bytes` bytes, so a peer can
// send a reply that stops partway; if `bytes` exceeds the encoded length, resize pads with zero
// bytes instead.
Bytes Prefix(const AGENT_PACKET& packet, std::size_t bytes) {
  Bytes encoded = EncodeAgentPacket(packet, AgentLayout::version3);
  encoded.resize(bytes);
  return encoded;
}

// Answers every request of a version-2 exchange with `status`, until the
// server closes.
void FailEveryVersion2Request(FakeAgentPeer& peer, std::int32_t status) {
  for (;;) {
    AGENT_PACKET request = peer.ReceiveRequest(AgentLayout::version2);
    // A request with command 0 is what ReceiveRequest yields once the server has closed, and it
    // ends the loop.
    if (request.command == 0) break;
    // Echoing the request with only the status changed fails it with `status` while its command
    // and argument stay as sent.
    request.status = status;
    peer.Reply(request, AgentLayout::version2);
  }
  peer.Close();
}

TEST(PivoConnect, Version3HandshakeTellsWhatTheTerminalIs) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    // The server must open with one packet of kAgentPacketSize bytes in the version-3 layout: a
    // handshake with argument 0 and the version-3 protocol number.
    const Bytes request = p.Receive(kAgentPacketSize);
    const auto handshake = DecodeAgentPacket(request, AgentLayout::version3);
    EXPECT_EQ(handshake->command, AGENT_HANDSHAKE_EXECUTE);
    EXPECT_EQ(handshake->argument, 0);
    EXPECT_EQ(handshake->version, kAgentProtocolVersion3);
    // Vendor id 7 and AGENT_OS_LX are what the getters below must report; the six MAC bytes come
    // back as twelve upper-case hex digits.
    p.Reply(Version3HandshakeReply(7, kMac, AGENT_OS_LX), AgentLayout::version3);
    p.CloseAfterServer();
  });
  PV_IP_Obj object;
  // Seeded with a placeholder so the test shows PivoConnect overwrites the buffer with the agent's
  // MAC text.
  wchar_t mac[kMacTextChars] = L"x";
  // With nullptr as the expected MAC and a buffer for the output, the object accepts whatever MAC
  // the agent reports and writes it out.
  ASSERT_EQ(object.PivoConnect(kLoopback, nullptr, mac), 0);
  EXPECT_STREQ(mac, L"0010A412ABCD");
  EXPECT_STREQ(object.GetMacText(), L"0010A412ABCD");
  EXPECT_TRUE(object.IsConnected());
  EXPECT_EQ(object.GetAddress(), kLoopback);
  EXPECT_EQ(object.GetProtocolVersion(), kAgentProtocolVersion3);
  EXPECT_EQ(object.GetVendorId(), 7);
  EXPECT_EQ(object.GetOsKind(), AGENT_OS_LX);
  // PivoDisconnect returns 0 when a connection was open and clears the address to zero.
  EXPECT_EQ(object.PivoDisconnect(), 0);
  EXPECT_FALSE(object.IsConnected());
  EXPECT_EQ(object.GetAddress(), 0u);
  // What the handshake learnt outlives the connection.
  EXPECT_EQ(object.GetVendorId(), 7);
  EXPECT_STREQ(object.GetMacText(), L"0010A412ABCD");
}

TEST(PivoConnect, ReplyInPiecesIsReadWhole) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    p.Receive(kAgentPacketSize);
    const Bytes reply = EncodeAgentPacket(Version3HandshakeReply(3, kMac, AGENT_OS_XP), AgentLayout::version3);
    // The reply comes in three sends split at bytes 10 and 30, so PivoConnect must keep reading
    // until a whole packet has arrived instead of decoding the first piece.
    p.Send(Bytes(reply.begin(), reply.begin() + 10));
    p.Send(Bytes(reply.begin() + 10, reply.begin() + 30));
    p.Send(Bytes(reply.begin() + 30, reply.end()));
    p.CloseAfterServer();
  });
  PV_IP_Obj object;
  // The expected MAC is given in lower case and the handshake still succeeds, so the comparison
  // ignores case; GetMacText keeps the caller's spelling.
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010a412abcd", nullptr), 0);
  EXPECT_EQ(object.GetOsKind(), AGENT_OS_XP);
  EXPECT_EQ(object.GetVendorId(), 3);
  EXPECT_STREQ(object.GetMacText(), L"0010a412abcd");
}

TEST(PivoConnect, ReplyCutShortKeepsWhatArrived) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    p.Receive(kAgentPacketSize);
    // Up to the MAC; the OS kind never arrives.
    p.Send(Prefix(Version3HandshakeReply(9, kMac, AGENT_OS_LX), 30));
    // Close, not CloseAfterServer: the peer ends the stream itself after 30 bytes.
    p.Close();
  });
  PV_IP_Obj object;
  wchar_t mac[kMacTextChars];
  // A reply that reaches past the version field counts as version 3; the fields that arrived are
  // kept, and the missing OS kind stays AGENT_OS_UNKNOWN.
  ASSERT_EQ(object.PivoConnect(kLoopback, nullptr, mac), 0);
  EXPECT_EQ(object.GetProtocolVersion(), kAgentProtocolVersion3);
  EXPECT_EQ(object.GetVendorId(), 9);
  EXPECT_STREQ(mac, L"0010A412ABCD");
  EXPECT_EQ(object.GetOsKind(), AGENT_OS_UNKNOWN);
}

// One row of the table below: a trace label, the peer script, and the PivoConnect result expected
// from it.
struct FailedHandshake {
  const char* name;
  std::function<void(FakeAgentPeer&)> script;
  int expected;
};

TEST(PivoConnect, FailedHandshakesGiveTheirCodeAndDisconnect) {
  const FailedHandshake cases[] = {
      {"refused", [](FakeAgentPeer& p) {
         p.Receive(kAgentPacketSize);
         AGENT_PACKET refusal = Version3HandshakeReply(0, kMac, AGENT_OS_NT);
         // A well-formed reply whose status is AGENT_REFUSED must give PIVO_CONNECT_REFUSED.
         refusal.status = AGENT_REFUSED;
         p.Reply(refusal, AgentLayout::version3);
         p.CloseAfterServer();
       }, PIVO_CONNECT_REFUSED},
      {"unknown version", [](FakeAgentPeer& p) {
         p.Receive(kAgentPacketSize);
         AGENT_PACKET reply = Version3HandshakeReply(0, kMac, AGENT_OS_NT);
         // A version value the object does not recognise must give PIVO_CONNECT_BAD_VERSION.
         reply.version = 0x04000000;
         p.Reply(reply, AgentLayout::version3);
         p.CloseAfterServer();
       }, PIVO_CONNECT_BAD_VERSION},
      {"MAC differs", [](FakeAgentPeer& p) {
         p.Receive(kAgentPacketSize);
         // The agent reports a MAC other than the 0010A412ABCD the caller expects, so the
         // connection is rejected.
         p.Reply(Version3HandshakeReply(0, {1, 2, 3, 4, 5, 6}, AGENT_OS_NT), AgentLayout::version3);
         p.CloseAfterServer();
       }, PIVO_CONNECT_MAC_DIFFERS},
  };
  for (const FailedHandshake& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAgentPeer peer(c.script);
    PV_IP_Obj object;
    EXPECT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), c.expected);
    // Every failure must leave the object disconnected, so the PivoDisconnect that follows finds
    // nothing to close and returns -1.
    EXPECT_FALSE(object.IsConnected());
    EXPECT_EQ(object.PivoDisconnect(), -1);
  }
}

TEST(PivoConnect, ReplyEndingBeforeTheVersionFieldMeansVersion2) {
  const std::function<void(FakeAgentPeer&)> scripts[] = {
      // The agent closes without a reply.
      [](FakeAgentPeer& p) {
        p.Receive(kAgentPacketSize);
        // Not a single byte of reply: the object must still fall back to version 2 rather than
        // fail.
        p.Close();
      },
      // A 16-byte reply, and every later request fails.
      [](FakeAgentPeer& p) {
        p.Receive(kAgentPacketSize);
        // Sixteen bytes stop before the version field, so the reply is read as version 2; the peer
        // then fails each later version-2 request with status 2, and the connection still
        // succeeds.
        p.Send(Prefix(Version3HandshakeReply(0, kMac, AGENT_OS_NT), 16));
        FailEveryVersion2Request(p, 2);
      },
  };
  for (const auto& script : scripts) {
    FakeAgentPeer peer(script);
    PV_IP_Obj object;
    // Seeded with text so the test shows the MAC buffer is cleared to an empty string when no MAC
    // could be learnt.
    wchar_t mac[kMacTextChars] = L"stale";
    ASSERT_EQ(object.PivoConnect(kLoopback, nullptr, mac), 0);
    EXPECT_EQ(object.GetProtocolVersion(), kAgentProtocolVersion2);
    // Nothing more could be learnt from this agent.
    EXPECT_EQ(object.GetOsKind(), AGENT_OS_UNKNOWN);
    EXPECT_EQ(object.GetVendorId(), 0);
    EXPECT_STREQ(mac, L"");
    object.PivoDisconnect();
  }
}

TEST(PivoConnect, WithoutAnyMacArgumentNothingIsTried) {
  PV_IP_Obj object;
  // Neither an expected MAC nor an output buffer: PivoConnect returns PIVO_CONNECT_NO_MAC before
  // it connects, which is why no peer is set up.
  EXPECT_EQ(object.PivoConnect(kLoopback, nullptr, nullptr), PIVO_CONNECT_NO_MAC);
}

TEST(PivoConnect, ClosedPortCannotBeConnected) {
  std::uint16_t port;
  {
    // Port 0 lets the system pick a free port, and the listener is destroyed at the end of the
    // block, so the port is already closed when SetAgentPort points the object at it.
    tolmira::net::TcpListener listener(kLoopback, 0, 1);
    port = listener.port();
  }
  SetAgentPort(port);
  PV_IP_Obj object;
  wchar_t mac[kMacTextChars];
  // A refused TCP connect gives PIVO_CONNECT_FAILED.
  EXPECT_EQ(object.PivoConnect(kLoopback, nullptr, mac), PIVO_CONNECT_FAILED);
  EXPECT_FALSE(object.IsConnected());
}

TEST(PivoConnect, SilentAgentIsLeftOnShutDown) {
  std::promise<void> requestSeen;
  std::promise<void> testDone;
  FakeAgentPeer peer([&](FakeAgentPeer& p) {
    p.Receive(kAgentPacketSize);
    requestSeen.set_value();
    // The peer never replies and blocks on testDone, so the connection stays open until the test
    // ends.
    testDone.get_future().wait();
  });
  PV_IP_Obj object;
  // ShutDown runs on another thread and only after the request has reached the peer, so it
  // interrupts PivoConnect while it waits for the reply.
  std::thread stopper([&] {
    requestSeen.get_future().wait();
    object.ShutDown();
  });
  wchar_t mac[kMacTextChars];
  // The interrupted wait reports PIVO_CONNECT_RECEIVE_FAILED.
  EXPECT_EQ(object.PivoConnect(kLoopback, nullptr, mac), PIVO_CONNECT_RECEIVE_FAILED);
  EXPECT_FALSE(object.IsConnected());
  stopper.join();
  // Releasing testDone lets the peer script return; without it the script would wait forever.
  testDone.set_value();
}

TEST(PivoConnect, ConnectionIsLoggedToTheHostWindow) {
  std::vector<std::pair<WPARAM, std::string>> lines;
  tolmira::window::Window host(L"host", [&](tolmira::window::HWND, UINT message, WPARAM wparam, LPARAM lparam) {
    // Records every WM_SERVICE_LOG message sent to the window: the component from wparam and the
    // text, read as a C string, from lparam.
    if (message == WM_SERVICE_LOG) lines.emplace_back(wparam, reinterpret_cast<const char*>(lparam));
    return LRESULT{0};
  });
  // Discovery and the end-pause listener on free ports.
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  SetHoldvaneListenerPort(0);
  // Brantock with the window handle makes this window the log target, and it must return 0 before
  // the object is used.
  ASSERT_EQ(Brantock(L"/opt/tolmira", host.handle()), 0);
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    p.Receive(kAgentPacketSize);
    p.Reply(Version3HandshakeReply(0, kMac, AGENT_OS_NT), AgentLayout::version3);
    // A failed request is logged at a level above the default report level.
    AGENT_PACKET request = p.ReceiveRequest(AgentLayout::version3);
    // Status 2 fails the delete, and PivoDeleteFile returns that status.
    request.status = 2;
    p.Reply(request, AgentLayout::version3);
    p.CloseAfterServer();
  });
  {
    PV_IP_Obj object;
    ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
    EXPECT_EQ(object.PivoDeleteFile(L"c:\\x"), 2);
  }
  // Exactly one line reaches the window, the connect line; the failed delete sends nothing there.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, WPARAM{LOG_COMPONENT_CLIENT_COMMS});
  EXPECT_EQ(lines[0].second, "PivoConnect on IP: 127.0.0.1");
}

}  // namespace
