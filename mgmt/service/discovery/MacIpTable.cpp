/*
 * Keeps one process-wide table, reached through Table(), whose mutex guards the MAC-to-address
 * map, the queue of new units and two flags. Init and Term reset everything and switch whether
 * entries are taken. Begin and EndDiscoveryPass bracket a pass, and only while one runs do
 * AddMacIpToTable and PreloadMacIp also queue the MAC. GetNextDiscoveredUnit drains the queue in
 * MAC order.
 */
#include "mgmt/service/discovery/MacIpTable.h"

#include <ctime>
#include <map>
#include <mutex>

namespace {

// std::array compares its bytes in order as unsigned values.
using AddressMap = std::map<MacAddress, std::uint32_t>;

struct MacIpTable {
  std::mutex lock;
  bool initialised = false;
  bool running = false;
  AddressMap addresses;
  // The queue is a map, so a MAC is queued once per pass with the first address seen there, while
  // addresses keeps the latest one.
  AddressMap queue;
};

MacIpTable& Table() {
  static MacIpTable table;
  return table;
}

// Under the lock: the new unit is queued while a pass runs.
void QueueWhileRunning(MacIpTable& table, const MacAddress& mac, std::uint32_t address) {
  if (table.running) table.queue.emplace(mac, address);
}

// Empties the table and the queue, ends any pass and sets whether entries
// are taken.
void Reset(bool initialised) {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  table.addresses.clear();
  table.queue.clear();
  table.running = false;
  table.initialised = initialised;
}

}  // namespace

void InitMacIpTable() { Reset(true); }

void TermMacIpTable() { Reset(false); }

void ClearMacIpTable() {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  table.addresses.clear();
  table.queue.clear();
}

int AddMacIpToTable(const MacAddress& mac, std::uint32_t address, std::int32_t) {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  if (!table.initialised) return 0;
  table.addresses.insert_or_assign(mac, address);
  QueueWhileRunning(table, mac, address);
  return 1;
}

int PreloadMacIp(const MacAddress& mac, std::uint32_t address, std::int32_t) {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  // A MAC already present makes emplace fail, so it is neither updated nor queued.
  if (!table.initialised || !table.addresses.emplace(mac, address).second) return 0;
  QueueWhileRunning(table, mac, address);
  return 1;
}

int LookupMacIp(const MacAddress& mac, std::uint32_t* address, std::int32_t* time) {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  // Lookups do not check initialised. After TermMacIpTable the table is empty, so they return 0.
  const auto found = table.addresses.find(mac);
  if (found == table.addresses.end()) return 0;
  *address = found->second;
  *time = static_cast<std::int32_t>(std::time(nullptr));
  return 1;
}

int GetNextDiscoveredUnit(MacAddress* mac, std::uint32_t* address) {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  if (table.queue.empty()) return table.running ? 2 : 3;
  const auto first = table.queue.begin();
  *mac = first->first;
  *address = first->second;
  table.queue.erase(first);
  return 1;
}

void BeginDiscoveryPass() {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  // The queue is emptied so that units of an earlier pass are not handed out again.
  table.queue.clear();
  table.running = true;
}

void EndDiscoveryPass() {
  MacIpTable& table = Table();
  const std::lock_guard guard(table.lock);
  table.running = false;
}
