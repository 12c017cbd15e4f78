#include "services/pxeproxy/pxe_proxy.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/net/winsock_errors.h"
#include "platform/text/text.h"
#include "platform/version/module_file.h"
#include "services/common/file_routines.h"
#include "services/common/service_log.h"
#include "services/pxeproxy/exit_flag.h"

namespace {

using tolmira::net::UdpSocket;

constexpr std::uint32_t kAnyAddress = 0;
constexpr int kSecondMs = 1000;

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

}  // namespace

PxeProxy::PxeProxy(ProxyDatabase& database) : database_(database) {}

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
  SetState(State::ended);
  return result;
}

int PxeProxy::RunProxy() {
  LogMessage(LogLevel::status, L"Tolmira DHCP PXE Proxy Server (%s) starting up", LibraryVersion());
  LogMessage(LogLevel::status, L"Report level at: %d", GetReportLevel());
  if (database_.RefreshMasterRepositoryPath()) {
    LogMessage(LogLevel::status, L"Read the database connection information.");
  } else {
    LogMessage(LogLevel::warning, L"Unable to read the database connection information.");
  }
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
  LogMessage(LogLevel::status, L"Listening UDP ports bound.");
  SetState(State::listening);

  ProcessDHCP(dhcpSocket.get(), bootServerSocket.get());

  LogMessage(LogLevel::status, L"PivoPXEProxy shutting down");
  database_.CloseLookups();
  LogMessage(LogLevel::detail, L"OSShutdown called");
  dhcpSocket.reset();
  bootServerSocket.reset();
  LogMessage(LogLevel::debug, L"OSShutdown exiting");
  return kProxyEnded;
}

void PxeProxy::ProcessDHCP(UdpSocket* dhcpSocket, UdpSocket* bootServerSocket) {
  const int timeoutMs = std::max(1, GetTimeoutDelay()) * kSecondMs;
  tolmira::net::Interrupter stop;
  const ExitFlagWakeup wakeup(stop);
  pollfd fds[3] = {{stop.native(), POLLIN, 0},
                   {dhcpSocket ? dhcpSocket->socket().native() : -1, POLLIN, 0},
                   {bootServerSocket ? bootServerSocket->socket().native() : -1, POLLIN, 0}};
  LogMessage(LogLevel::debug, L"ProcessDHCP() maxfdp1: %d", std::max(fds[1].fd, fds[2].fd) + 1);
  // The lanes outlive the threads that use them, which end before the
  // sockets close.
  std::vector<Lane> lanes(kRequestThreads);
  RequestThreads threads(kRequestThreads, kWaitingRequests);
  while (!GetDHCPExitFlag()) {
    for (pollfd& fd : fds) fd.revents = 0;
    const int ready = ::poll(fds, 3, timeoutMs);
    if (ready < 0) {
      if (errno != EINTR) LogMessage(LogLevel::notice, L"Socket error in select statement: %s", ErrorText(errno));
      continue;
    }
    if (fds[1].revents != 0) {
      ProcessSocket(Port::dhcp, *dhcpSocket, threads, lanes);
    } else if (fds[2].revents != 0) {
      ProcessSocket(Port::bootServer, *bootServerSocket, threads, lanes);
    }
  }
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

void PxeProxy::ProcessSocket(Port which, const UdpSocket& socket, RequestThreads& threads, std::vector<Lane>& lanes) {
  LogMessage(LogLevel::status, which == Port::dhcp ? L"Received dhcp packet" : L"Received 4011 packet");
  std::vector<std::uint8_t> buffer(kDhcpBufferSize, 0);
  const tolmira::net::Datagram datagram = socket.receive_from(buffer, tolmira::net::Milliseconds(0), nullptr);
  LogMessage(LogLevel::debug, L"ProcessSocket bytes in recvfrom: [%d]",
             datagram.result.ok() ? static_cast<int>(datagram.result.bytes) : -1);
  if (!datagram.result.ok() || datagram.result.bytes == 0) return;

  auto request = AcceptRequest(std::span(buffer).first(datagram.result.bytes));
  if (!request) return;
  std::wstring mac = GetClientMac(*request);
  const std::uint16_t sourcePort = which == Port::bootServer ? datagram.source_port : 0;
  const ReplyRoute route{socket, ReplyDestinationOf(*request, sourcePort), datagram.arrival};
  const std::size_t key = std::hash<std::wstring>{}(mac);
  const bool queued =
      threads.Post(key, [this, &lanes, route, request = std::move(*request), mac = std::move(mac)](std::size_t lane) {
        Serve(lanes[lane], request, route, mac);
      });
  if (!queued) LogMessage(LogLevel::detail, L"Request dropped: its thread has %u requests waiting", kWaitingRequests);
}

void PxeProxy::Serve(Lane& lane, const DhcpPacket& request, const ReplyRoute& route, const std::wstring& mac) {
  // The registry values of this packet, read again only after a change.
  const PacketSettings& settings = lane.settings.Current();
  const auto menu = MenuFor(lane, settings, request, mac);
  if (!menu) return;
  Answer(request, route, *menu, mac, settings);
}

BootDecision PxeProxy::DecideBoot(Lane& lane, const DhcpPacket& request, const std::wstring& mac) {
  const bool discovery = GetDhcpMessageType(request) == DHCPDISCOVER;
  const auto now = BootDecisions::Clock::now();
  if (auto known = lane.boots.Find(mac, request.xid, discovery, now)) return *known;
  BootDecision decision;
  decision.mode = database_.MACHasPendingPXE(lane.lookups, mac, decision.bootName);
  // Only a boot the database decided is one boot; a failed lookup is tried
  // again with the next packet.
  if (decision.mode == kBootLocal || decision.mode == kBootImage) lane.boots.Remember(mac, request.xid, decision, now);
  return decision;
}

std::optional<BootMenu> PxeProxy::MenuFor(Lane& lane, const PacketSettings& settings, const DhcpPacket& request,
                                          const std::wstring& mac) {
  std::wstring bootName;
  int mode = 3;
  LogRegistryBootMenu(settings.registryBootMenu);
  if (!settings.registryBootMenu) {
    BootDecision decision = DecideBoot(lane, request, mac);
    mode = decision.mode;
    bootName = std::move(decision.bootName);
  }
  LogMessage(LogLevel::debug, L"Boot mode: %d", mode);
  std::optional<BootMenu> menu;
  switch (mode) {
    case kBootLocal:
      LogMessage(LogLevel::status, L"MAC %s known, no pending update", mac);
      menu = BuildLocalBootMenu();
      break;
    case kBootImage:
      LogMessage(LogLevel::status, L"MAC %s has pending BOOT update", mac);
      menu = BuildImageBootMenu(bootName);
      break;
    case kClientUnknown:
      LogMessage(LogLevel::status, L"MAC %s is unknown in DB", mac);
      return std::nullopt;
    case 3:
      LogMessage(LogLevel::status, L"Using general PXE boot menu configuration");
      menu = settings.registryMenu;
      break;
    case kNoRepository:
      LogMessage(LogLevel::always, L"Error: database is not open");
      return std::nullopt;
    case kDatabaseError:
      LogMessage(LogLevel::always, L"database returned error");
      return std::nullopt;
    default:
      break;
  }
  if (!menu || menu->empty()) {
    LogMessage(LogLevel::warning, L"Menu not created");
    return std::nullopt;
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
