#include "platform/net/icmp/icmp_echo.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/net/address.h"

namespace tolmira::net {

namespace {

using Clock = std::chrono::steady_clock;

// Large enough for any answer to a request of ours (and for most unrelated
// messages, which are dropped anyway).
constexpr std::size_t kReceiveBufferSize = 4096;

// Sequence numbers are unique within the process, so that concurrent
// exchanges (each on its own raw socket, each seeing every ICMP message)
// tell their answers apart; the identifier tells processes apart.
std::uint16_t next_sequence() {
  static std::atomic<std::uint16_t> sequence{0};
  return ++sequence;
}

std::uint16_t process_identifier() { return static_cast<std::uint16_t>(::getpid() & 0xFFFF); }

Milliseconds remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : Milliseconds(0);
}

}  // namespace

IcmpEcho::IcmpEcho() {
  socket_ = Socket(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
  raw_ = socket_.valid();
  if (!raw_ && (errno == EPERM || errno == EACCES)) {
    socket_ = Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  }
  if (!socket_.valid()) error_ = errno;
}

EchoOutcome IcmpEcho::echo(std::uint32_t address, std::span<const std::uint8_t> payload, std::uint8_t ttl,
                           Milliseconds timeout) const {
  if (!valid()) return {EBADF, std::nullopt};
  const int hops = ttl;
  if (::setsockopt(socket_.native(), IPPROTO_IP, IP_TTL, &hops, sizeof hops) != 0) return {errno, std::nullopt};

  const std::uint16_t identifier = process_identifier();
  const std::uint16_t sequence = next_sequence();
  const auto request = make_echo_request(identifier, sequence, payload);
  const sockaddr_in to = make_sockaddr(address, 0);
  if (::sendto(socket_.native(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0) {
    return {errno, std::nullopt};
  }

  const auto deadline = Clock::now() + timeout;
  std::uint8_t buffer[kReceiveBufferSize];
  while (wait_readable(socket_, remaining(deadline), nullptr).ok()) {
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t received = ::recvfrom(socket_.native(), buffer, sizeof buffer, MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &from_size);
    if (received < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return {errno, std::nullopt};
    }
    std::span<const std::uint8_t> message(buffer, static_cast<std::size_t>(received));
    if (raw_) message = icmp_part_of_ipv4(message);
    auto reply = match_echo_answer(message, identifier, sequence, raw_);
    if (!reply) continue;
    reply->source = to_host_order(from.sin_addr.s_addr);
    // An echo reply counts only from the address asked; error messages come
    // from whichever router sent them.
    if (reply->status == EchoStatus::success && reply->source != address) continue;
    return {0, std::move(reply)};
  }
  return {};
}

}  // namespace tolmira::net
