/*
 * Turns a wizard when-choice into a pending update record, and gathers the clients' update lists
 * into a batch that is handed to the database component in one call.
 */
#include "console/distribution/create/UpdateBatch.h"

#include <utility>

#include "console/distribution/DistributionIds.h"

namespace quillane::distribution {
namespace {

// The update type of a when choice: now, at a date, at the next boot.
int UpdateType(int whenChoice) {
  // Any choice other than at-date or next-boot, kWhenNow included, becomes an on-demand update.
  switch (whenChoice) {
    case kWhenAtDate:
      return UPDATE_SCHEDULED;
    case kWhenNextBoot:
      return UPDATE_LOGIN;
    default:
      return UPDATE_DEMAND;
  }
}

}  // namespace

tag_UPDATEINFO NewUpdate(const std::wstring& mac, const std::wstring& package, int whenChoice,
                         const tolmira::time::DateTime& scheduleTime) {
  tag_UPDATEINFO update;
  update.CLMACADD = mac;
  update.SWPKGNAM = package;
  update.UPDTYPE = UpdateType(whenChoice);
  // The schedule time is copied only for at-date updates, and MAXPOST is always 0.
  if (whenChoice == kWhenAtDate) update.SCHDATETIME = scheduleTime;
  update.MAXPOST = 0;
  return update;
}

UpdateBatch::UpdateBatch(std::size_t clients) : capacity_(clients) {}

void UpdateBatch::Add(std::list<tag_UPDATEINFO> updates) {
  CLIENTUPDATES& client = clients_.emplace_back();
  client.UPDATES = std::move(updates);
}

bool UpdateBatch::Send(IDatabaseComponent& database, DbConnection* db) {
  // Passes the list itself, so each client's outcome can be read back through Clients().
  return database.SetPendingUpdateBatch(db, &clients_) != FALSE;
}

}  // namespace quillane::distribution
