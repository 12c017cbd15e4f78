/*
 * Works out when reconciliation updates are due from the immediate flag and the stored reconcile
 * time.
 */
#include "services/dbif/operations/ReconcileTime.h"

#include <tuple>

using tolmira::time::DateTime;

ReconcileTime NextReconcileTime(const DateTime& now, std::int32_t immediate, DBTIME reconcileTime) {
  const DateTime at = DateTime::from_time_t(reconcileTime);
  if (immediate != 0 || !at.is_valid()) return {now, true};
  // Only RECONCILETIME's time of day is used: at 14:00, a stored 03:30 gives 03:30 tomorrow.
  const DateTime today(now.year(), now.month(), now.day(), at.hour(), at.minute(), at.second());
  const bool notEarlier = std::make_tuple(at.hour(), at.minute(), at.second()) >=
                          std::make_tuple(now.hour(), now.minute(), now.second());
  return {notEarlier ? today : today + tolmira::time::Span(1, 0, 0, 0), false};
}
