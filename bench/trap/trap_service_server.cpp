// tolmira-bench-trap-service: our trap intake on its own, for the benchmark:
// the service's trap listener with its trap store and address table, and
// the management parameters stored as the management library stores them
// (community "public", time-out 2000 ms, no retry), until SIGINT or SIGTERM.
// It writes "listening" to standard error once it takes traps, and one line
// per trap stored to standard output. The trap port is TOLMIRA_SNMP_TRAP_PORT (else 162), the
// terminals' SNMP port TOLMIRA_SNMP_AGENT_PORT (else 161).
//
//   tolmira-bench-trap-service
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/lib/stop_signals.h"
#include "mgmt/commands/rpc/InitCopy.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/service/trap/TrapListener.h"
#include "mgmt/service/trap/TrapStore.h"
#include "platform/text/bounded_copy.h"

namespace {

// Writes one line per trap stored until `stopping` is set.
void PrintStored(const TrapStore& store, const std::atomic<bool>& stopping) {
  std::uint64_t printed = 0;
  while (!stopping) {
    store.WaitForSequence(printed + 1, std::chrono::milliseconds(100));
    const std::uint64_t stored = store.Sequence();
    if (stored == printed) continue;
    std::fputs(std::string(stored - printed, '\n').c_str(), stdout);
    std::fflush(stdout);
    printed = stored;
  }
}

}  // namespace

int main() {
  const StopSignals stops;
  if (!CreateTrapStore()) return 1;
  InitMacIpTable();
  InitStruct init{};
  tolmira::text::copy_bounded(init.SNMPGETCMNT, "public");
  init.SNMPQRYTIMEOUT = 2000;
  init.SNMPQRYRTRY = 0;
  StoreParameters(InitCopy(init, {}, {}));

  if (!StartTrapListener() || !WaitTrapListenerReady(std::chrono::seconds(30))) return 1;
  std::fputs("listening\n", stderr);
  std::atomic<bool> stopping = false;
  std::thread printer([&] { PrintStored(*ProgramTrapStore(), stopping); });
  stops.Wait();
  stopping = true;
  printer.join();
  StopTrapListener();
  TermMacIpTable();
  ReleaseTrapStore();
  return 0;
}
