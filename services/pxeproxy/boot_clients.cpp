/*
 * Holds the known clients in a map behind a shared mutex. Find reads under a shared lock, Replace
 * builds a whole new table and swaps it in, and Apply edits the live table in place. Both writers
 * go through Put.
 */
#include "services/pxeproxy/boot_clients.h"

#include <mutex>
#include <utility>

BootClients::State BootClients::Find(const MacKey& key) const {
  const std::shared_lock lock(mutex_);
  const auto found = known_.find(key);
  if (found == known_.end()) return State::unknown;
  // The stored value is the client's IMAGEBOOT flag: true gives image, false gives local.
  return found->second ? State::image : State::local;
}

void BootClients::Put(Table& table, const tag_BOOTCLIENT& client) {
  // A MAC that no request can carry needs no place.
  const auto key = MacKeyOfText(client.CLMACADD);
  if (!key) return;
  if (client.KNOWN) {
    table[*key] = client.IMAGEBOOT;
  } else {
    table.erase(*key);
  }
}

void BootClients::Replace(const std::vector<tag_BOOTCLIENT>& clients) {
  // Building the table before taking the lock keeps readers answered from the old table until the
  // move.
  Table table;
  table.reserve(clients.size());
  for (const tag_BOOTCLIENT& client : clients) Put(table, client);
  const std::unique_lock lock(mutex_);
  known_ = std::move(table);
}

void BootClients::Apply(const std::vector<tag_BOOTCLIENT>& clients) {
  const std::unique_lock lock(mutex_);
  for (const tag_BOOTCLIENT& client : clients) Put(known_, client);
}

std::size_t BootClients::size() const {
  const std::shared_lock lock(mutex_);
  return known_.size();
}
