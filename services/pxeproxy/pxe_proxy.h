#pragma once
// The PXE proxy's socket loop: UDP 67 (DHCP) and 4011 (boot server), one
// datagram served per select round, port 67 first, until the exit flag is
// set. Packets are read and built by dhcp_packet.h; the menu of each client
// comes from the registry or from the ProxyDatabase.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/net/socket/udp.h"
#include "services/pxeproxy/boot_decisions.h"
#include "services/pxeproxy/boot_menu_item.h"
#include "services/pxeproxy/dhcp_packet.h"
#include "services/pxeproxy/proxy_database.h"

// Results of PXEProxyMain.
enum PxeProxyResult : int {
  kProxyEnded = 0,
  kProxyOsInitFailed = 3,
  kProxyNoSocket = 7,
  kProxyNoPortBound = 10,
};

// Results of the two senders.
enum PxeSendResult : int {
  kSent = 0,
  kNoServerAddress = 1,
  kSendError = 2,
};

class PxeProxy {
 public:
  explicit PxeProxy(ProxyDatabase& database);

  // Start-up, loop and shutdown.
  int PXEProxyMain();

  // Datagrams dropped as malformed or not meant for the proxy.
  std::size_t droppedPackets() const { return dropped_.load(); }

  // Waits until PXEProxyMain has bound its ports (true) or has ended
  // without (false), at most `limit`.
  bool waitListening(std::chrono::milliseconds limit);

 private:
  enum class Port { dhcp, bootServer };

  int RunProxy();
  void ProcessDHCP(tolmira::net::UdpSocket* dhcpSocket, tolmira::net::UdpSocket* bootServerSocket);
  void ProcessSocket(Port which, const tolmira::net::UdpSocket& socket);
  // The request, or nothing (counted, logged) when it is to be dropped.
  std::optional<DhcpPacket> AcceptRequest(std::span<const std::uint8_t> data);
  std::optional<BootMenu> MenuFor(const DhcpPacket& request, const std::wstring& mac);
  // The boot mode of the client, decided once per boot.
  BootDecision DecideBoot(const DhcpPacket& request, const std::wstring& mac);
  // Where the replies to one request go: the socket it came in on, the
  // destination, and the interface and local address it came in by, which the
  // replies leave by and from. A boot network often has no default route and
  // a server may have several networks: routing a broadcast by the table
  // would fail or pick another network.
  struct ReplyRoute {
    const tolmira::net::UdpSocket& socket;
    ReplyDestination destination;
    tolmira::net::Arrival way;
  };
  void Answer(const DhcpPacket& request, const ReplyRoute& route, const BootMenu& menu, const std::wstring& mac,
              std::uint32_t proxyAddress, std::uint32_t bootServerAddress);
  int SendProxyReply(const DhcpPacket& request, std::uint32_t proxyAddress, const ReplyRoute& route,
                     std::uint8_t messageType, const BootMenu& menu);
  int SendBootServerAck(const DhcpPacket& request, std::uint32_t bootServerAddress, const ReplyRoute& route,
                        const std::string& fileName, std::uint16_t type);

  enum class State { starting, listening, ended };
  void SetState(State state);

  ProxyDatabase& database_;
  BootDecisions boots_;  // the loop's thread only
  std::atomic<std::size_t> dropped_{0};
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  State state_ = State::starting;
};
