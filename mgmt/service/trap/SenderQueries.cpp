/*
 * Runs the MAC queries on a pool of threads that grows up to kMaxQueries, with lock_ guarding
 * every member. Ask holds the traps and queues each sender that has no query waiting or running;
 * TakeQuery gives a queued sender to a thread, which covers its held traps, asks without the lock,
 * then stores the covered traps through store_ (Answered) or schedules a retry in retries_
 * (Unanswered). The retry clock thread moves due retries back into lanes. The flags waiting and
 * running keep a sender in at most one of a lane, retries_ or a query in hand.
 */
#include "mgmt/service/trap/SenderQueries.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "mgmt/service/discovery/UnitMac.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::format;

// Past this many senders remembered for their answers, those whose answer
// is too old to count are forgotten.
constexpr std::size_t kAnsweredPruneAbove = 65536;

// With 256 and 64 this leaves 192 threads for new and unanswered senders together.
constexpr std::size_t kQueriesForUnanswering = SenderQueries::kMaxQueries - SenderQueries::kKeptForAnswering;

void Log(const std::string& text) { DebugLog(text.c_str()); }

// The pause before the next query of a sender whose last `failures`
// queries went unanswered.
std::chrono::seconds RetryDelay(int failures) {
  std::chrono::seconds delay = SenderQueries::kFirstRetry;
  // Doubles from kFirstRetry: 1, 2, 3 failures give 1, 2, 4 s; from 6 failures on it stays at 32
  // s.
  for (int i = 1; i < failures && delay < SenderQueries::kLongestRetry; ++i) delay *= 2;
  return std::min(delay, SenderQueries::kLongestRetry);
}

}  // namespace

SenderQueries::SenderQueries(Store store, Drop drop)
    : store_(std::move(store)), drop_(std::move(drop)), retryClock_([this] { RunRetryClock(); }) {}

SenderQueries::~SenderQueries() {
  {
    const std::lock_guard guard(lock_);
    // Set under the lock so each thread sees it when woken; joining waits for queries still
    // asking.
    stopping_ = true;
  }
  queued_.notify_all();
  retryDue_.notify_all();
  retryClock_.join();
  for (std::thread& thread : threads_) thread.join();
}

void SenderQueries::Ask(std::vector<Handed>& traps, const std::shared_ptr<const InitCopy>& parameters) {
  const Clock::time_point now = Clock::now();
  // Taken before the lock, so all traps of one call share one arrival time.
  const auto received = static_cast<std::int32_t>(std::time(nullptr));
  const std::lock_guard guard(lock_);
  if (stopping_) return;
  std::size_t dropped = 0;
  for (Handed& handed : traps) {
    // Holding may drop traps of other senders for room; the drops are reported together below.
    dropped += held_.Hold(handed.address, std::move(handed.trap), received, now);
    Sender& sender = senders_[handed.address];
    // The latest parameters replace older ones; a query takes them when it starts.
    sender.parameters = parameters;
    // Otherwise the query in hand ends, or the one waiting starts, after
    // this trap arrived: the next one covers it.
    if (!sender.running && !sender.waiting) Queue(handed.address, sender, now);
  }
  Dropped(dropped);
}

bool SenderQueries::Answers(std::uint32_t address, Clock::time_point now) const {
  const auto found = answeredAt_.find(address);
  return found != answeredAt_.end() && now - found->second < kAnsweringFor;
}

void SenderQueries::Queue(std::uint32_t address, Sender& sender, Clock::time_point now) {
  // A sender answered within kAnsweringFor goes first; otherwise no failures in a row means kNew.
  const Lane lane = Answers(address, now) ? kAnswering : sender.failures == 0 ? kNew : kUnanswered;
  lanes_[lane].push_back(address);
  sender.waiting = true;
  WakeForTakeable();
}

std::size_t SenderQueries::Takeable() const {
  const std::size_t unanswering = lanes_[kNew].size() + lanes_[kUnanswered].size();
  // room clamps at 0; with 190 running, room is 2, so of 5 queued new or unanswered senders only 2
  // count.
  const std::size_t room = kQueriesForUnanswering - std::min(runningUnanswering_, kQueriesForUnanswering);
  return lanes_[kAnswering].size() + std::min(unanswering, room);
}

void SenderQueries::WakeForTakeable() {
  const std::size_t takeable = Takeable();
  if (takeable == 0) return;
  if (idle_ > 0) queued_.notify_one();
  // Every query that may run gets a thread of its own while there are fewer
  // than the most: it never waits for another sender's to end.
  if (takeable <= idle_ || threads_.size() >= kMaxQueries) return;
  try {
    threads_.emplace_back([this] { Run(); });
  } catch (const std::system_error&) {
    // The query stays queued for a thread that frees up or starts later.
    Log("SenderQueries: no thread for a MAC query; it waits for one");
  }
}

std::optional<SenderQueries::Query> SenderQueries::TakeQuery() {
  for (const Lane lane : {kAnswering, kNew, kUnanswered}) {
    // Once new and unanswered queries fill their share, the break skips both later lanes.
    if (lane != kAnswering && runningUnanswering_ >= kQueriesForUnanswering) break;
    while (!lanes_[lane].empty()) {
      const std::uint32_t address = lanes_[lane].front();
      lanes_[lane].pop_front();
      senders_.at(address).waiting = false;
      // No traps left means nothing to ask for, so the sender is dropped from senders_.
      if (held_.Count(address) == 0) {
        // Its traps were dropped to make room for others' meanwhile.
        Forget(address);
        continue;
      }
      if (lane != kAnswering) ++runningUnanswering_;
      // A thread that ended a query of one lane and takes one of another
      // leaves the slot it freed to an idle one.
      WakeForTakeable();
      return Query{address, lane};
    }
  }
  return std::nullopt;
}

