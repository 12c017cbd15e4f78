#pragma once
// The process's discovery object: the receiving socket and its thread, the
// sending socket (shared with Wake-on-LAN), the found address of the search
// in progress, and the waits that a stop ends. Used by agent_discovery.cpp
// and wake_on_lan.cpp.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/udp.h"

class DiscoveryObject {
 public:
  DiscoveryObject() = default;
  ~DiscoveryObject() { Stop(); }
  DiscoveryObject(const DiscoveryObject&) = delete;
  DiscoveryObject& operator=(const DiscoveryObject&) = delete;

  bool Start(std::uint16_t replyPort);
  void Stop();
  bool Running();
  std::uint16_t ReplyPort();

  // Sends `datagram` to `port` of every address (host order); failures are
  // not reported. Nothing is sent while not running.
  void SendToAll(std::span<const std::uint8_t> datagram, const std::vector<std::uint32_t>& addresses,
                 std::uint16_t port);

  // Waits `duration`; false when a stop ended the wait (or had come before).
  bool Pause(std::chrono::milliseconds duration);

  // The search in progress: searches run one after the other under the
  // request lock; the receive thread stores the source of a found reply.
  std::mutex& RequestLock() { return m_requestLock; }
  void ResetFound();
  // Waits up to `duration` for a found address; 0 when none came or a stop
  // ended the wait.
  std::uint32_t WaitFound(std::chrono::milliseconds duration);

  std::uint64_t MalformedReplies() const { return m_malformed; }

 private:
  void ReceiveLoop(std::shared_ptr<tolmira::net::UdpSocket> receiver,
                   std::shared_ptr<tolmira::net::Interrupter> stop);
  void HandleDatagram(std::span<const std::uint8_t> bytes, std::uint32_t source);
  std::shared_ptr<tolmira::net::UdpSocket> Sender();

  std::mutex m_stateLock;  // the sockets, the thread and the stop signal
  std::shared_ptr<tolmira::net::UdpSocket> m_sender;
  std::shared_ptr<tolmira::net::Interrupter> m_stopSignal;
  std::uint16_t m_replyPort = 0;
  std::thread m_thread;

  std::mutex m_requestLock;
  std::mutex m_waitLock;  // m_found and m_stopped, with m_changed
  std::condition_variable m_changed;
  std::uint32_t m_found = 0;
  bool m_stopped = false;

  std::atomic<std::uint64_t> m_malformed{0};
};

// The object of this process.
DiscoveryObject& Discovery();

// The addresses (host order) of a null-terminated list of wide dotted
// addresses; entries that are not addresses are skipped.
std::vector<std::uint32_t> BroadcastAddresses(const wchar_t* const* broadcasts);
