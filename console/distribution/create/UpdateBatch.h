#pragma once
// A distribution's pending updates, sent to the database server a batch of
// clients at a time (IDatabaseComponent::SetPendingUpdateBatch). Each batch
// is one transaction in which each client's updates stand together or not
// at all, so a distribution broken off at any moment (the console killed,
// the connection lost) leaves every client with all of its updates or none,
// and a distribution to thousands of clients commits a few dozen times
// instead of once per update.
//
//   UpdateBatch batch;
//   for (...) { batch.Add(updatesOfTheClient); if (batch.Full()) { batch.Send(database, db); ...; batch.Clear(); } }
#include <cstddef>
#include <list>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/time/datetime.h"

namespace quillane::distribution {

// The clients of one transaction.
inline constexpr std::size_t kClientsPerBatch = 250;

// The pending update of `package` for the client `mac`, run as the wizard's
// when choice says (kWhenNow, kWhenAtDate at `scheduleTime`, kWhenNextBoot).
tag_UPDATEINFO NewUpdate(const std::wstring& mac, const std::wstring& package, int whenChoice,
                         const tolmira::time::DateTime& scheduleTime);

class UpdateBatch {
 public:
  explicit UpdateBatch(std::size_t clients = kClientsPerBatch);

  // Adds one client's updates, in the order it gets them.
  void Add(std::list<tag_UPDATEINFO> updates);
  bool Full() const { return clients_.size() >= capacity_; }
  bool Empty() const { return clients_.empty(); }
  std::size_t Size() const { return clients_.size(); }

  // Writes the batch: false when nothing of it was written (the server's
  // last-error text says why). Otherwise each client's outcome is in
  // Clients(), in the order they were added.
  bool Send(IDatabaseComponent& database, DbConnection* db);
  const std::list<CLIENTUPDATES>& Clients() const { return clients_; }

  // Empties it for the next batch.
  void Clear() { clients_.clear(); }

 private:
  std::size_t capacity_;
  std::list<CLIENTUPDATES> clients_;
};

}  // namespace quillane::distribution
