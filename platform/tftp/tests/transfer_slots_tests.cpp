// Whether a read request starts, waits for a silent transfer's place, or is
// refused.
#include "platform/tftp/transfer_slots.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolmira::tftp {
namespace {

using namespace std::chrono_literals;

TEST(TransferSlots, SilentTransfersGiveTheirPlacesBack) {
  const SlotClock::time_point now{100s};
  const SlotHolder answered{1, true, now - 1s};
  const SlotHolder young{1, false, now + 1s};      // unanswered, within its first timeout
  const SlotHolder silent{1, false, now - 1s};     // unanswered past its first timeout
  const SlotHolder silentLater{1, false, now - 500ms};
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
  const auto with = [](std::vector<SlotHolder> running, SlotHolder extra) {
    running.push_back(extra);
    return running;
  };

  struct Case {
    const char* what;
    std::vector<SlotHolder> running;
    std::uint32_t client;
    Placement::Kind kind;
    std::optional<std::size_t> reclaim;
  };
  const Case cases[] = {
      {"nothing runs", {}, 9, Placement::start, std::nullopt},
      {"the client's share is answered", many(answered, 4, 4), 1, Placement::clientBusy, std::nullopt},
      {"the client's share is unanswered", many(young, 4, 4), 1, Placement::wait, std::nullopt},
      {"the client's share has fallen silent", many(silent, 4, 4), 1, Placement::start, std::nullopt},
      {"another client's share is full", many(answered, 4, 4), 2, Placement::start, std::nullopt},
      {"every place is answered", many(answered, 32, 4), 9, Placement::serverBusy, std::nullopt},
      {"every place is unanswered", many(young, 32, 4), 9, Placement::wait, std::nullopt},
      {"every place has fallen silent: the first silent ends", with(many(silent, 31, 4), silentLater), 9,
       Placement::start, 0},
      {"the first to fall silent ends", with(many(silentLater, 31, 4), silent), 9, Placement::start, 31},
      {"one silent among the answered", with(many(answered, 31, 4), from(silent, 1)), 1, Placement::clientBusy,
       std::nullopt},
      {"one silent among the answered, another client", with(many(answered, 31, 4), from(silent, 9)), 9,
       Placement::start, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement placement = PlaceTransfer(c.running, c.client, now);
    EXPECT_EQ(placement.kind, c.kind);
    EXPECT_EQ(placement.reclaim, c.reclaim);
    if (c.kind == Placement::wait) {
      EXPECT_EQ(placement.retryAt, now + 1s);
    }
  }
}

}  // namespace
}  // namespace tolmira::tftp
