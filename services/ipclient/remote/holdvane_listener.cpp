#include "services/ipclient/remote/holdvane_listener.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/common/service_log.h"
#include "services/common/service_log_rate.h"
#include "services/ipclient/remote/holdvane_connections.h"
#include "services/ipclient/remote/live_objects.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace net = tolmira::net;
using Clock = HoldvaneConnections::Clock;

namespace {

constexpr int kBacklog = 100;
constexpr net::Milliseconds kLongestPoll{2000};
// Connections accepted in one round at most, so that those held are served
// between the rounds of a flood.
constexpr int kAcceptsPerRound = 16;
// The summary of the connections closed on the listener's own account comes
// at most this often (and at stop).
constexpr std::chrono::minutes kSummaryPeriod{1};
// How long the listening socket rests after the system had no descriptor
// (or memory) for a connection: the connection waits in the backlog, and
// the listener costs nothing until it tries again.
constexpr net::Milliseconds kShortageRest{100};

std::atomic<std::uint64_t> g_incomplete{0};

// What the listener complains of, a line each time, as often as strangers
// make it happen: each kind is logged at a bounded rate.
enum class Complaint { refusedReport, notAReport, shortOfDescriptors };

template <typename... Args>
void LogComplaint(Complaint kind, LogLevel level, std::wstring_view format, const Args&... args) {
  static ServiceLogRate rate;
  if (static_cast<int>(level) > GetReportLevel()) return;
  if (const auto leftOut = rate.admit(static_cast<int>(kind))) {
    LogMessage(level, L"%s", ServiceLogRate::with_left_out(tolmira::text::format(format, args...), *leftOut));
  }
}

// Hands the report to the object that waits for it; the reply's status. A
// refusal is logged once, with its reason (at the complaints' rate).
std::int32_t HandOver(const AGENT_PACKET& packet, std::uint32_t peer) {
  bool taken = false;
  std::wstring refusal;
  const bool listed = LiveObjects().WithObject(static_cast<pid_t>(packet.argument), [&](PV_IP_Obj& object) {
    taken = object.TakeHoldvanePacket(packet, peer, refusal);
  });
  if (!taken) {
    LogComplaint(Complaint::refusedReport, LogLevel::activity,
                 L"Holdvane: refused the report for thread %d from %S (%s)", packet.argument, net::ipv4_text(peer),
                 listed ? refusal : std::wstring(L"no such thread"));
  }
  return taken ? kHoldvaneTaken : kHoldvaneRefused;
}

enum class Served { waiting, answered, finished, cut, unanswered };

// Answers one whole packet. A report's connection stays open for another
// packet; any other is read until the peer closes. The reply goes out at
// once or not at all: a peer that does not read holds up no one.
Served Answer(HoldvaneConnection& connection) {
  const auto packet = DecodeAgentPacket(connection.received, AgentLayout::version3);
  connection.received.clear();
  if (!packet) return Served::waiting;
  const bool report = packet->command == kHoldvaneCommand;
  const std::int32_t status = report ? HandOver(*packet, connection.peer) : kHoldvaneNotAReport;
  if (!report) {
    LogComplaint(Complaint::notAReport, LogLevel::activity, L"Holdvane: packet with command %d from %S is not a report",
                 packet->command, net::ipv4_text(connection.peer));
  }
  if (!net::send_all(connection.socket, EncodeHoldvaneReply(*packet, status), net::Milliseconds(0), nullptr).ok()) {
    return Served::unanswered;
  }
  if (!report) {
    connection.socket.shutdown_send();
    connection.closing = true;
  }
  return Served::answered;
}

// Reads what has arrived on a connection, without waiting.
Served Serve(HoldvaneConnection& connection) {
  std::uint8_t buffer[kHoldvanePacketSize];
  const std::size_t wanted = connection.closing ? sizeof buffer : kHoldvanePacketSize - connection.received.size();
  const net::IoResult read =
      net::receive_some(connection.socket, std::span(buffer, wanted), net::Milliseconds(0), nullptr);
  if (read.status == net::IoStatus::timeout) return Served::waiting;
  if (!read.ok()) return connection.received.empty() ? Served::finished : Served::cut;
  if (connection.closing) return Served::waiting;
  connection.received.insert(connection.received.end(), buffer, buffer + read.bytes);
  return connection.received.size() == kHoldvanePacketSize ? Answer(connection) : Served::waiting;
}

// Serves a connection and closes it when it is done.
void ServeAndSettle(HoldvaneConnections& connections, HoldvaneConnection& connection) {
  switch (Serve(connection)) {
    case Served::waiting:
      return;
    case Served::answered:
      connections.Answered(connection, Clock::now());
      return;
    case Served::finished:
      connections.Close(connection);
      return;
    case Served::cut:
      ++g_incomplete;
      connections.Close(connection, &HoldvaneCloses::cut);
      return;
    case Served::unanswered:
      connections.Close(connection, &HoldvaneCloses::unanswered);
      return;
  }
}

void LogCloses(const HoldvaneCloses& closes, Clock::duration packetTime) {
  if (!closes.Any()) return;
  LogMessage(LogLevel::activity,
             L"Holdvane listener closed connections: %llu sent no whole packet within %d seconds, %llu were beyond "
             L"%d from one address, %llu made room for newer ones, %llu ended within a packet, %llu took no reply",
             static_cast<unsigned long long>(closes.silent),
             static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(packetTime).count()),
             static_cast<unsigned long long>(closes.crowded), static_cast<int>(kHoldvaneConnectionsPerAddress),
             static_cast<unsigned long long>(closes.displaced), static_cast<unsigned long long>(closes.cut),
             static_cast<unsigned long long>(closes.unanswered));
}

