#include "mgmt/service/trap/SenderQueries.h"

#include <system_error>
#include <utility>

#include "mgmt/service/discovery/UnitMac.h"
#include "mgmt/snmp/log/ManagementLog.h"

namespace {

// Past this many remembered senders, those whose time is up are forgotten.
constexpr std::size_t kSilentPruneAbove = 1024;

}  // namespace

SenderQueries::SenderQueries(Answer answer) : answer_(std::move(answer)) {}

SenderQueries::~SenderQueries() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
    queries_.clear();
    senders_.clear();
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void SenderQueries::Ask(const tolmira::snmp::Trap& trap, std::uint32_t address, InitCopy parameters) {
  const std::lock_guard guard(lock_);
  if (stopping_) return;
  if (const auto silent = silentUntil_.find(address); silent != silentUntil_.end()) {
    if (Clock::now() < silent->second) {
      answer_(trap, address, std::nullopt);
      return;
    }
    silentUntil_.erase(silent);
  }
  const auto [found, fresh] = senders_.try_emplace(address);
  Sender& sender = found->second;
  if (!sender.running) {
    // No query has been made yet: the one waiting answers this trap too.
    sender.asked.push_back(trap);
    if (fresh) Queue(address, std::move(parameters));
    return;
  }
  sender.next.push_back(trap);
  sender.nextParameters = std::move(parameters);
}

void SenderQueries::Queue(std::uint32_t address, InitCopy parameters) {
  queries_.push_back({address, std::move(parameters)});
  // Every query gets a thread of its own while there are fewer than the
  // most: a query never waits for another sender's to end.
  if (queries_.size() > idle_ && threads_.size() < kMaxQueries) {
    try {
      threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
      DebugLog("SenderQueries: no thread for a MAC query; it waits for one");
    }
  }
  queued_.notify_one();
}

void SenderQueries::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    ++idle_;
    queued_.wait(guard, [this] { return stopping_ || !queries_.empty(); });
    --idle_;
    if (stopping_) return;
    Query query = std::move(queries_.front());
    queries_.pop_front();
    senders_[query.address].running = true;
    guard.unlock();
    ErrorStruct err{};
    const std::optional<MacAddress> mac = AskUnitMac(query.address, query.parameters.get(), &err);
    guard.lock();
    if (stopping_) return;
    Answered(query.address, mac);
  }
}

void SenderQueries::Answered(std::uint32_t address, const std::optional<MacAddress>& mac) {
  const auto found = senders_.find(address);
  if (found == senders_.end()) return;
  Sender& sender = found->second;
  for (const tolmira::snmp::Trap& trap : sender.asked) answer_(trap, address, mac);
  if (!mac) {
    // Remembered as silent: the traps that came meanwhile are not asked for.
    for (const tolmira::snmp::Trap& trap : sender.next) answer_(trap, address, std::nullopt);
    const Clock::time_point now = Clock::now();
    ForgetOldSilence(now);
    silentUntil_[address] = now + kSilentMemory;
    senders_.erase(found);
    return;
  }
  if (sender.next.empty()) {
    senders_.erase(found);
    return;
  }
  sender.asked = std::move(sender.next);
  sender.next.clear();
  sender.running = false;
  InitCopy parameters = std::move(*sender.nextParameters);
  sender.nextParameters.reset();
  Queue(address, std::move(parameters));
}

void SenderQueries::ForgetOldSilence(Clock::time_point now) {
  if (silentUntil_.size() < kSilentPruneAbove) return;
  std::erase_if(silentUntil_, [now](const auto& entry) { return entry.second <= now; });
}
