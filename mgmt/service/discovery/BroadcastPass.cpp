// The broadcast pass of a discovery: the probe to every subnet of the
// stored list, and the replies of the terminals.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "mgmt/service/discovery/DiscoveryPasses.h"
#include "mgmt/service/discovery/DiscoveryProbe.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/discovery/UnitMac.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/net/address.h"
#include "platform/net/socket/udp.h"
#include "platform/net/winsock_errors.h"
#include "platform/text/format.h"

namespace {

using Clock = std::chrono::steady_clock;
using tolmira::text::format;

// Fallbacks used when the setting is missing or not a number: the probe port for PrivProtPORT, the
// two reply waits in milliseconds, and the number of sweeps over the subnet list.
constexpr int kDefaultProbePort = 2343;
constexpr int kDefaultTimeout1Ms = 500;
constexpr int kDefaultTimeout2Ms = 5000;
constexpr int kDefaultSweeps = 2;
constexpr std::size_t kReplyBuffer = 1000;

void Log(const std::string& text) { DebugLog(text.c_str()); }

// A socket failure: the step's name and the socket error (errno, reported
// as its Windows Sockets code) in the discovery's record, and the end of
// the pass.
bool Fail(DiscoveryPass& pass, int error, const char* step) {
  SetError(&pass.err, kErrorTypeWsaErrDisc, tolmira::net::winsock_error(error), step,
           "DiscoverThreadBCast: Not WSAStartupError");
  Log("DiscoverThreadBCast: ***** End BCast Request (Error) *****");
  // Clearing the running flag makes GetNextDiscoveredUnit answer 3 instead of 2 once the queue is
  // empty, so a poller sees the pass as over.
  EndDiscoveryPass();
  return false;
}

int EnableAddressReuse(const tolmira::net::UdpSocket& socket) {
  const int on = 1;
  return setsockopt(socket.socket().native(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 ? 0 : errno;
}

// A reply from `source` (host order): its MAC, asked of it, enters it in
// the address table.
void TakeReply(DiscoveryPass& pass, std::uint32_t source) {
  // The table keeps network byte order, so the host-order source of the datagram is converted
  // before the SNMP query and the entry.
  const std::uint32_t address = tolmira::net::to_network_order(source);
  const std::string ip = IpToText(address);
  const std::optional<MacAddress> mac = AskUnitMac(address, pass.parameters.get(), &pass.err);
  if (!mac) {
    Log(
        format("DiscoverThreadBCast: Get MAC Addr Failure: Not Sent To MAC IP Table:\r\n  MAC: %s\r\n  IP: %s\r\n"
               "  TOD: %s",
               "", ip, ""));
    return;
  }
  // The time only goes to the log, because AddMacIpToTable does not keep it.
  const auto now = static_cast<std::int32_t>(std::time(nullptr));
  AddMacIpToTable(*mac, address, now);
  Log(
      format("DiscoverThreadBCast: Get MAC Addr Success: Send To MAC IP Table:\r\n  MAC: %s\r\n  IP: %s\r\n"
             "  TOD: %d",
             BytesToHex(mac->data(), mac->size()), ip, now));
}

enum class Replies { Done, Stopped, Failed };

// Reads the replies to one probe until none comes within `wait`. Only the
// first reply of each terminal is taken and starts the wait again, so that
// a terminal that keeps answering cannot hold the pass open.
Replies CollectReplies(DiscoveryPass& pass, const tolmira::net::UdpSocket& socket, std::chrono::milliseconds wait) {
  std::set<std::uint32_t> answered;
  std::vector<std::uint8_t> buffer(kReplyBuffer);
  // The deadline is absolute, so skipped datagrams (non-replies and repeats) do not extend the
  // wait.
  auto deadline = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const tolmira::net::Datagram datagram =
        socket.receive_from(buffer, std::max(left, std::chrono::milliseconds(0)), &pass.stop);
    switch (datagram.result.status) {
      case tolmira::net::IoStatus::timeout:
        return Replies::Done;
      case tolmira::net::IoStatus::interrupted:
        return Replies::Stopped;
      case tolmira::net::IoStatus::ok:
        break;
      default:
        Fail(pass, datagram.result.error, "RecvFromSocketError");
        return Replies::Failed;
    }
    const std::span<const std::uint8_t> bytes(buffer.data(), datagram.result.bytes);
    // The insert fails for a source already in the set, so repeats within this probe are dropped.
    // The set is local to this call, so the next sweep asks every terminal again.
    if (!IsDiscoveryReply(bytes) || !answered.insert(datagram.source).second) continue;
    TakeReply(pass, datagram.source);
    // With a wait of 500 ms, replies from two terminals at 300 and 700 ms push the end to 1200 ms
    // after the probe.
    deadline = Clock::now() + wait;
  }
}

}  // namespace

bool DiscoverThreadBCast(DiscoveryPass& pass) {
  // The pass is begun here as well: the queue is emptied, and the units this broadcast finds are
  // queued for GetNextDiscoveredUnit.
  BeginDiscoveryPass();
  const auto probe = MGTDiscoveryProbe();
  tolmira::net::UdpSocket socket;
  if (!socket.valid()) return Fail(pass, socket.error(), "SocketInitError");
  if (const int error = socket.set_broadcast(true); error != 0) return Fail(pass, error, "SetSocketOptError");
  if (const int error = EnableAddressReuse(socket); error != 0) return Fail(pass, error, "SetSocketOptError");
  if (const int error = socket.bind(tolmira::net::kAnyAddress, 0); error != 0) {
    return Fail(pass, error, "BindSocketError");
  }

  const int port = DiscoverySetting(pass, "PORTS", "PrivProtPORT", kDefaultProbePort);
  const int timeout1 = DiscoverySetting(pass, "Misc", "DSTimeout1", kDefaultTimeout1Ms);
  const int timeout2 = DiscoverySetting(pass, "Misc", "DSTimeout2", kDefaultTimeout2Ms);
  const int sweeps = DiscoverySetting(pass, "Misc", "DSRetry", kDefaultSweeps);
  // This check comes before the cast to uint16 below, so 70000 ends the pass instead of wrapping
  // to another port.
  if (port <= 0 || port > 65535) return Fail(pass, EINVAL, "SendToSocketError");

  const std::vector<std::string>& subnets = pass.parameters.subnets();
  // With DSRetry at zero or below, or with an empty subnet list, no probe is sent and the pass
  // ends as a success.
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    for (std::size_t i = 0; i < subnets.size(); ++i) {
      const std::optional<std::uint32_t> subnet = tolmira::net::parse_ipv4(subnets[i]);
      // A subnet entry that is not an IPv4 address ends the whole pass, later subnets and sweeps
      // included.
      if (!subnet) return Fail(pass, EINVAL, "SendToSocketError");
      if (const int error = socket.send_to(*subnet, static_cast<std::uint16_t>(port), probe); error != 0) {
        return Fail(pass, error, "SendToSocketError");
      }
      // Every subnet except the last one of the list waits timeout1, and the last one waits
      // timeout2, in each sweep. With the defaults that is 500 ms, then 5000 ms.
      switch (CollectReplies(pass, socket, ReplyWait(i + 1 < subnets.size(), timeout1, timeout2))) {
        case Replies::Done:
          break;
        case Replies::Stopped:
          // A stop returns true, so the discovery's state becomes finished, not broadcast-failed.
          EndDiscoveryPass();
          return true;
        case Replies::Failed:
          // CollectReplies has already recorded the error and ended the pass through Fail.
          return false;
      }
    }
  }
  Log("DiscoverThreadBCast: ***** End BCast Request *****");
  EndDiscoveryPass();
  return true;
}
