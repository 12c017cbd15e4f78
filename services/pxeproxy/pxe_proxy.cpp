#include "services/pxeproxy/pxe_proxy.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/net/socket/udp_batch.h"
#include "platform/net/winsock_errors.h"
#include "platform/text/text.h"
#include "platform/version/module_file.h"
#include "services/common/file_routines.h"
#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"
#include "services/pxeproxy/client_boot_mode.h"
#include "services/pxeproxy/database_thread.h"
#include "services/pxeproxy/exit_flag.h"

namespace {

using tolmira::net::UdpSocket;

constexpr std::uint32_t kAnyAddress = 0;
// The boot mode of a request answered with the registry's boot menu.
constexpr int kRegistryMenu = 3;
constexpr int kSecondMs = 1000;
// Datagrams read from a socket in one call, and calls before the other
// socket's turn.
constexpr std::size_t kReceiveBatch = 32;
constexpr int kReceiveRounds = 4;
// The receive buffer of each socket: a burst of requests waits there while
// the loop is busy; those that waited too long are dropped when read.
constexpr int kSocketBufferBytes = 4 << 20;
// How long start-up waits for the first reading of the clients' boot state.
constexpr auto kFirstReadingWait = std::chrono::seconds(30);

std::wstring ErrorText(int error) { return tolmira::text::widen(std::system_category().message(error)); }

std::wstring LibraryVersion() {
  const auto file = tolmira::version::module_file(reinterpret_cast<const void*>(&GetDHCPExitFlag));
  return file ? GetFileVersionString(*file) : L"File not found";
}

// A listening socket with SO_BROADCAST, or nothing (logged).
std::unique_ptr<UdpSocket> MakeListener(const wchar_t* failureFormat) {
  auto socket = std::make_unique<UdpSocket>();
  if (!socket->valid()) {
    LogError(failureFormat, ErrorText(socket->error()));
    return nullptr;
  }
  return socket;
}

// Start-up's work on the database, on a thread that a stop does not wait
// for (database_thread.h): the MASTER repository path, read on a handle of
// its own, then, when the database opened, the lookups' handles, opened
// with the same settings. It uses nothing but itself, which the thread
// shares.
struct StartUpReading {
  StartUpReading(const tag_DBINFO& settings, std::size_t handles) : info(settings), lookups(handles) {}

  void Run() {
    const long database = DB_OpenDatabase(&info);
    if (database == 0) {
      // The lookups would wait as long in vain: they open with the first
      // boots decided on the database.
      openFailure = DB_GetLastError();
      return;
    }
    calls.OnHandle(database, [this](long handle) {
      master = ReadMasterRepositoryPath(handle);
      return 1;
    });
    DB_CloseDatabase(database);
    for (LookupConnection& handle : lookups) {
      if (calls.Stopping()) return;
      if (!handle.Open(info)) {
        lookupFailure = DB_GetLastError();
        return;
      }
      ++lookupsOpened;
    }
  }

  DatabaseCalls calls;
  tag_DBINFO info;
  std::optional<std::wstring> master;  // once the database was opened
  std::wstring openFailure;
  std::vector<LookupConnection> lookups;
  std::size_t lookupsOpened = 0;
  std::wstring lookupFailure;
};

}  // namespace

// The buffers the socket loop receives into, allocated once.
struct PxeProxy::Receiving {
  std::array<ReceivedRequest, kReceiveBatch> requests;
  std::array<tolmira::net::DatagramSlot, kReceiveBatch> slots;
  Receiving() {
    for (std::size_t i = 0; i < kReceiveBatch; ++i) slots[i].buffer = requests[i].bytes;
  }
};

PxeProxy::PxeProxy(ProxyDatabase& database) : PxeProxy(database, Options{}) {}

PxeProxy::PxeProxy(ProxyDatabase& database, Options options) : database_(database), options_(std::move(options)) {}


bool PxeProxy::waitListening(std::chrono::milliseconds limit) {
  std::unique_lock lock(stateMutex_);
  stateChanged_.wait_for(lock, limit, [this] { return state_ != State::starting; });
  return state_ == State::listening;
}

void PxeProxy::SetState(State state) {
  {
    std::lock_guard lock(stateMutex_);
    state_ = state;
  }
  stateChanged_.notify_all();
}

