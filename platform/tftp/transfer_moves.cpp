/*
 * Lets the listener's thread build a SlotHolder while the transfer's thread keeps noting moves:
 * each value the listener reads is an atomic tick count or flag. The values are when the transfer
 * falls silent, whether its client ever acknowledged, and the time of its kPaceMoves-th last move.
 */
#include "platform/tftp/transfer_moves.h"

namespace tolmira::tftp {

namespace {

SlotClock::time_point FromTicks(SlotClock::rep ticks) { return SlotClock::time_point(SlotClock::duration(ticks)); }

}  // namespace

TransferMoves::TransferMoves(SlotClock::time_point start, SlotClock::duration silence)
    : silence_(silence),
      silentFrom_((start + silence).time_since_epoch().count()),
      paceMark_(start.time_since_epoch().count()) {}

void TransferMoves::moved(SlotClock::time_point now) {
  // The oldest of the ring is the kPaceMoves-th last move once it is full.
  recent_[moves_ % kPaceMoves] = now;
  ++moves_;
  // Until the ring is full, the pace mark stays at the transfer's start.
  if (moves_ >= kPaceMoves) paceMark_ = recent_[moves_ % kPaceMoves].time_since_epoch().count();
  silentFrom_ = (now + silence_).time_since_epoch().count();
  acknowledged_ = true;
}

SlotHolder TransferMoves::holder(std::uint32_t client) const {
  return {client, acknowledged_.load(), FromTicks(silentFrom_.load()), FromTicks(paceMark_.load())};
}

}  // namespace tolmira::tftp
