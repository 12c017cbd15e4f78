// What a transfer tells of its moves: when it falls silent, and the mark of
// its pace (its fourth-last move, its start before it made four).
#include "platform/tftp/transfer_moves.h"

#include <gtest/gtest.h>

namespace tolmira::tftp {
namespace {

using namespace std::chrono_literals;

TEST(TransferMoves, SilenceCountsFromTheLastMoveAndThePaceFromTheFourthLast) {
  const SlotClock::time_point start{100s};
  TransferMoves moves(start, 2s);
  SlotHolder holder = moves.holder(7);
  EXPECT_EQ(holder.client, 7u);
  EXPECT_FALSE(holder.acknowledged);
  EXPECT_EQ(holder.silentFrom, start + 2s);
  EXPECT_EQ(holder.paceMark, start);

  const SlotClock::time_point at[] = {start + 1s, start + 3s, start + 4s, start + 8s, start + 9s};
  const SlotClock::time_point paceMarks[] = {start, start, start, at[0], at[1]};
  for (std::size_t i = 0; i < std::size(at); ++i) {
    SCOPED_TRACE(i + 1);
    moves.moved(at[i]);
    holder = moves.holder(7);
    EXPECT_TRUE(holder.acknowledged);
    EXPECT_EQ(holder.silentFrom, at[i] + 2s);
    EXPECT_EQ(holder.paceMark, paceMarks[i]);
  }
}

}  // namespace
}  // namespace tolmira::tftp