int PxeProxy::PXEProxyMain() {
  const int result = RunProxy();
  watch_.reset();
  lanes_.clear();
  databaseWorkers_.clear();
  boots_.reset();
  SetState(State::ended);
  return result;
}

int PxeProxy::RunProxy() {
  LogMessage(LogLevel::status, L"Tolmira DHCP PXE Proxy Server (%s) starting up", LibraryVersion());
  LogMessage(LogLevel::status, L"Report level at: %d", GetReportLevel());
  // Start-up's reading of the database: a stop meanwhile ends the start-up
  // within the host's second, and the reading ends by itself.
  tag_DBINFO info{};
  const bool settingsRead = database_.ReadDbIni(info, true);
  const auto reading = std::make_shared<StartUpReading>(info, settingsRead ? options_.databaseWorkers : 0);
  {
    const DatabaseThread thread(
        reading->calls, [reading, settingsRead] { if (settingsRead) reading->Run(); },
        [reading] { reading->calls.Stop(); }, L"The proxy's start-up reading ends by itself: a database call holds it");
    const ExitFlagWakeup stop([&reading] { reading->calls.Stop(); });
    reading->calls.WaitEndedOrStopped();
  }
  // A reading the stop left behind is its thread's alone.
  if (GetDHCPExitFlag() || !reading->calls.WaitEnded(std::chrono::milliseconds(0))) {
    LogMessage(LogLevel::status, L"PivoPXEProxy shutting down");
    return kProxyEnded;
  }
  if (reading->master) {
    database_.KeepMasterRepositoryPath(*reading->master);
    LogMessage(LogLevel::status, L"Read the database connection information.");
  } else {
    if (settingsRead) {
      LogMessage(LogLevel::always, L"Unable to open DB to get MASTER repository: %s", reading->openFailure);
    }
    LogMessage(LogLevel::warning, L"Unable to read the database connection information.");
  }
  lanes_ = std::vector<Lane>(options_.lanes);
  boots_ = std::make_unique<SharedBootDecisions>(options_.lanes);
  // The lookups' handles, opened by the reading, not with the first boot of
  // a storm.
  databaseWorkers_ = std::vector<DatabaseWorker>(options_.databaseWorkers);
  for (std::size_t i = 0; i < reading->lookupsOpened; ++i) databaseWorkers_[i].lookups = std::move(reading->lookups[i]);
  if (!reading->lookupFailure.empty()) {
    LogMessage(LogLevel::warning, L"Unable to open DB for PXE lookup: %s", reading->lookupFailure);
  }
  watch_ = std::make_unique<BootClientWatch>(database_, NewWatcherName());
  {
    // The host waits a second for a stop: one during the reading ends the
    // start-up at once.
    const ExitFlagWakeup stop([this] { watch_->Stop(); });
    watch_->WaitFirstReading(kFirstReadingWait);
  }
  if (GetDHCPExitFlag()) {
    LogMessage(LogLevel::status, L"PivoPXEProxy shutting down");
    return kProxyEnded;
  }
  // Read now, so that the first requests are not kept waiting for them.
  settings_.Current(Clock::now());
  LogMessage(LogLevel::debug, L"OSInit entered");
  LogMessage(LogLevel::debug, L"OSInit successful");

  std::unique_ptr<UdpSocket> bootServerSocket;
  std::unique_ptr<UdpSocket> dhcpSocket;
  {
    LogMessage(LogLevel::debug, L"Creating dummy socket");
    const UdpSocket dummy;  // held until both listeners exist
    bootServerSocket = MakeListener(L"Could not create socket_4011 listener: %s");
    if (bootServerSocket) LogMessage(LogLevel::debug, L"socket_4011: %u", bootServerSocket->socket().native());
    dhcpSocket = MakeListener(L"Could not create DHCP listener: %s");
    if (dhcpSocket) LogMessage(LogLevel::debug, L"dhcp_socket: %u", dhcpSocket->socket().native());
  }
  if (!bootServerSocket && !dhcpSocket) {
    LogError(L"Could not create either listener.");
    return kProxyNoSocket;
  }
  LogMessage(LogLevel::status, L"At least one listening UDP port created.");
  for (UdpSocket* socket : {dhcpSocket.get(), bootServerSocket.get()}) {
    if (!socket) continue;
    socket->set_broadcast(true);
    // Each reply leaves the way its request came in (see ReplyRoute).
    socket->set_report_arrival(true);
    // Each request is aged from when the system received it.
    tolmira::net::set_report_receive_time(*socket, true);
    tolmira::net::set_receive_buffer(*socket, kSocketBufferBytes);
  }
  LogMessage(LogLevel::status, L"Broadcast options set.");

  if (dhcpSocket) {
    if (const int error = dhcpSocket->bind(kAnyAddress, kDhcpServerPort)) {
      LogMessage(LogLevel::warning, L"Could not bind listening DHCP port: assuming DHCP server; %s", ErrorText(error));
      LogMessage(LogLevel::warning, L"Socket: %d; addr size: %d; addr: %u; port: %u", dhcpSocket->socket().native(),
                 static_cast<int>(sizeof(std::uint32_t) + sizeof(std::uint16_t)), kAnyAddress, kDhcpServerPort);
      dhcpSocket.reset();
    }
  }
  if (bootServerSocket) {
    if (const int error = bootServerSocket->bind(kAnyAddress, kBootServerPort)) {
      LogError(L"Could not bind listening 4011 port: %s", ErrorText(error));
      bootServerSocket.reset();
    }
  }
  if (!dhcpSocket && !bootServerSocket) {
    LogError(L"Neither socket bound. Exiting.");
    return kProxyNoPortBound;
  }
  sockets_[static_cast<int>(Port::dhcp)] = dhcpSocket.get();
  sockets_[static_cast<int>(Port::bootServer)] = bootServerSocket.get();
  {
    // The lanes' threads run before the first request comes and end before
    // the sockets close; the request lanes, which hand requests over to the
    // database threads, end first.
    DatabaseHandOff database(databaseWorkers_.size(), kLaneCapacity * databaseWorkers_.size(), options_.patience,
                             shed_, [this](std::size_t worker, const ReceivedRequest& received) {
                               ServeOnDatabase(databaseWorkers_[worker], received);
                             });
    RequestLanes requests(
        lanes_.size(), kLaneCapacity, options_.patience, shed_,
        [this, &database](RequestLanes& lanes, std::size_t lane, std::span<const ReceivedRequest> batch) {
          ServeBatch(lanes, lanes_[lane], database, batch);
        });
    LogMessage(LogLevel::status, L"Listening UDP ports bound.");
    SetState(State::listening);
    ProcessDHCP(dhcpSocket.get(), bootServerSocket.get(), requests);
  }

  LogMessage(LogLevel::status, L"PivoPXEProxy shutting down");
  watch_.reset();
  lanes_.clear();
  databaseWorkers_.clear();
  boots_.reset();
  database_.CloseLookups();
  LogMessage(LogLevel::detail, L"OSShutdown called");
  dhcpSocket.reset();
  bootServerSocket.reset();
  LogMessage(LogLevel::debug, L"OSShutdown exiting");
  return kProxyEnded;
}

