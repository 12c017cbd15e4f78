/*
 * Limits log lines for each kind with its own bucket of allowed lines. A bucket is created full
 * the first time its kind is seen and is refilled by the time elapsed, all under one mutex.
 */
#include "services/common/service_log_rate.h"

#include <algorithm>
#include <utility>

#include "platform/text/format.h"

ServiceLogRate::ServiceLogRate(Bound bound, std::function<Clock::time_point()> now)
    : bound_(bound), now_(std::move(now)) {}

std::optional<std::size_t> ServiceLogRate::admit(int kind) {
  const Clock::time_point now = now_();
  std::lock_guard lock(mutex_);
  auto [found, added] = kinds_.try_emplace(kind, Kind{bound_.burst, now, 0});
  Kind& bucket = found->second;
  // A line more for each `every` that passed, up to the burst.
  const auto earned = (now - bucket.refilled) / bound_.every;
  if (earned > 0) {
    bucket.lines = std::min(bound_.burst, bucket.lines + static_cast<std::size_t>(earned));
    // A full bucket restarts its refill clock at now, so idle time beyond the burst is not saved
    // up. Otherwise the clock advances by whole periods and keeps the remainder. Example: with a 6
    // s period, 14 s elapsed earns 2 lines, moves refilled by 12 s, and carries 2 s over.
    bucket.refilled = bucket.lines == bound_.burst ? now : bucket.refilled + earned * bound_.every;
  }
  if (bucket.lines == 0) {
    ++bucket.left_out;
    return std::nullopt;
  }
  --bucket.lines;
  // Hands back the count left out and resets it, so the admitted line reports that count once.
  return std::exchange(bucket.left_out, 0);
}

std::wstring ServiceLogRate::with_left_out(std::wstring_view line, std::size_t left_out) {
  if (left_out == 0) return std::wstring(line);
  return tolmira::text::format(L"%s (%u more like it left out since the last one logged)", line,
                               left_out);
}
