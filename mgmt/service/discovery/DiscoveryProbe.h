#pragma once
// The discovery datagram and its replies: the probe is the 7 characters
// "PryxyrP" and the bytes 01 01 00 00; a reply counts when it begins with
// the same 7 characters, whatever follows.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>

inline constexpr std::size_t kDiscoveryProbeSize = 11;

std::array<std::uint8_t, kDiscoveryProbeSize> MGTDiscoveryProbe();

bool IsDiscoveryReply(std::span<const std::uint8_t> datagram);

// How long replies are awaited after one subnet's probe: timeout1Ms when
// another subnet follows, else timeout2Ms cut to whole seconds. A negative
// setting waits not at all.
std::chrono::milliseconds ReplyWait(bool anotherSubnetFollows, int timeout1Ms, int timeout2Ms);