void PxeProxy::ProcessDHCP(UdpSocket* dhcpSocket, UdpSocket* bootServerSocket, RequestLanes& requests) {
  const int timeoutMs = std::max(1, GetTimeoutDelay()) * kSecondMs;
  tolmira::net::Interrupter stop;
  const ExitFlagWakeup wakeup(stop);
  pollfd fds[3] = {{stop.native(), POLLIN, 0},
                   {dhcpSocket ? dhcpSocket->socket().native() : -1, POLLIN, 0},
                   {bootServerSocket ? bootServerSocket->socket().native() : -1, POLLIN, 0}};
  LogMessage(LogLevel::debug, L"ProcessDHCP() maxfdp1: %d", std::max(fds[1].fd, fds[2].fd) + 1);
  const auto receiving = std::make_unique<Receiving>();
  shedLoggedAt_ = Clock::now();
  while (!GetDHCPExitFlag()) {
    for (pollfd& fd : fds) fd.revents = 0;
    const int ready = ::poll(fds, 3, timeoutMs);
    if (ready < 0) {
      if (errno != EINTR) LogMessage(LogLevel::notice, L"Socket error in select statement: %s", ErrorText(errno));
      continue;
    }
    if (fds[1].revents != 0) ReceiveWaiting(Port::dhcp, *dhcpSocket, requests, *receiving);
    if (fds[2].revents != 0) ReceiveWaiting(Port::bootServer, *bootServerSocket, requests, *receiving);
    LogShedding(Clock::now());
  }
}

