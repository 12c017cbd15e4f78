#pragma once
// Trap reception of the management API: a UDP socket of its own, read by a
// thread of its own, which decodes SNMP v1 traps and v2c notifications
// (converted to the v1 form; informs are acknowledged) into a bounded queue.
//
// Settings (environment):
//   TOLMIRA_SNMP_TRAP_PORT  the UDP port traps are received on when the
//                           caller names none (default 162).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/win_types.h"
#include "platform/snmp/trap.h"

namespace tolmira::snmp {

struct TrapListenOptions {
  std::string address = "0.0.0.0";     // local address to receive on
  std::optional<std::uint16_t> port;   // 0: a free port; none: the setting, else 162
  std::size_t queueLimit = 4096;       // traps beyond this many waiting are dropped
  // The kernel's receive buffer of the socket, which holds a burst of traps
  // until the thread reads them; the system's default (about 200 KiB) loses
  // traps within a few thousand. Above net.core.rmem_max only where the
  // process may (CAP_NET_ADMIN). 0 keeps the system's default.
  std::size_t receiveBuffer = 4 * 1024 * 1024;
};

struct TrapListenResult;

class TrapListener {
 public:
  enum class Wait { TrapReady, TimedOut, Stopped };

  ~TrapListener();  // stops the thread and closes the socket
  TrapListener(const TrapListener&) = delete;
  TrapListener& operator=(const TrapListener&) = delete;

  std::uint16_t port() const;
  // The size of the socket's receive buffer as the kernel reports it.
  std::size_t receive_buffer() const;

  // Waits until a trap is queued (TrapReady, also after a stop while traps
  // remain), the time passes (TimedOut), or stop() was called (Stopped).
  Wait wait(std::chrono::milliseconds timeout);

  // Ends reception promptly and wakes every wait; may be called from any
  // thread, more than once.
  void stop();

  // Traps lost because the queue was full or a notification could not be
  // put in the v1 form.
  std::size_t dropped() const;

 private:
  struct Impl;
  explicit TrapListener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;

  friend TrapListenResult SnmpMgrTrapListen(const TrapListenOptions& options);
  friend std::optional<Trap> SnmpMgrGetTrap(TrapListener& listener);
};

struct TrapListenResult {
  std::unique_ptr<TrapListener> listener;  // null after a failure
  LONG error = 0;                          // kErrorTrapListen when the port cannot be opened
};

// Starts receiving traps.
TrapListenResult SnmpMgrTrapListen(const TrapListenOptions& options = {});

// Takes the oldest waiting trap; none when the queue is empty (the API's
// kErrorNoTraps).
std::optional<Trap> SnmpMgrGetTrap(TrapListener& listener);

}  // namespace tolmira::snmp
