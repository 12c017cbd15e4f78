#pragma once
// The PXE proxy's socket loop: UDP 67 (DHCP) and 4011 (boot server), until
// the exit flag is set. The loop's thread reads the datagrams waiting on
// both ports, several at a time, each with the time the system received it,
// and posts each request to the lane of its client (request_lanes.h), whose
// thread decides the menu and answers: the requests of one client in turn,
// those of several clients side by side. A request whose boot the database
// decides is handed over to the database threads (database_hand_off.h), so
// that one client's database work never holds up the requests decided from
// memory, nor those of other clients decided on the database. Packets are read and built by dhcp_packet.h; the menu of each
// client comes from the registry, from the table of the clients' boot states
// kept in memory (boot_client_watch.h), or from the ProxyDatabase.
//
// Load beyond what the proxy can answer is shed, not queued: a request that
// has waited longer than the patience (in the socket or on its lane) is
// dropped unanswered, its client asks again, and what waits on the lanes
// is bounded. The requests shed are counted and logged at most every
// kShedLogEvery.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/socket/udp.h"
#include "services/pxeproxy/boot_decisions.h"
#include "services/pxeproxy/boot_menu_item.h"
#include "services/pxeproxy/database_hand_off.h"
#include "services/pxeproxy/dhcp_packet.h"
#include "services/pxeproxy/lookup_connection.h"
#include "services/pxeproxy/proxy_database.h"
#include "services/pxeproxy/proxy_settings.h"
#include "services/pxeproxy/boot_client_watch.h"
#include "services/pxeproxy/mac_key.h"
#include "services/pxeproxy/shared_boot_decisions.h"
#include "services/pxeproxy/request_lanes.h"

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
  using Clock = std::chrono::steady_clock;
  using WallClock = std::chrono::system_clock;

  // The request threads, the threads (each with its database handle) that
  // decide on the database, and the requests each may hold waiting.
  static constexpr std::size_t kRequestThreads = 8;
  static constexpr std::size_t kDatabaseThreads = 8;
  static constexpr std::size_t kLaneCapacity = 256;
  // The longest a request may have waited, from its arrival in the system
  // to the start of its answer, and still be answered. A terminal's firmware
  // asks again after a few seconds at the least, and any answer later than
  // a second is of no use to it; half a second leaves the other half for
  // the answer itself (an image boot's database work) and the way back,
  // and lets no more wait than half a second of the proxy's work.
  static constexpr std::chrono::milliseconds kPatience{500};
  // How often a line tells how many requests were shed.
  static constexpr std::chrono::seconds kShedLogEvery{10};

  struct Options {
    std::size_t lanes = kRequestThreads;
    std::size_t databaseWorkers = kDatabaseThreads;
    std::chrono::milliseconds patience = kPatience;
    // The system clock that tells how long a request waited in its socket.
    std::function<WallClock::time_point()> wallClock = WallClock::now;
  };

  explicit PxeProxy(ProxyDatabase& database);
  PxeProxy(ProxyDatabase& database, Options options);

  // Start-up, loop and shutdown.
  int PXEProxyMain();

  // Datagrams dropped as malformed or not meant for the proxy.
  std::size_t droppedPackets() const { return dropped_.load(); }
  // Requests dropped unanswered because they waited too long or their lane
  // was full.
  std::uint64_t shedRequests() const { return shed_.load(); }

  // Waits until PXEProxyMain has bound its ports (true) or has ended
  // without (false), at most `limit`.
  bool waitListening(std::chrono::milliseconds limit);

 private:
  using Port = ReceivedRequest::Port;
  // What one request thread keeps between its requests.
  struct Lane {
    BootMenu imageMenu;  // the menu of the lane's last image boot
  };
  // What one database thread keeps between its requests.
  struct DatabaseWorker {
    LookupConnection lookups;
    BootMenu imageMenu;  // the menu of the thread's last image boot
  };
  struct Receiving;

  int RunProxy();
  void ProcessDHCP(tolmira::net::UdpSocket* dhcpSocket, tolmira::net::UdpSocket* bootServerSocket,
                   RequestLanes& requests);
  // Reads the datagrams waiting on one socket and posts their requests.
  void ReceiveWaiting(Port port, const tolmira::net::UdpSocket& socket, RequestLanes& requests,
                      Receiving& receiving);
  // Logs the requests shed since the last line, at most every kShedLogEvery.
  void LogShedding(Clock::time_point now);
  // The request, or nothing (counted, logged) when it is to be dropped.
  std::optional<DhcpPacket> AcceptRequest(std::span<const std::uint8_t> data);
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
  // Serves one lane's batch of requests, handing over those the database
  // decides.
  void ServeBatch(RequestLanes& requests, Lane& lane, DatabaseHandOff& database,
                  std::span<const ReceivedRequest> batch);
  // Serves one request handed over to the database threads.
  void ServeOnDatabase(DatabaseWorker& worker, const ReceivedRequest& received);
  // The boot mode of the client, decided once per boot: from the boot's
  // remembered decision or from the table, when either gives it.
  std::optional<BootDecision> DecideInMemory(const DhcpPacket& request, const std::wstring& mac,
                                             const BootClients* table);
  // The same, from the boot's remembered decision or on the database, for a
  // request that arrived at `arrived`.
  BootDecision DecideOnDatabase(DatabaseWorker& worker, const DhcpPacket& request, const std::wstring& mac,
                                Clock::time_point arrived);
  // Answers the request with the menu of the decision (`imageMenu` holds an
  // image boot's), if it gets one.
  void Reply(const ReceivedRequest& received, const DhcpPacket& request, const std::wstring& mac,
             const BootDecision& decision, BootMenu& imageMenu, const PacketSettings& settings);
  // The menu to answer with (the built-in local one, the image menu or the
  // registry's), or null when the request gets no reply.
  const BootMenu* MenuFor(const BootDecision& decision, BootMenu& imageMenu, const PacketSettings& settings,
                          const std::wstring& mac);
  void Answer(const DhcpPacket& request, const ReplyRoute& route, const BootMenu& menu, const std::wstring& mac,
              const PacketSettings& settings);
  int SendProxyReply(const DhcpPacket& request, const PacketSettings& settings, const ReplyRoute& route,
                     std::uint8_t messageType, const BootMenu& menu);
  int SendBootServerAck(const DhcpPacket& request, std::uint32_t bootServerAddress, const ReplyRoute& route,
                        const std::string& fileName, std::uint16_t type);

  enum class State { starting, listening, ended };
  void SetState(State state);

  ProxyDatabase& database_;
  const Options options_;
  PacketSettingsCache settings_;
  std::unique_ptr<BootClientWatch> watch_;  // while the proxy runs
  std::vector<Lane> lanes_;                  // while the proxy runs; used by the lanes' threads
  std::vector<DatabaseWorker> databaseWorkers_;  // the same for the database threads
  std::unique_ptr<SharedBootDecisions> boots_;   // while the proxy runs
  const tolmira::net::UdpSocket* sockets_[2] = {nullptr, nullptr};  // by Port, while the loop runs
  std::atomic<std::size_t> dropped_{0};
  std::atomic<std::uint64_t> shed_{0};
  std::uint64_t shedLogged_ = 0;  // the loop's own
  Clock::time_point shedLoggedAt_{};
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  State state_ = State::starting;
};
