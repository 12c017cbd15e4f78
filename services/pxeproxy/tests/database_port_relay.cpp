/*
 * Relays TCP connections into a network namespace. A listener made inside the namespace on
 * loopback at the given port accepts clients. For each one, the acceptor thread opens a connection
 * to loopback at the same port outside, and a carrier thread copies bytes between the pair. One
 * interrupter, stop_, is shared by every wait, so the destructor's single interrupt ends the
 * acceptor and all carriers; it joins the acceptor first, so the carrier list no longer grows
 * while it joins the rest.
 */
#include "services/pxeproxy/tests/database_port_relay.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/net/address.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/text/text.h"

namespace dhcp_test {
namespace {

using tolmira::net::Socket;

// Long enough to stand for no timeout: every wait that uses it also takes stop_, so the
// interrupter is what actually ends it.
constexpr auto kForever = std::chrono::hours(24);
constexpr std::size_t kChunk = 64 * 1024;

// Sends what one side sent to the other: false once the connection ends.
bool Pass(const Socket& from, const Socket& to, const tolmira::net::Interrupter& stop) {
  std::array<std::uint8_t, kChunk> buffer;
  const tolmira::net::IoResult read = tolmira::net::receive_some(from, buffer, std::chrono::milliseconds(0), &stop);
  // A zero wait is enough because poll has already reported the socket readable; a read of 0 bytes
  // means the peer closed, which ends the pair.
  if (!read.ok() || read.bytes == 0) return false;
  return tolmira::net::send_all(to, std::span(buffer.data(), read.bytes), kForever, &stop).ok();
}

}  // namespace

DatabasePortRelay::DatabasePortRelay(const tolmira::net::testing::NetworkNamespace& netns, std::uint16_t port)
    : port_(port) {
  listener_ = netns.inside([port] {
    return std::make_unique<tolmira::net::TcpListener>(tolmira::net::kLoopback, port, 64);
  });
  if (!listener_->valid()) {
    throw std::runtime_error("cannot listen at port " + std::to_string(port) + " inside " + netns.name());
  }
  acceptor_ = std::thread([this] { Accept(); });
}

DatabasePortRelay::~DatabasePortRelay() {
  stop_.interrupt();
  acceptor_.join();
  for (std::thread& carrier : carriers_) carrier.join();
}

void DatabasePortRelay::Accept() {
  for (;;) {
    tolmira::net::Connection inside = listener_->accept(kForever, &stop_);
    // Only an interrupt ends the loop; any other accept failure is skipped and the next client is
    // awaited.
    if (inside.result.status == tolmira::net::IoStatus::interrupted) return;
    if (!inside.result.ok()) continue;
    // Made on this thread, outside the namespace.
    Socket outside = tolmira::net::make_tcp_socket();
    if (!outside.valid() ||
        !tolmira::net::connect_tcp(outside, tolmira::net::kLoopback, port_, kForever, &stop_).ok()) {
      continue;  // the inside connection closes: its client sees the server gone
    }
    const std::lock_guard lock(mutex_);
    carriers_.emplace_back([this, in = std::move(inside.socket), out = std::move(outside)]() mutable {
      Carry(std::move(in), std::move(out));
    });
  }
}

void DatabasePortRelay::Carry(Socket inside, Socket outside) const {
  pollfd fds[3] = {{stop_.native(), POLLIN, 0}, {inside.native(), POLLIN, 0}, {outside.native(), POLLIN, 0}};
  for (;;) {
    for (pollfd& fd : fds) fd.revents = 0;
    // A failed poll, such as one cut short by a signal, is simply retried.
    if (::poll(fds, 3, -1) < 0) continue;
    // The stop descriptor is checked before either socket, so an interrupt ends the carrier even
    // with bytes still pending.
    if (fds[0].revents != 0) return;
    if (fds[1].revents != 0 && !Pass(inside, outside, stop_)) return;
    if (fds[2].revents != 0 && !Pass(outside, inside, stop_)) return;
  }
}

std::uint16_t ServerPort(const tolmira::testing::TestDatabase& database) {
  for (const tolmira::odbc::Attribute& attribute :
       tolmira::odbc::parse_connection_string(database.connection_string())) {
    // The key matches regardless of case; std::stoi throws when the value is not a number.
    if (tolmira::text::iequals(attribute.key, L"Port")) {
      return static_cast<std::uint16_t>(std::stoi(tolmira::text::narrow(attribute.value)));
    }
  }
  throw std::runtime_error("the test database names no port");
}

}  // namespace dhcp_test
