#pragma once
// The end-pause listener: a thread that accepts Holdvane's connections on
// TCP port 44955 of every local address and hands each end-pause report to
// the PV_IP_Obj waiting for it (found by thread id in the live-object list).
// It holds its connections within the bounds of holdvane_connections.h and
// logs what it closed on its own account as a summary, at most once a
// minute and at stop, never a line per connection.

#include <chrono>
#include <cstdint>

// Starts the listener thread (true when it runs already); false, nothing
// left open, when the socket cannot be bound.
bool StartHoldvaneListener();
// Sets the stop flag and waits for the thread (it notices within 2 seconds);
// may be called when not started.
void StopHoldvaneListener();

// The port to bind: kHoldvanePort unless a test sets another (0: any free
// port). HoldvaneListenerPort gives the bound port while running.
void SetHoldvaneListenerPort(std::uint16_t port);
std::uint16_t HoldvaneListenerPort();
// The time each connection has for each whole packet: kHoldvanePacketTime
// unless a test sets another; taken at the next start.
void SetHoldvanePacketTime(std::chrono::seconds packetTime);

// Connections that ended within a packet since the process started (each
// is closed and counted in the summary).
std::uint64_t HoldvaneIncompletePackets();
