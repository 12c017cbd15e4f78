#pragma once
// Receives the magic packets of a test on one UDP port of every local
// address, and tells each packet's destination address.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace nostel_testing {

struct ReceivedPacket {
  std::string destination;  // dotted
  std::vector<std::uint8_t> bytes;
};

class WakeListener {
 public:
  // Throws std::runtime_error when the port cannot be had.
  explicit WakeListener(std::uint16_t port);
  ~WakeListener();
  WakeListener(const WakeListener&) = delete;
  WakeListener& operator=(const WakeListener&) = delete;

  // Waits for `count` packets, at most `wait` for each, then takes those
  // that arrive within `grace` after them: every packet received, in order.
  std::vector<ReceivedPacket> Receive(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(5),
                                      std::chrono::milliseconds grace = std::chrono::milliseconds(100));

 private:
  int fd_ = -1;
};

// The destinations of the packets, in order.
std::vector<std::string> Destinations(const std::vector<ReceivedPacket>& packets);

}  // namespace nostel_testing
