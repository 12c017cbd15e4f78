#include "services/ipclient/remote/holdvane_listener.h"

#include <poll.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/common/service_log.h"
#include "services/ipclient/remote/live_objects.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace net = tolmira::net;

namespace {

constexpr int kBacklog = 100;
// Sockets watched at once, the listening one included.
constexpr std::size_t kMaxSockets = 64;
constexpr int kPollMilliseconds = 2000;
constexpr net::Milliseconds kReplyTimeout{5000};

std::atomic<std::uint64_t> g_incomplete{0};

struct Client {
  net::Socket socket;
  std::uint32_t peer = 0;
  std::vector<std::uint8_t> received;
  bool closing = false;  // answered a packet that was not a report: read until the peer closes
};

// Hands the report to the object that waits for it; the reply's status. A
// refusal is logged once, with its reason.
std::int32_t HandOver(const AGENT_PACKET& packet, std::uint32_t peer) {
  bool taken = false;
  std::wstring refusal;
  const bool listed = LiveObjects().WithObject(static_cast<pid_t>(packet.argument), [&](PV_IP_Obj& object) {
    taken = object.TakeHoldvanePacket(packet, peer, refusal);
  });
  if (!taken) {
    LogMessage(LogLevel::activity, L"Holdvane: refused the report for thread %d from %S (%s)", packet.argument,
               net::ipv4_text(peer), listed ? refusal : std::wstring(L"no such thread"));
  }
  return taken ? kHoldvaneTaken : kHoldvaneRefused;
}

// One whole packet of a client: answered; the client is kept open for a
// report and closed by the terminal, or read until its end otherwise.
void Answer(Client& client) {
  const auto packet = DecodeAgentPacket(client.received, AgentLayout::version3);
  client.received.clear();
  if (!packet) return;
  const bool report = packet->command == kHoldvaneCommand;
  const std::int32_t status = report ? HandOver(*packet, client.peer) : kHoldvaneNotAReport;
  if (!report) {
    LogMessage(LogLevel::activity, L"Holdvane: packet with command %d from %S is not a report", packet->command,
               net::ipv4_text(client.peer));
  }
  net::send_all(client.socket, EncodeHoldvaneReply(*packet, status), kReplyTimeout, nullptr);
  if (!report) {
    client.socket.shutdown_send();
    client.closing = true;
  }
}

// Reads what arrived; false when the client is to be closed.
bool Serve(Client& client) {
  std::uint8_t buffer[kHoldvanePacketSize];
  const std::size_t wanted = client.closing ? sizeof buffer : kHoldvanePacketSize - client.received.size();
  const net::IoResult read = net::receive_some(client.socket, std::span(buffer, wanted), net::Milliseconds(0), nullptr);
  if (read.status == net::IoStatus::timeout) return true;
  if (!read.ok()) {
    if (!client.received.empty()) {
      ++g_incomplete;
      LogMessage(LogLevel::activity, L"Holdvane: connection from %S ended within a packet (%d bytes)",
                 net::ipv4_text(client.peer), static_cast<int>(client.received.size()));
    }
    return false;
  }
  if (client.closing) return true;
  client.received.insert(client.received.end(), buffer, buffer + read.bytes);
  if (client.received.size() == kHoldvanePacketSize) Answer(client);
  return true;
}

class Listener {
 public:
  bool Start(std::uint16_t port) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_thread.joinable()) return true;
    auto listener = std::make_shared<net::TcpListener>(net::kAnyAddress, port, kBacklog);
    if (!listener->valid()) {
      LogError(L"Holdvane listener could not listen on TCP port %d (error %d)", static_cast<int>(port),
               listener->error());
      return false;
    }
    m_port = listener->port();
    m_stop = std::make_shared<net::Interrupter>();
    m_thread = std::thread([listener, stop = m_stop] { Run(*listener, *stop); });
    return true;
  }

  void Stop() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_stop) m_stop->interrupt();
      thread = std::move(m_thread);
    }
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop.reset();
    m_port = 0;
  }

  std::uint16_t Port() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_port;
  }

  ~Listener() { Stop(); }

 private:
  static void Run(const net::TcpListener& listener, const net::Interrupter& stop) {
    std::vector<Client> clients;
    std::vector<pollfd> watched;
    while (!stop.interrupted()) {
      watched.clear();
      watched.push_back({stop.native(), POLLIN, 0});
      const bool room = clients.size() + 1 < kMaxSockets;
      watched.push_back({room ? listener.socket().native() : -1, POLLIN, 0});
      for (const Client& client : clients) watched.push_back({client.socket.native(), POLLIN, 0});
      if (::poll(watched.data(), watched.size(), kPollMilliseconds) <= 0) continue;
      if (watched[0].revents != 0) break;
      for (std::size_t i = clients.size(); i-- > 0;) {
        if (watched[i + 2].revents != 0 && !Serve(clients[i])) clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (watched[1].revents != 0) {
        net::Connection accepted = listener.accept(net::Milliseconds(0), nullptr);
        if (accepted.result.ok()) clients.push_back({std::move(accepted.socket), accepted.peer, {}, false});
      }
    }
  }

  std::mutex m_lock;
  std::thread m_thread;
  std::shared_ptr<net::Interrupter> m_stop;
  std::uint16_t m_port = 0;
};

Listener& TheListener() {
  static Listener listener;
  return listener;
}

std::atomic<std::uint16_t> g_port{kHoldvanePort};

}  // namespace

bool StartHoldvaneListener() { return TheListener().Start(g_port); }
void StopHoldvaneListener() { TheListener().Stop(); }
void SetHoldvaneListenerPort(std::uint16_t port) { g_port = port; }
std::uint16_t HoldvaneListenerPort() { return TheListener().Port(); }
std::uint64_t HoldvaneIncompletePackets() { return g_incomplete; }