int PollTimeout(Clock::time_point now, Clock::time_point nextDue) {
  const auto untilDue = std::chrono::ceil<net::Milliseconds>(std::max(nextDue, now) - now);
  return static_cast<int>(std::min(kLongestPoll, untilDue).count());
}

class Listener {
 public:
  bool Start(std::uint16_t port, Clock::duration packetTime) {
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
    m_thread = std::thread([listener, stop = m_stop, packetTime] { Run(*listener, *stop, packetTime); });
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
  static void Run(const net::TcpListener& listener, const net::Interrupter& stop, Clock::duration packetTime) {
    HoldvaneConnections connections(packetTime);
    std::vector<pollfd> watched;
    Clock::time_point nextSummary = Clock::now() + kSummaryPeriod;
    Clock::time_point acceptAgain;  // the listening socket rests until then
    while (!stop.interrupted()) {
      std::vector<HoldvaneConnection>& held = connections.Held();
      const Clock::time_point before = Clock::now();
      const bool accepting = before >= acceptAgain;
      watched.clear();
      watched.push_back({stop.native(), POLLIN, 0});
      watched.push_back({accepting ? listener.socket().native() : -1, POLLIN, 0});
      for (const HoldvaneConnection& connection : held) watched.push_back({connection.socket.native(), POLLIN, 0});
      const Clock::time_point wakeUp = accepting ? connections.NextDue() : std::min(connections.NextDue(), acceptAgain);
      const int ready = ::poll(watched.data(), watched.size(), PollTimeout(before, wakeUp));
      if (ready > 0 && watched[0].revents != 0) break;
      if (ready > 0) {
        for (std::size_t i = 0; i < held.size(); ++i) {
          if (watched[i + 2].revents != 0) ServeAndSettle(connections, held[i]);
        }
      }
      const Clock::time_point now = Clock::now();
      connections.CloseOverdue(now);
      connections.DropClosed();
      if (ready > 0 && watched[1].revents != 0 && !Accept(listener, connections)) acceptAgain = now + kShortageRest;
      if (now >= nextSummary) {
        LogCloses(connections.TakeCloses(), packetTime);
        nextSummary = now + kSummaryPeriod;
      }
    }
    LogCloses(connections.TakeCloses(), packetTime);
  }

  // Takes the connections waiting to be accepted, a few per round; what
  // each sent at once is served at once. False when the system had no
  // descriptor (or memory) for one: it stays in the backlog.
  static bool Accept(const net::TcpListener& listener, HoldvaneConnections& connections) {
    for (int accepted = 0; accepted < kAcceptsPerRound; ++accepted) {
      net::Connection connection = listener.accept(net::Milliseconds(0), nullptr);
      if (!connection.result.ok()) {
        if (!net::lacks_resources(connection.result.error)) return true;
        LogComplaint(Complaint::shortOfDescriptors, LogLevel::always,
                     L"Holdvane listener could not accept a connection (%S); it tries again in %d ms",
                     std::generic_category().message(connection.result.error),
                     static_cast<int>(kShortageRest.count()));
        return false;
      }
      if (HoldvaneConnection* admitted = connections.Admit(std::move(connection), Clock::now())) {
        ServeAndSettle(connections, *admitted);
      }
    }
    return true;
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
std::atomic<std::chrono::seconds::rep> g_packetSeconds{kHoldvanePacketTime.count()};

}  // namespace

bool StartHoldvaneListener() { return TheListener().Start(g_port, std::chrono::seconds(g_packetSeconds)); }
void StopHoldvaneListener() { TheListener().Stop(); }
void SetHoldvaneListenerPort(std::uint16_t port) { g_port = port; }
std::uint16_t HoldvaneListenerPort() { return TheListener().Port(); }
void SetHoldvanePacketTime(std::chrono::seconds packetTime) { g_packetSeconds = packetTime.count(); }
std::uint64_t HoldvaneIncompletePackets() { return g_incomplete; }