void PxeProxy::ReceiveWaiting(Port port, const UdpSocket& socket, RequestLanes& requests, Receiving& receiving) {
  for (int round = 0; round < kReceiveRounds; ++round) {
    const int count = tolmira::net::receive_waiting(socket, receiving.slots);
    if (count < 0) LogMessage(LogLevel::debug, L"ProcessSocket bytes in recvfrom: [%d]", -1);
    if (count <= 0) return;
    const Clock::time_point now = Clock::now();
    const WallClock::time_point wallNow = options_.wallClock();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      const tolmira::net::DatagramSlot& slot = receiving.slots[i];
      LogMessage(LogLevel::status, port == Port::dhcp ? L"Received dhcp packet" : L"Received 4011 packet");
      LogMessage(LogLevel::debug, L"ProcessSocket bytes in recvfrom: [%d]", static_cast<int>(slot.bytes));
      if (slot.bytes == 0) continue;
      // The time it waited in the socket, and when it arrived by the steady clock.
      const auto waited = std::max(WallClock::duration::zero(), wallNow - slot.received);
      if (waited > options_.patience) {
        ++shed_;
        continue;
      }
      ReceivedRequest& request = receiving.requests[i];
      request.port = port;
      request.length = static_cast<std::uint16_t>(slot.bytes);
      request.sourcePort = slot.source_port;
      request.way = slot.arrival;
      request.arrived = now - std::chrono::duration_cast<Clock::duration>(waited);
      requests.Post(MacKeyHash{}(MacKeyOfDatagram(request.datagram())), request);
    }
    if (static_cast<std::size_t>(count) < receiving.slots.size()) return;
  }
}

void PxeProxy::LogShedding(Clock::time_point now) {
  if (now - shedLoggedAt_ < kShedLogEvery) return;
  const std::uint64_t shed = shedRequests();
  if (shed != shedLogged_) {
    LogMessage(LogLevel::warning,
               L"%u requests were dropped unanswered in the last %d seconds: each had waited longer than %d ms, "
               L"or more than %u waited for its thread",
               static_cast<unsigned>(shed - shedLogged_),
               static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - shedLoggedAt_).count()),
               static_cast<int>(options_.patience.count()), static_cast<unsigned>(kLaneCapacity));
  }
  shedLogged_ = shed;
  shedLoggedAt_ = now;
}

std::optional<DhcpPacket> PxeProxy::AcceptRequest(std::span<const std::uint8_t> data) {
  const auto drop = [this](const wchar_t* line) -> std::optional<DhcpPacket> {
    ++dropped_;
    if (line) LogMessage(LogLevel::status, line);
    return std::nullopt;
  };
  auto packet = DecodeDhcpPacket(data);
  if (!packet) return drop(L"DHCP Packet too short.");
  if (!IsPXEClient(*packet)) return drop(L"Packet is not PXE");
  if (!HasMagicCookie(*packet)) return drop(L"DHCP Packet has bad cookie.");
  if (packet->op != kBootRequest) return drop(L"DHCP Packet not server-bound");
  if (packet->hlen > kMaxHardwareAddress) return drop(nullptr);
  return packet;
}