void SenderQueries::QueueDueRetries(Clock::time_point now) {
  // Ordered by due time, so every retry due by now is queued in one pass.
  while (!retries_.empty() && retries_.begin()->first <= now) {
    const std::uint32_t address = retries_.begin()->second;
    retries_.erase(retries_.begin());
    Sender& sender = senders_.at(address);
    sender.waiting = false;
    if (held_.Count(address) == 0) {
      Forget(address);
    } else {
      Queue(address, sender, now);
    }
  }
}

void SenderQueries::RunRetryClock() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    QueueDueRetries(Clock::now());
    if (retries_.empty()) {
      retryDue_.wait(guard);
    } else {
      // Copied, since the entry may be erased while this waits.
      const Clock::time_point due = retries_.begin()->first;  // the entry may go while this waits
      retryDue_.wait_until(guard, due);
    }
  }
}

void SenderQueries::Run() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    const std::optional<Query> query = TakeQuery();
    if (!query) {
      // idle_ counts threads waiting on queued_; WakeForTakeable reads it to choose between waking
      // one and starting one.
      ++idle_;
      queued_.wait(guard);
      --idle_;
      continue;
    }
    Sender& sender = senders_.at(query->address);
    sender.running = true;
    // Covered under the lock, so traps handed over during the query fall behind the covered
    // prefix, and running keeps Ask from queueing the sender again.
    held_.Cover(query->address);
    // A copy, so the query can use it unlocked even if Ask replaces sender.parameters.
    InitCopy parameters = *sender.parameters;
    guard.unlock();
    ErrorStruct err{};
    const std::optional<MacAddress> mac = AskUnitMac(query->address, parameters.get(), &err);
    guard.lock();
    // The share is freed before the stopping check so the count stays right for every query.
    if (query->lane != kAnswering) --runningUnanswering_;
    if (stopping_) return;
    if (mac) {
      Answered(query->address, *mac, Clock::now());
    } else {
      Unanswered(query->address, Clock::now());
    }
  }
}

void SenderQueries::Answered(std::uint32_t address, const MacAddress& mac, Clock::time_point now) {
  RememberAnswer(address, now);
  Sender& sender = senders_.at(address);
  sender.running = false;
  sender.failures = 0;
  LogDropped(address);
  // Store calls come oldest first, under the lock.
  for (const HeldTraps::Held& held : held_.TakeCovered(address)) store_(held.trap, address, mac, held.received);
  if (held_.Count(address) == 0) {
    Forget(address);
    return;
  }
  // Just remembered as answering, so it goes to the kAnswering lane.
  Queue(address, sender, now);  // for the traps that came meanwhile
}

void SenderQueries::Unanswered(std::uint32_t address, Clock::time_point now) {
  const std::string ip = IpToText(address);
  Log(format("ProcessTrap: GetMacAddress Failure on IP: %s", ip));
  Sender& sender = senders_.at(address);
  sender.running = false;
  ++sender.failures;
  held_.Uncover(address);
  // Uncovered first; then traps held longer than kHoldLimit are dropped and reported.
  Dropped(held_.DropArrivedBefore(address, now - kHoldLimit));
  LogDropped(address);
  if (held_.Count(address) == 0) {
    Forget(address);
    return;
  }
  const std::chrono::seconds delay = RetryDelay(sender.failures);
  Log(format("ProcessTrap: %u traps of %s held, asked again in %d s", static_cast<unsigned>(held_.Count(address)), ip,
             static_cast<int>(delay.count())));
  // Only a retry sooner than all others wakes the clock; otherwise it already waits until an
  // earlier time.
  const bool soonest = retries_.empty() || now + delay < retries_.begin()->first;
  retries_.emplace(now + delay, address);
  sender.waiting = true;
  if (soonest) retryDue_.notify_one();
}

void SenderQueries::RememberAnswer(std::uint32_t address, Clock::time_point now) {
  // Prunes only past the threshold, removing answers older than kAnsweringFor; if all are recent
  // the map keeps growing.
  if (answeredAt_.size() >= kAnsweredPruneAbove) {
    std::erase_if(answeredAt_, [now](const auto& entry) { return now - entry.second >= kAnsweringFor; });
  }
  answeredAt_[address] = now;
}

void SenderQueries::Forget(std::uint32_t address) {
  // Logged before held_.Forget erases the sender's dropped tally.
  LogDropped(address);
  Dropped(held_.Forget(address));
  senders_.erase(address);
}

void SenderQueries::Dropped(std::size_t count) {
  if (count > 0) drop_(count);
}

void SenderQueries::LogDropped(std::uint32_t address) {
  const std::size_t dropped = held_.TakeDroppedCount(address);
  if (dropped == 0) return;
  Log(format("ProcessTrap: %u held traps of %s dropped unstored (more held than the limit, or held over %d s)",
             static_cast<unsigned>(dropped), IpToText(address), static_cast<int>(kHoldLimit.count())));
}
