#pragma once
// The PXE proxy's socket loop: UDP 67 (DHCP) and 4011 (boot server), one
// datagram received per select round, port 67 first, until the exit flag is
// set. The loop's thread reads and checks each request and hands it to the
// request thread of its client (request_threads.h), which decides the menu
// and answers: the requests of one client in turn, those of several clients
// side by side, so that a client's database lookup never holds up the
// others. Packets are read and built by dhcp_packet.h; the menu of each
// client comes from the registry or from the ProxyDatabase.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/socket/udp.h"
#include "services/pxeproxy/boot_decisions.h"
#include "services/pxeproxy/boot_menu_item.h"
#include "services/pxeproxy/dhcp_packet.h"
#include "services/pxeproxy/lookup_connection.h"
#include "services/pxeproxy/proxy_database.h"
#include "services/pxeproxy/proxy_settings.h"
#include "services/pxeproxy/request_threads.h"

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

  // The request threads, and the requests each may hold waiting.
  static constexpr std::size_t kRequestThreads = 8;
  static constexpr std::size_t kWaitingRequests = 1024;

 private:
  enum class Port { dhcp, bootServer };
  // What one request thread keeps between its requests.
  struct Lane {
    BootDecisions boots;
    PacketSettingsCache settings;
    LookupConnection lookups;
  };

  int RunProxy();
  void ProcessDHCP(tolmira::net::UdpSocket* dhcpSocket, tolmira::net::UdpSocket* bootServerSocket);
  // Receives one datagram and hands its request to the client's thread.
  void ProcessSocket(Port which, const tolmira::net::UdpSocket& socket, RequestThreads& threads,
                     std::vector<Lane>& lanes);
  // The request, or nothing (counted, logged) when it is to be dropped.
  std::optional<DhcpPacket> AcceptRequest(std::span<const std::uint8_t> data);
  std::optional<BootMenu> MenuFor(Lane& lane, const PacketSettings& settings, const DhcpPacket& request,
                                  const std::wstring& mac);
  // The boot mode of the client, decided once per boot.
  BootDecision DecideBoot(Lane& lane, const DhcpPacket& request, const std::wstring& mac);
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
  // Decides the menu of one request on its client's lane and answers it.
  void Serve(Lane& lane, const DhcpPacket& request, const ReplyRoute& route, const std::wstring& mac);
  void Answer(const DhcpPacket& request, const ReplyRoute& route, const BootMenu& menu, const std::wstring& mac,
              const PacketSettings& settings);
  int SendProxyReply(const DhcpPacket& request, const PacketSettings& settings, const ReplyRoute& route,
                     std::uint8_t messageType, const BootMenu& menu);
  int SendBootServerAck(const DhcpPacket& request, std::uint32_t bootServerAddress, const ReplyRoute& route,
                        const std::string& fileName, std::uint16_t type);

  enum class State { starting, listening, ended };
  void SetState(State state);

  ProxyDatabase& database_;
  std::atomic<std::size_t> dropped_{0};
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  State state_ = State::starting;
};
