/*
 * Keeps each sender's traps in a deque, oldest at the front, and keeps the byte estimate of all of
 * them in totalBytes_. fronts_ holds one (order, address) pair per sender that holds traps, ranked
 * by the global arrival counter, so its first entry names the sender with the oldest trap overall.
 * Each change of a deque's front goes between Unlink and Link to keep that set right. Hold
 * enforces both bounds by dropping fronts, and covered counts a prefix of the deque that
 * TakeCovered removes.
 */
#include "mgmt/service/trap/HeldTraps.h"

#include <variant>

namespace {

// Counts capacity, not size, since reserved elements take memory too.
std::size_t OidBytes(const tolmira::snmp::Oid& oid) { return oid.capacity() * sizeof(std::uint32_t); }

// Only the alternatives that own heap storage add bytes; any other counts 0, its room already
// inside the VarBind.
std::size_t ValueBytes(const tolmira::snmp::Value& value) {
  if (const auto* text = std::get_if<tolmira::snmp::OctetString>(&value)) return text->capacity();
  if (const auto* oid = std::get_if<tolmira::snmp::Oid>(&value)) return OidBytes(*oid);
  if (const auto* other = std::get_if<tolmira::snmp::OtherValue>(&value)) return other->bytes.capacity();
  return 0;
}

}  // namespace

// Adds the record, the heap parts of the enterprise identifier and community, the bindings array
// by capacity, then each binding's name and value contents.
std::size_t HeldTraps::TrapBytes(const tolmira::snmp::Trap& trap) {
  std::size_t bytes = sizeof(Held) + OidBytes(trap.enterprise) + trap.community.capacity() +
                      trap.bindings.capacity() * sizeof(tolmira::snmp::VarBind);
  for (const tolmira::snmp::VarBind& binding : trap.bindings) bytes += OidBytes(binding.name) + ValueBytes(binding.value);
  return bytes;
}

std::size_t HeldTraps::Hold(std::uint32_t address, tolmira::snmp::Trap trap, std::int32_t received,
                            Clock::time_point arrived) {
  Sender& sender = senders_[address];
  const std::size_t bytes = TrapBytes(trap);
  // Read before the push: only a sender that held nothing gets a new pair in fronts_, since for
  // the others the front stays the same.
  const bool first = sender.traps.empty();
  // nextOrder_ ranks every trap uniquely across senders, so fronts_ never holds two equal pairs.
  sender.traps.push_back({std::move(trap), received, arrived, nextOrder_++, bytes});
  if (first) Link(address, sender);
  totalBytes_ += bytes;

  std::size_t dropped = 0;
  // One push exceeds the sender's bound by at most one, so one drop restores it: with 4096 held,
  // the 4097th drops the oldest.
  if (sender.traps.size() > kPerSender) {
    DropOldest(address, sender);
    ++dropped;
  }
  // Drops across senders, oldest first, the trap just held included; an empty fronts_ ends the
  // loop.
  while (totalBytes_ > kTotalBytes && !fronts_.empty()) {
    const std::uint32_t oldest = fronts_.begin()->second;
    DropOldest(oldest, senders_.at(oldest));
    ++dropped;
  }
  return dropped;
}

std::size_t HeldTraps::Count(std::uint32_t address) const {
  const auto found = senders_.find(address);
  return found == senders_.end() ? 0 : found->second.traps.size();
}

void HeldTraps::Cover(std::uint32_t address) {
  if (const auto found = senders_.find(address); found != senders_.end()) {
    found->second.covered = found->second.traps.size();
  }
}

std::vector<HeldTraps::Held> HeldTraps::TakeCovered(std::uint32_t address) {
  std::vector<Held> taken;
  const auto found = senders_.find(address);
  // An unknown sender or one with nothing covered gets an empty vector and fronts_ is left alone.
  if (found == senders_.end() || found->second.covered == 0) return taken;
  Sender& sender = found->second;
  // The front changes as covered traps leave, so the pair goes first and Link re-adds one for the
  // new front, if any remains.
  Unlink(address, sender);
  taken.reserve(sender.covered);
  // Counting covered down to 0 leaves the next Cover to start afresh.
  for (; sender.covered > 0; --sender.covered) {
    totalBytes_ -= sender.traps.front().bytes;
    taken.push_back(std::move(sender.traps.front()));
    sender.traps.pop_front();
  }
  Link(address, sender);
  return taken;
}

void HeldTraps::Uncover(std::uint32_t address) {
  if (const auto found = senders_.find(address); found != senders_.end()) found->second.covered = 0;
}

std::size_t HeldTraps::DropArrivedBefore(std::uint32_t address, Clock::time_point limit) {
  const auto found = senders_.find(address);
  if (found == senders_.end()) return 0;
  std::size_t dropped = 0;
  // Stops at the first trap not before limit; DropOldest counts each drop for the sender.
  while (!found->second.traps.empty() && found->second.traps.front().arrived < limit) {
    DropOldest(address, found->second);
    ++dropped;
  }
  return dropped;
}

std::size_t HeldTraps::TakeDroppedCount(std::uint32_t address) {
  const auto found = senders_.find(address);
  if (found == senders_.end()) return 0;
  const std::size_t dropped = found->second.dropped;
  // Reset on reading, so each drop is reported once.
  found->second.dropped = 0;
  return dropped;
}

std::size_t HeldTraps::Forget(std::uint32_t address) {
  const auto found = senders_.find(address);
  if (found == senders_.end()) return 0;
  // Unlinked before the erase so fronts_ keeps no pair for a gone sender; its dropped tally goes
  // with the entry.
  Unlink(address, found->second);
  const std::size_t held = found->second.traps.size();
  for (const Held& trap : found->second.traps) totalBytes_ -= trap.bytes;
  senders_.erase(found);
  return held;
}

void HeldTraps::DropOldest(std::uint32_t address, Sender& sender) {
  Unlink(address, sender);
  totalBytes_ -= sender.traps.front().bytes;
  sender.traps.pop_front();
  // The front was the first covered trap, if any were covered, so covered shrinks with it.
  if (sender.covered > 0) --sender.covered;
  ++sender.dropped;
  Link(address, sender);
}

void HeldTraps::Unlink(std::uint32_t address, const Sender& sender) {
  // Erases by the current front's pair, so it must run before the front changes.
  if (!sender.traps.empty()) fronts_.erase({sender.traps.front().order, address});
}

void HeldTraps::Link(std::uint32_t address, const Sender& sender) {
  if (!sender.traps.empty()) fronts_.insert({sender.traps.front().order, address});
}
