#pragma once
// What a running transfer tells the listener about its moves (each
// acknowledgement that acknowledged something new), so that the listener
// can tell whether it keeps its place (transfer_slots.h). The transfer's
// thread notes the moves; the listener's thread reads a holder from them.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/tftp/transfer_slots.h"

namespace tolmira::tftp {

class TransferMoves {
 public:
  // A transfer started at `start` that falls silent when its client has
  // not answered for `silence`.
  TransferMoves(SlotClock::time_point start, SlotClock::duration silence);

  // The transfer's thread: its client acknowledged something new at `now`.
  void moved(SlotClock::time_point now);

  // The listener's thread: the transfer as the decision sees it.
  SlotHolder holder(std::uint32_t client) const;

 private:
  using Ticks = SlotClock::rep;

  SlotClock::duration silence_;
  // The transfer's thread only: the times of the last kPaceMoves moves, in
  // a ring, and how many moves there were.
  std::array<SlotClock::time_point, kPaceMoves> recent_{};
  std::size_t moves_ = 0;
  // Written by the transfer's thread, read by the listener's.
  std::atomic<bool> acknowledged_{false};
  std::atomic<Ticks> silentFrom_;
  std::atomic<Ticks> paceMark_;
};

}  // namespace tolmira::tftp
