// Whether a read request starts, takes the place of a transfer that fell
// silent or behind, or waits.
#include "platform/tftp/transfer_slots.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolmira::tftp {
namespace {

using namespace std::chrono_literals;

TEST(TransferSlots, TransfersKeepTheirPlacesWhileTheyMove) {
  const SlotClock::time_point now{100s};
  // Each holder falls silent 1 s from now unless said otherwise.
  const SlotHolder young{1, false, now + 1s, now - 1s};             // unanswered, within its first timeout
  const SlotHolder moving{1, true, now + 1s, now - 3s};             // at its pace
  const SlotHolder startedLately{1, true, now + 1s, now - 4s};      // fewer moves than the pace, younger than its window
  const SlotHolder behind{1, true, now + 1s, now - 8s};             // too few moves in its window
  const SlotHolder furtherBehind{1, true, now + 1s, now - 20s};
  const SlotHolder silent{1, false, now - 1s, now - 3s};            // unanswered past its first timeout
  const SlotHolder silentLater{1, true, now - 500ms, now - 2s};     // answered, then silent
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

  struct Case {
    const char* what;
    std::vector<SlotHolder> running;
    std::uint32_t client;
    Placement::Kind kind;
    std::optional<std::size_t> reclaim;
    SlotClock::time_point retryAt;  // when it waits
    bool byClient = false;          // when it waits
  };
  const Case cases[] = {
      {"nothing runs", {}, 9, Placement::start, std::nullopt, {}},
      {"the client's share moves", many(moving, 4, 4), 1, Placement::wait, std::nullopt, now + 1s, true},
      {"the client's share is unanswered", many(young, 4, 4), 1, Placement::wait, std::nullopt, now + 1s, true},
      {"the client's share started lately: it waits for the first to fall behind",
       with(many(moving, 3, 4), {startedLately}), 1, Placement::wait, std::nullopt, now + 1s, true},
      {"the client's share has fallen silent", many(silent, 4, 4), 1, Placement::start, std::nullopt, {}},
      {"the client's share has fallen behind: its own laggard ends", with(many(moving, 3, 4), {behind}), 1,
       Placement::start, 3, {}},
      {"another client's share is full", many(moving, 4, 4), 2, Placement::start, std::nullopt, {}},
      {"every place moves", many(moving, 32, 4), 9, Placement::wait, std::nullopt, now + 1s},
      {"every place is unanswered", many(young, 32, 4), 9, Placement::wait, std::nullopt, now + 1s},
      {"every place has fallen silent: the first silent ends", with(many(silent, 31, 4), {silentLater}), 9,
       Placement::start, 0, {}},
      {"the first to fall silent ends", with(many(silentLater, 31, 4), {silent}), 9, Placement::start, 31, {}},
      {"a silent place goes before one fallen behind", with(many(behind, 31, 4), {from(silentLater, 9)}), 9,
       Placement::start, 31, {}},
      {"the one that moved least lately ends", with(many(behind, 30, 4), {furtherBehind, moving}), 9,
       Placement::start, 30, {}},
      {"an unanswered transfer is not behind, however old", with(many(moving, 31, 4), {{9, false, now + 1s, now - 20s}}), 10,
       Placement::wait, std::nullopt, now + 1s},
      {"another client's laggard stays while the client's own share moves",
       with(many(moving, 4, 4), {from(behind, 2)}), 1, Placement::wait, std::nullopt, now + 1s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement placement = PlaceTransfer(c.running, c.client, now);
    EXPECT_EQ(placement.kind, c.kind);
    EXPECT_EQ(placement.reclaim, c.reclaim);
    if (c.kind == Placement::wait) {
      EXPECT_EQ(placement.retryAt, c.retryAt);
      EXPECT_EQ(placement.byClient, c.byClient);
    }
  }
}

TEST(TransferSlots, AWaitingRequestIsToldWhenAPlaceMayFallBehind) {
  // Every place moves and stays answered for a while yet: the first to fall
  // behind does so when its window since its pace mark ends.
  const SlotClock::time_point now{100s};
  std::vector<SlotHolder> running(kMaxTransfers, SlotHolder{1, true, now + 2s, now - 1s});
  for (std::size_t i = 0; i < running.size(); ++i) running[i].client = static_cast<std::uint32_t>(1 + i / 4);
  running[7].paceMark = now - 4500ms;
  const Placement placement = PlaceTransfer(running, 9, now);
  EXPECT_EQ(placement.kind, Placement::wait);
  EXPECT_EQ(placement.retryAt, now + 500ms);
}

}  // namespace
}  // namespace tolmira::tftp
