// The library's start and stop: discovery and the end-pause listener are
// started by Brantock and ended by SignalPivoExit.

#include <gtest/gtest.h>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/net/socket/udp.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/brantock.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/holdvane_listener.h"

namespace {

namespace net = tolmira::net;

// Binding a UDP socket to port 0 claims a free port, and naming that port as discovery's reply
// port makes discovery's own bind collide with it. The start then returns 1 and does not start the
// listener, and the test still expects the transfer settings to hold FTP and the given base
// directory.
TEST(BrantockStart, DiscoveryThatCannotBindFailsTheStart) {
  net::UdpSocket taken;
  ASSERT_EQ(taken.bind(net::kAnyAddress, 0), 0);
  SetDiscoveryPorts(kDiscoveryRequestPort, taken.port());
  SetHoldvaneListenerPort(0);
  EXPECT_EQ(Brantock(L"/opt/tolmira", nullptr), 1);
  EXPECT_EQ(PivoServicesReady(), 0);
  EXPECT_EQ(HoldvaneListenerPort(), 0) << "the listener is not started";
  EXPECT_EQ(GetGlobalTransferSettings().deliveryType, L"FTP");
  EXPECT_EQ(GetGlobalTransferSettings().baseDirectory, L"/opt/tolmira");
}

// A held TCP listener's port makes the end-pause listener's bind fail, so the start returns 2.
// Code 2 marks the listener's failure, as code 1 marks discovery's.
TEST(BrantockStart, ListenerThatCannotBindFailsTheStart) {
  const net::TcpListener taken(net::kAnyAddress, 0, 1);
  ASSERT_TRUE(taken.valid());
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  SetHoldvaneListenerPort(taken.port());
  EXPECT_EQ(Brantock(L"/opt/tolmira", nullptr), 2);
  EXPECT_EQ(PivoServicesReady(), 0);
  EXPECT_EQ(DiscoveryReplyPort(), 0) << "discovery is stopped again";
}

// Port 0 for both services lets each bind a free port. After the start both report nonzero ports,
// and SignalPivoExit must bring both back to 0.
TEST(BrantockStart, SignalPivoExitEndsBothThreads) {
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  SetHoldvaneListenerPort(0);
  ASSERT_EQ(Brantock(L"/opt/tolmira", nullptr), 0);
  EXPECT_EQ(PivoServicesReady(), 1);
  const std::uint16_t listenerPort = HoldvaneListenerPort();
  EXPECT_NE(listenerPort, 0);
  EXPECT_NE(DiscoveryReplyPort(), 0);

  SignalPivoExit();
  EXPECT_TRUE(PivoExitSignalled());
  EXPECT_EQ(HoldvaneListenerPort(), 0);
  EXPECT_EQ(DiscoveryReplyPort(), 0);
  // Connecting to the port saved before the exit tests the socket itself, not just the stored port
  // number. The 5000 ms bound keeps the attempt finite.
  const net::Socket socket = net::make_tcp_socket();
  EXPECT_FALSE(net::connect_tcp(socket, net::kLoopback, listenerPort, net::Milliseconds(5000), nullptr).ok())
      << "the listening socket is closed";
}

}  // namespace
