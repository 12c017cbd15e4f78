#pragma once
// The boot state of every client, kept in memory so that most requests are
// decided without the database: whether CLIENTS holds the client's MAC, and
// whether PENDING holds a LOGIN or BOOT update for it. A client without such
// an update boots locally and one the database does not know gets no reply,
// as the database would decide; a client with one is decided on the
// database, which reads and writes its rows and status files for each boot.
// Read by the request threads while one other thread brings it up to date.
#include <cstddef>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "services/dbif/VoskRecords.h"
#include "services/pxeproxy/mac_key.h"

class BootClients {
 public:
  enum class State {
    unknown,  // not in CLIENTS
    local,    // known, without a LOGIN or BOOT update
    image,    // known, with a LOGIN or BOOT update: decided on the database
  };

  State Find(const MacKey& key) const;
  // Every client, in place of those held.
  void Replace(const std::vector<tag_BOOTCLIENT>& clients);
  // The changed clients' states, taken in order.
  void Apply(const std::vector<tag_BOOTCLIENT>& clients);
  std::size_t size() const;

 private:
  using Table = std::unordered_map<MacKey, bool, MacKeyHash>;  // known clients: with an image boot
  static void Put(Table& table, const tag_BOOTCLIENT& client);

  mutable std::shared_mutex mutex_;
  Table known_;
};