void PxeProxy::ServeBatch(RequestLanes& requests, Lane& lane, DatabaseHandOff& database,
                          std::span<const ReceivedRequest> batch) {
  // The registry values of these packets, read again only after a change.
  const std::shared_ptr<const PacketSettings> current = settings_.Current(Clock::now());
  const PacketSettings& settings = *current;
  // One look at the database's changes serves the whole batch: it must
  // begin after the last request came.
  const BootClients* table = nullptr;
  if (!settings.registryBootMenu && watch_) {
    Clock::time_point newest{};
    Clock::time_point oldest = Clock::time_point::max();
    for (const ReceivedRequest& received : batch) {
      newest = std::max(newest, received.arrived);
      oldest = std::min(oldest, received.arrived);
    }
    // A look that takes longer (a backlog of notes, a busy database) leaves
    // the requests the other half of their patience to be decided on the
    // database.
    if (watch_->AwaitLookAfter(newest, oldest + options_.patience / 2)) table = &watch_->clients();
  }
  for (const ReceivedRequest& received : batch) {
    if (!requests.InTime(received)) continue;
    // The client's earlier requests are with the database: this one follows.
    if (database.Holds(received)) {
      database.HandOver(received);
      continue;
    }
    auto request = AcceptRequest(received.datagram());
    if (!request) continue;
    const std::wstring mac = GetClientMac(*request);
    std::optional<BootDecision> decision = BootDecision{kRegistryMenu, {}};
    if (!settings.registryBootMenu) decision = DecideInMemory(*request, mac, table);
    if (!decision) {
      database.HandOver(received);
      continue;
    }
    Reply(received, *request, mac, *decision, lane.imageMenu, settings);
  }
}

void PxeProxy::ServeOnDatabase(DatabaseWorker& worker, const ReceivedRequest& received) {
  const std::shared_ptr<const PacketSettings> current = settings_.Current(Clock::now());
  const PacketSettings& settings = *current;
  auto request = AcceptRequest(received.datagram());
  if (!request) return;
  const std::wstring mac = GetClientMac(*request);
  BootDecision decision{kRegistryMenu, {}};
  if (!settings.registryBootMenu) decision = DecideOnDatabase(worker, *request, mac, received.arrived);
  Reply(received, *request, mac, decision, worker.imageMenu, settings);
}

std::optional<BootDecision> PxeProxy::DecideInMemory(const DhcpPacket& request, const std::wstring& mac,
                                                     const BootClients* table) {
  const MacKey key = MacKeyOf(request);
  const bool discovery = GetDhcpMessageType(request) == DHCPDISCOVER;
  if (auto known = boots_->Find(key, mac, request.xid, discovery)) return known;
  const auto mode = DecideClientBootOnTable(table, key);
  if (!mode) return std::nullopt;
  BootDecision decision{*mode, {}};
  if (decision.mode == kBootLocal) boots_->Remember(key, mac, request.xid, decision);
  return decision;
}

BootDecision PxeProxy::DecideOnDatabase(DatabaseWorker& worker, const DhcpPacket& request, const std::wstring& mac,
                                        Clock::time_point arrived) {
  const MacKey key = MacKeyOf(request);
  const bool discovery = GetDhcpMessageType(request) == DHCPDISCOVER;
  if (auto known = boots_->Find(key, mac, request.xid, discovery)) return *known;
  // The table, current since the request arrived, may already know the
  // client: its row need not be read again.
  const bool knownToTable = watch_ && watch_->HoldsChangesBefore(arrived) &&
                            watch_->clients().Find(key) != BootClients::State::unknown;
  BootDecision decision;
  decision.mode = database_.MACHasPendingPXE(worker.lookups, mac,
                                             knownToTable ? ClientCheck::knownToTable : ClientCheck::readRow,
                                             decision.bootName);
  // Only a boot the database decided is one boot; a failed lookup is tried
  // again with the next packet.
  if (decision.mode == kBootLocal || decision.mode == kBootImage) boots_->Remember(key, mac, request.xid, decision);
  return decision;
}

void PxeProxy::Reply(const ReceivedRequest& received, const DhcpPacket& request, const std::wstring& mac,
                     const BootDecision& decision, BootMenu& imageMenu, const PacketSettings& settings) {
  const BootMenu* menu = MenuFor(decision, imageMenu, settings, mac);
  if (!menu) return;
  const std::uint16_t sourcePort = received.port == Port::bootServer ? received.sourcePort : 0;
  const ReplyRoute route{*sockets_[static_cast<int>(received.port)], ReplyDestinationOf(request, sourcePort),
                         received.way};
  Answer(request, route, *menu, mac, settings);
}

