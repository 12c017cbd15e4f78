/*
 * Checks the report parameters, connects to the listener and exchanges one packet and reply,
 * recording numbered steps 1 to 10 through HoldvaneStatusLog. CheckParameters may replace the
 * interval and attempt count with defaults before Connect uses them. Connect hands back the number
 * of failed attempts, which goes into the packet. The first failing check or connect ends the run,
 * and every path returns 0.
 */
#include "services/pausenotify/holdvane_report.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/fs/files/file_ops.h"
#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/text/format.h"
#include "protocol/agent/holdvane_packet.h"

namespace net = tolmira::net;
using tolmira::text::format;

namespace {

// Used when the interval is negative; 0 is kept, so the attempts then follow each other without a
// pause.
constexpr long kDefaultInterval = 15;
constexpr long kDefaultAttempts = 3;
constexpr net::Milliseconds kConnectTimeout{10000};
constexpr net::Milliseconds kSendTimeout{10000};
constexpr net::Milliseconds kReplyTimeout{30000};

// Steps 1 to 6: the values; false when the report cannot be sent.
bool CheckParameters(HoldvaneParameters& parameters, const HoldvaneStatusLog& log, std::uint32_t& address) {
  const auto parsed = net::parse_ipv4(parameters.serverAddress);
  // Both an unparsable text and the address 0 fail step 1; an empty address logs "IPADDRESS
  // invalid: " with nothing after it.
  if (!parsed || *parsed == 0) {
    log.Step(1, false, format("%s invalid: %s", "IPADDRESS", parameters.serverAddress));
    return false;
  }
  address = *parsed;
  log.Step(1, true, format("%s acceptable: %s", "IPADDRESS", parameters.serverAddress));
  if (parameters.threadId == 0) {
    log.Step(2, false, format("%s invalid: %ld", "PID", 0L));
    return false;
  }
  log.Step(2, true, format("%s acceptable: %ld", "PID", parameters.threadId));
  if (parameters.interval < 0) {
    log.Step(3, true, format("%s too low: %ld; using default of 15", "PKTINT", parameters.interval));
    parameters.interval = kDefaultInterval;
  } else {
    log.Step(3, true, format("%s acceptable: %ld", "PKTINT", parameters.interval));
  }
  if (parameters.attempts < 1) {
    log.Step(4, true, format("%s  too low: %ld; using default of 3", "PKTRTY", parameters.attempts));
    parameters.attempts = kDefaultAttempts;
  } else {
    log.Step(4, true, format("%s acceptable: %ld", "PKTRTY", parameters.attempts));
  }
  log.Step(5, true, format("%s value %ld", "ERRORTYPE", parameters.errorType));
  log.Step(6, true, format("%s value: %s", "ERRMSG", parameters.message));
  return true;
}

// Steps 7 and 8: a connected socket, or an invalid one; `failures` counts
// the attempts that failed before.
net::Socket Connect(const HoldvaneParameters& parameters, std::uint32_t address, std::uint16_t port,
                    const HoldvaneStatusLog& log, std::int32_t& failures) {
  bool created = false;
  // failures is the loop counter itself: a success on the third of three attempts leaves it at 2,
  // and never connecting leaves it equal to attempts.
  for (failures = 0; failures < parameters.attempts; ++failures) {
    net::Socket socket = net::make_tcp_socket();
    if (!socket.valid()) {
      log.Step(7, false, "Could not create socket");
      return {};
    }
    if (!created) log.Step(7, true, "Socket created");
    created = true;
    if (net::connect_tcp(socket, address, port, kConnectTimeout, nullptr).ok()) {
      log.Step(8, true, "Connected to server");
      return socket;
    }
    // The pause follows every failed attempt, the last one included: 3 attempts at 15 seconds
    // spend about 45 seconds sleeping before step 8 fails.
    std::this_thread::sleep_for(std::chrono::seconds(parameters.interval));
  }
  log.Step(8, false, format("Unable to connect to server after %d retries", static_cast<int>(parameters.attempts)));
  return {};
}

}  // namespace

int SendHoldvaneReport(HoldvaneParameters parameters, const HoldvaneTerminal& terminal, std::uint16_t port,
                       const HoldvaneStatusLog& log, bool keepPauseFile) {
  std::uint32_t address = 0;
  if (!CheckParameters(parameters, log, address)) return 0;
  std::int32_t failures = 0;
  const net::Socket socket = Connect(parameters, address, port, log, failures);
  if (!socket.valid()) return 0;

  HOLDVANE_PACKET packet;
  packet.threadId = static_cast<std::int32_t>(parameters.threadId);
  packet.failedAttempts = failures;
  packet.errorType = static_cast<std::int32_t>(parameters.errorType);
  packet.vendorId = terminal.vendorId;
  packet.mac = terminal.mac;
  packet.statusText = parameters.message;
  const net::IoResult sent = net::send_all(socket, EncodeHoldvanePacket(packet), kSendTimeout, nullptr);
  log.Step(9, sent.ok(), format("%d bytes written to socket", static_cast<int>(sent.bytes)));

  std::vector<std::uint8_t> reply(kHoldvaneReplySize);
  const net::IoResult received = net::receive_exactly(socket, reply, kReplyTimeout, nullptr);
  // The decoder sees only the bytes received; a server that closes without answering leaves no
  // status, and step 10 fails.
  const auto status = DecodeHoldvaneReplyStatus(std::span(reply.data(), received.bytes));
  if (!status) {
    log.Step(10, false, "No bytes read from socket");
  } else if (*status == kHoldvaneRefused) {
    log.Step(10, false, "Server refused to serve this process ID");
  } else {
    log.Step(10, true, "Server processed this request.");
  }
  // Reached only after a completed exchange, whatever the reply. main passes its verbose flag
  // here, so with /V the file holding the status log stays.
  if (!keepPauseFile) tolmira::fs::delete_file(kHoldvanePauseFile);
  return 0;
}
