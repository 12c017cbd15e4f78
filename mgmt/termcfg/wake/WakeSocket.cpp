/*
 * Opens the UDP socket of a wake-up and sends packets on it, giving every failure as a Windows
 * Sockets code. The constructor records the first failing step (socket, broadcast option, bind) in
 * failure_, and callers check failure() before sending. SendTo retries a send once when the first
 * attempt found the buffer full.
 */
#include "mgmt/termcfg/wake/WakeSocket.h"

#include <cerrno>
#include <chrono>

#include "platform/base/win_types.h"
#include "platform/net/address.h"
#include "platform/net/winsock_errors.h"

namespace {

// How long a send waits for room in a full send buffer.
constexpr std::chrono::milliseconds kSendRoomWait{1000};

}  // namespace

// Each later step runs only when the earlier ones succeeded, so failure_ names the first step that
// failed.
WakeSocket::WakeSocket(bool broadcast) {
  if (!socket_.valid()) {
    failure_ = WakeFailure{"WL: invalid socket", tolmira::net::winsock_error(socket_.error())};
  } else if (const int error = socket_.set_broadcast(broadcast); error != 0) {
    failure_ = WakeFailure{"WL: setsockopt error", tolmira::net::winsock_error(error)};
  } else if (const int bound = socket_.bind(tolmira::net::kAnyAddress, 0); bound != 0) {
    failure_ = WakeFailure{"WL: bind error", tolmira::net::winsock_error(bound)};
  }
}

int WakeSocket::SendTo(std::uint32_t address, std::uint16_t port, const MagicPacket& packet) const {
  if (address == tolmira::net::kAnyAddress) return WSAEADDRNOTAVAIL;
  int error = socket_.send_to(address, port, packet);
  // Only one retry is made; when the wait fails or times out, EAGAIN's translated code is
  // returned.
  if (error == EAGAIN &&
      tolmira::net::wait_writable(socket_.socket(), kSendRoomWait, nullptr).status == tolmira::net::IoStatus::ok) {
    error = socket_.send_to(address, port, packet);
  }
  return error == 0 ? 0 : tolmira::net::winsock_error(error);
}
