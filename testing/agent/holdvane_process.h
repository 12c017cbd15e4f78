#pragma once
// Runs the Holdvane program of this build as a real process, with the
// environment of the test ($TOLMIRA_ROOT among it) and the listener port
// it should report to. The launcher words go before the program (for
// instance `ip netns exec NAME`, for a terminal in a network of its own).

#include <cstdint>
#include <string>
#include <vector>

struct HoldvaneRun {
  int exitCode = -1;
  std::string output;  // standard output (the message boxes)
};

HoldvaneRun RunHoldvane(const std::vector<std::string>& arguments, std::uint16_t listenerPort,
                        const std::vector<std::string>& launcher = {});
