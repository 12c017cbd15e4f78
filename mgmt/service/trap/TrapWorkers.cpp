/*
 * Runs kWorkers threads, each draining its own TrapQueue, while the listener calls Dispatch, which
 * picks the queue from the sender's agent address. Each drained batch is checked by
 * BeginProcessTrap against one copy of the stored parameters. Traps that pass go to SenderQueries,
 * whose first callback finishes each one with the MAC it got; the others count as processed at
 * once. processed_ fires once per trap on the worker path and on the first callback, and once for
 * each of the count traps the second callback reports.
 */
#include "mgmt/service/trap/TrapWorkers.h"

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/service/trap/ProcessTrap.h"
#include "mgmt/snmp/log/ManagementLog.h"

namespace {

std::uint32_t AgentOf(const tolmira::snmp::Trap& trap) {
  std::uint32_t address = 0;
  // The four octets are copied as they stand, so the result stays in network byte order.
  std::memcpy(&address, trap.agentAddress.octets.data(), sizeof address);
  return address;
}

}  // namespace

TrapWorkers::TrapWorkers(std::function<void()> processed)
    : processed_(std::move(processed)),
      queries_(
          [this](const tolmira::snmp::Trap& trap, std::uint32_t address, const MacAddress& mac, std::int32_t received) {
            FinishProcessTrap(trap.genericTrap, trap.specificTrap, address, trap.bindings, mac, received);
            processed_();
          },
          [this](std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) processed_();
          }) {
  // All Worker records exist before any thread starts, so Stop sees the full vector even when a
  // later thread fails; each thread keeps a reference to a record that the unique_ptr keeps in
  // place.
  for (std::size_t i = 0; i < kWorkers; ++i) workers_.push_back(std::make_unique<Worker>());
  try {
    for (const auto& worker : workers_) worker->thread = std::thread([this, &worker = *worker] { Run(worker); });
  } catch (...) {
    Stop();
    throw;
  }
}

TrapWorkers::~TrapWorkers() { Stop(); }

std::size_t TrapWorkers::WorkerOf(std::uint32_t agent) {
  // Neighbouring addresses, as a site's terminals have, go to neighbouring
  // workers.
  return ntohl(agent) % kWorkers;
}

bool TrapWorkers::Dispatch(const tolmira::snmp::Trap& trap) {
  return workers_[WorkerOf(AgentOf(trap))]->queue.EnqueueTrap(trap);
}

void TrapWorkers::Stop() {
  // The flag is set before the queues close, so a worker woken with a batch in hand returns
  // without processing it.
  stopping_ = true;
  for (const auto& worker : workers_) worker->queue.Close();
  for (const auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

void TrapWorkers::Run(Worker& worker) {
  std::vector<tolmira::snmp::Trap> waiting;
  std::vector<SenderQueries::Handed> handed;
  while (worker.queue.AwaitTraps(waiting)) {
    if (stopping_) return;
    // The traps that waited are processed as one: with the parameters
    // stored now, handed to the queries at once.
    std::optional<InitCopy> stored = StoredParameters();
    // Null when no parameters are stored, and BeginProcessTrap then gets null; the shared copy
    // keeps the parameters alive for the queries after the batch.
    const auto parameters = stored ? std::make_shared<const InitCopy>(std::move(*stored)) : nullptr;
    handed.clear();
    for (tolmira::snmp::Trap& trap : waiting) {
      DebugLog("Dequeueing Trap");
      const std::uint32_t address = AgentOf(trap);
      if (!BeginProcessTrap(trap.genericTrap, trap.specificTrap, address, parameters.get())) {
        processed_();
        continue;
      }
      handed.push_back({std::move(trap), address});
    }
    if (!handed.empty()) queries_.Ask(handed, parameters);
  }
}
