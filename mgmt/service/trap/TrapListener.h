#pragma once
// The trap listener of the service: one thread per program that receives
// the traps sent to the trap port (TOLMIRA_SNMP_TRAP_PORT, else 162) and
// hands each to the trap worker of its sender (TrapWorkers.h), which asks
// the sender for its MAC and stores the trap; receiving never waits on
// that query. It runs from the start of the trap service until
// registration fails or the program ends; stopping the trap service does
// not stop it. While paused it takes no traps (they wait in the SNMP
// layer; the workers finish the traps already queued); it checks the pause
// only between two traps, when it holds neither a queue lock nor the store
// lock.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"

// Starts the listener thread: false when it cannot be created. A start
// while the thread runs does nothing more and returns true.
bool StartTrapListener();

// Whether the thread runs (it may still be registering).
bool TrapListenerRunning();
void PauseTrapListener();
void ContinueTrapListener();
bool TrapListenerPaused();

// Waits until the listener takes traps: true; false when registration
// failed (TrapListenerError tells why) or the time ran out.
bool WaitTrapListenerReady(std::chrono::milliseconds timeout);
// The SNMP layer's error number of a failed registration (kErrorNoMemory
// when the workers could not start); 0 otherwise.
LONG TrapListenerError();

// Waits until `count` traps taken since the listener started are dealt
// with: dropped on receipt, or processed by a worker (stored or dropped).
// False when the time ran out first.
bool WaitTrapsDealtWith(std::uint64_t count, std::chrono::milliseconds timeout);

// The kernel's receive buffer of the listener's socket as it was granted
// (bytes; 0 while the listener is not ready). Above net.core.rmem_max only
// for a process that may raise it.
std::size_t TrapListenerReceiveBuffer();

// Ends the thread and waits for it; the program's end does this.
void StopTrapListener();