const BootMenu* PxeProxy::MenuFor(const BootDecision& decision, BootMenu& imageMenu, const PacketSettings& settings,
                                  const std::wstring& mac) {
  static const BootMenu localBootMenu = BuildLocalBootMenu();
  LogRegistryBootMenu(settings.registryBootMenu);
  LogMessage(LogLevel::debug, L"Boot mode: %d", decision.mode);
  const BootMenu* menu = nullptr;
  switch (decision.mode) {
    case kBootLocal:
      LogMessage(LogLevel::status, L"MAC %s known, no pending update", mac);
      menu = &localBootMenu;
      break;
    case kBootImage:
      LogMessage(LogLevel::status, L"MAC %s has pending BOOT update", mac);
      imageMenu = BuildImageBootMenu(decision.bootName);
      menu = &imageMenu;
      break;
    case kClientUnknown:
      LogMessage(LogLevel::status, L"MAC %s is unknown in DB", mac);
      return nullptr;
    case kRegistryMenu:
      LogMessage(LogLevel::status, L"Using general PXE boot menu configuration");
      if (settings.registryMenu) menu = &*settings.registryMenu;
      break;
    case kNoRepository:
      LogMessage(LogLevel::always, L"Error: database is not open");
      return nullptr;
    case kDatabaseError:
      LogMessage(LogLevel::always, L"database returned error");
      return nullptr;
    default:
      break;
  }
  if (!menu || menu->empty()) {
    LogMessage(LogLevel::warning, L"Menu not created");
    return nullptr;
  }
  return menu;
}

void PxeProxy::Answer(const DhcpPacket& request, const ReplyRoute& route, const BootMenu& menu,
                      const std::wstring& mac, const PacketSettings& settings) {
  switch (GetDhcpMessageType(request)) {
    case DHCPDISCOVER:
      LogMessage(LogLevel::status, L"PXE DISCOVERY from %s, XID %X.", mac, request.xid);
      SendProxyReply(request, settings, route, DHCPOFFER, menu);
      SendProxyReply(request, settings, route, DHCPACK, menu);
      return;
    case DHCPREQUEST:
      break;
    default:
      return;
  }
  const auto bootItem = GetBootItemRequest(request);
  if (!bootItem) {
    LogMessage(LogLevel::status, L"DHCP REQUEST from %s", mac);
    SendProxyReply(request, settings, route, DHCPACK, menu);
    return;
  }
  if (!bootItem->hasBootItem) {
    // No boot item asked for: nothing to name a file for.
    LogMessage(LogLevel::status, L"Bootserver request without a boot item from %s", mac);
    return;
  }
  LogMessage(LogLevel::status, L"Bootserver request for type %u, layer %u", bootItem->type, bootItem->layer);
  for (const BootMenuItem& item : menu) {
    // The local-boot item has no file to serve.
    if (item.serverType != bootItem->type || item.serverType == kLocalBootType) continue;
    const std::string fileName = tolmira::text::narrow(item.fileName) + "." + std::to_string(bootItem->layer);
    SendBootServerAck(request, settings.ipInEffect, route, fileName, bootItem->type);
  }
}

int PxeProxy::SendProxyReply(const DhcpPacket& request, const PacketSettings& settings, const ReplyRoute& route,
                             std::uint8_t messageType, const BootMenu& menu) {
  if (settings.thisIp == 0) return kNoServerAddress;
  const auto reply = EncodeProxyReply(request, settings.thisIp, messageType, menu,
                                      tolmira::text::narrow(settings.bootPrompt), settings.bootPromptTimeout);
  if (const int error = route.socket.send_to(route.destination.address, route.destination.port, reply, route.way)) {
    LogMessage(LogLevel::activity, L"Socket error sending PXE config packet: %d", tolmira::net::winsock_error(error));
    return kSendError;
  }
  LogMessage(LogLevel::status, L"DHCP Proxy Offer sent.");
  return kSent;
}

int PxeProxy::SendBootServerAck(const DhcpPacket& request, std::uint32_t bootServerAddress, const ReplyRoute& route,
                                const std::string& fileName, std::uint16_t type) {
  if (bootServerAddress == 0) return kNoServerAddress;
  const auto reply = EncodeBootServerAck(request, bootServerAddress, fileName, type);
  if (const int error = route.socket.send_to(route.destination.address, route.destination.port, reply, route.way)) {
    LogMessage(LogLevel::activity, L"Error sending bootserver ack packet: %s", ErrorText(error));
    return kSendError;
  }
  LogMessage(LogLevel::status, L"Bootserver ACK Packet sent; file: [%s].", fileName);
  return kSent;
}
