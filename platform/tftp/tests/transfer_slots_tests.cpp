// Whether a read request starts, takes the place of a transfer whose client
// never answered, or is ignored.
#include "platform/tftp/transfer_slots.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolmira::tftp {
namespace {

using namespace std::chrono_literals;

TEST(TransferSlots, OnlyAnUnansweredTransferGivesItsPlace) {
  const SlotClock::time_point now{100s};
  const SlotHolder answered{1, true, now - 10s};      // answered long ago, silent since
  const SlotHolder young{1, false, now + 1s};         // unanswered, within its first timeout
  const SlotHolder silent{1, false, now - 1s};        // unanswered past its first timeout
  const SlotHolder silentLonger{1, false, now - 3s};
  const auto from = [](SlotHolder holder, std::uint32_t client) {
    holder.client = client;
    return holder;
  };
  // `count` holders like `holder` from clients 1, 2, 3... in turn, `perClient` each.
  const auto many = [&](SlotHolder holder, std::size_t count, std::size_t perClient) {
    std::vector<SlotHolder> running;
    for (std::size_t i = 0; i < count; ++i) running.push_back(from(holder, static_cast<std::uint32_t>(1 + i / perClient)));
    return running;
  };
  const auto with = [](std::vector<SlotHolder> running, std::vector<SlotHolder> extra) {
    running.insert(running.end(), extra.begin(), extra.end());
    return running;
  };
  constexpr std::size_t kShare = kMaxTransfersPerClient;
  constexpr std::size_t kPlaces = 4 * kShare;

  struct Case {
    const char* what;
    std::vector<SlotHolder> running;
    std::uint32_t client;
    Placement::Kind kind;
    std::optional<std::size_t> reclaim;
    bool byClient = false;  // when ignored
  };
  const Case cases[] = {
      {"nothing runs", {}, 9, Placement::start, std::nullopt},
      {"places and the client's share are free", many(answered, kPlaces - 1, kShare), 9, Placement::start,
       std::nullopt},
      {"another client's share is full", many(answered, kShare, kShare), 2, Placement::start, std::nullopt},
      {"the client's share was answered", many(answered, kShare, kShare), 1, Placement::ignore, std::nullopt, true},
      {"the client's share waits for answers", many(young, kShare, kShare), 1, Placement::ignore, std::nullopt,
       true},
      {"the client's share never answered: the longest silent ends",
       with(many(silent, kShare - 1, kShare), {silentLonger}), 1, Placement::start, kShare - 1},
      {"another client's silent transfer stays while the client's own share was answered",
       with(many(answered, kShare, kShare), {from(silent, 2)}), 1, Placement::ignore, std::nullopt, true},
      {"every place was answered", many(answered, kPlaces, kShare), 9, Placement::ignore, std::nullopt},
      {"every place waits for answers", many(young, kPlaces, kShare), 9, Placement::ignore, std::nullopt},
      {"every place is full: an unanswered silent one ends",
       with(many(answered, kPlaces - 2, kShare), {from(young, 7), from(silent, 8)}), 9, Placement::start,
       kPlaces - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement placement = PlaceTransfer(c.running, c.client, now, kPlaces);
    EXPECT_EQ(placement.kind, c.kind);
    EXPECT_EQ(placement.reclaim, c.reclaim);
    if (c.kind == Placement::ignore) {
      EXPECT_EQ(placement.byClient, c.byClient);
    }
  }
}

}  // namespace
}  // namespace tolmira::tftp
