// Whether a read request starts, takes the place of a transfer whose client
// never answered or that fell behind, or is ignored.
#include "platform/tftp/transfer_slots.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/tftp/tftp_options.h"

namespace tolmira::tftp {
namespace {

using namespace std::chrono_literals;

// A running transfer as a case sets it up, at `now` of the case.
enum class State {
  young,          // its client has not answered, within its first time-out
  silent,         // its client has not answered, past its first time-out
  silentLonger,   // the same, a little longer
  keepingPace,    // its client answered a moment ago
  behind,         // its client answered last 20 s ago
  behindLonger,   // its client answered last 30 s ago
};

struct Running {
  std::uint32_t client;
  State state;
};

constexpr SlotClock::time_point kNow{1000s};

// The slots of `running`, each keyed by its index.
TransferSlots SlotsOf(const std::vector<Running>& running, std::size_t places) {
  TransferSlots slots(places);
  for (std::size_t key = 0; key < running.size(); ++key) {
    const auto [client, state] = running[key];
    switch (state) {
      case State::young: slots.add(key, client, kNow + 1s, kDefaultTimeout); break;
      case State::silent: slots.add(key, client, kNow - 1s, kDefaultTimeout); break;
      case State::silentLonger: slots.add(key, client, kNow - 3s, kDefaultTimeout); break;
      case State::keepingPace:
        slots.add(key, client, kNow - 1s, kDefaultTimeout);
        slots.moved(key, 1, kNow);
        break;
      case State::behind:
        slots.add(key, client, kNow - 21s, kDefaultTimeout);
        slots.moved(key, 1, kNow - 20s);
        break;
      case State::behindLonger:
        slots.add(key, client, kNow - 31s, kDefaultTimeout);
        slots.moved(key, 1, kNow - 30s);
        break;
    }
  }
  return slots;
}

// `count` transfers in `state` from clients 1, 2, 3... in turn, `perClient` each.
std::vector<Running> Many(State state, std::size_t count, std::size_t perClient = kMaxTransfersPerClient) {
  std::vector<Running> running;
  for (std::size_t i = 0; i < count; ++i) running.push_back({static_cast<std::uint32_t>(1 + i / perClient), state});
  return running;
}

std::vector<Running> With(std::vector<Running> running, const std::vector<Running>& more) {
  running.insert(running.end(), more.begin(), more.end());
  return running;
}

TEST(TransferSlots, ARequestStartsTakesAPlaceOrIsIgnored) {
  constexpr std::size_t kShare = kMaxTransfersPerClient;
  constexpr std::size_t kPlaces = 4 * kShare;

  struct Case {
    const char* what;
    std::vector<Running> running;
    std::uint32_t client;
    Placement::Kind kind;
    std::optional<std::uint64_t> reclaim = std::nullopt;
    bool fellBehind = false;
    bool byClient = false;  // when ignored
  };
  const Case cases[] = {
      {"nothing runs", {}, 9, Placement::start},
      {"places and the client's share are free", Many(State::keepingPace, kPlaces - 1), 9, Placement::start},
      {"another client's share is full", Many(State::keepingPace, kShare), 2, Placement::start},
      // The client's own share.
      {"the client's share keeps pace", Many(State::keepingPace, kShare), 1, Placement::ignore, {}, false, true},
      {"the client's share waits for answers", Many(State::young, kShare), 1, Placement::ignore, {}, false, true},
      {"the client's share fell behind", Many(State::behind, kShare), 1, Placement::ignore, {}, false, true},
      {"the client's share never answered: the longest silent ends",
       With(Many(State::silent, kShare - 1), {{1, State::silentLonger}}), 1, Placement::start, kShare - 1},
      {"another client's silent transfer stays while the client's own share keeps pace",
       With(Many(State::keepingPace, kShare), {{2, State::silent}}), 1, Placement::ignore, {}, false, true},
      // Every place of the server.
      {"every place keeps pace", Many(State::keepingPace, kPlaces), 9, Placement::ignore},
      {"every place waits for answers: the oldest ends", Many(State::young, kPlaces), 9, Placement::start, 0},
      {"an unanswered transfer past its time-out goes before one behind",
       With(Many(State::keepingPace, kPlaces - 3), {{7, State::silent}, {8, State::behind}, {8, State::young}}), 9,
       Placement::start, kPlaces - 3},
      {"one behind goes before the young",
       With(Many(State::keepingPace, kPlaces - 3), {{7, State::young}, {8, State::behind}, {8, State::young}}), 9,
       Placement::start, kPlaces - 2, true},
      {"of those behind, the one behind first",
       With(Many(State::keepingPace, kPlaces - 3), {{7, State::behind}, {8, State::behindLonger}, {8, State::behind}}),
       9, Placement::start, kPlaces - 2, true},
      {"the young one when none is behind",
       With(Many(State::keepingPace, kPlaces - 1), {{7, State::young}}), 9, Placement::start, kPlaces - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransferSlots slots = SlotsOf(c.running, kPlaces);
    const Placement placement = slots.place(c.client, kNow);
    EXPECT_EQ(placement.kind, c.kind);
    EXPECT_EQ(placement.reclaim, c.reclaim);
    EXPECT_EQ(placement.fellBehind, c.fellBehind);
    if (c.kind == Placement::ignore) {
      EXPECT_EQ(placement.byClient, c.byClient);
    }
  }
}

TEST(TransferSlots, SteadyAndLossyReadersKeepPaceWhileAReaderOfABlockEveryFiveSecondsFallsBehindInItsFirstSeconds) {
  // Every place taken by four readers that answered at once: two of a block
  // each 50 and each 100 ms; one as fast whose first block is lost once (it
  // comes again after the default time-out) and that stalls 25 s from the
  // 20th second, as two losses in a row at the longest time-out and a third
  // nearly do; and one of a block each 5 s. A request comes every second.
  enum Reader : std::uint64_t { every50ms, every100ms, lossy, slow };
  TransferSlots slots(4);
  const SlotClock::time_point start = kNow;
  for (const Reader reader : {every50ms, every100ms, lossy, slow}) {
    slots.add(reader, static_cast<std::uint32_t>(reader + 1), start + 2s, kDefaultTimeout);
    slots.moved(reader, 1, start);
  }
  std::size_t slowBehind = 0;
  for (auto now = start + 50ms; now <= start + 120s; now += 50ms) {
    slots.moved(every50ms, 1, now);
    if ((now - start) % 100ms == 0ms) slots.moved(every100ms, 1, now);
    if (now >= start + kDefaultTimeout && (now < start + 20s || now >= start + 45s)) slots.moved(lossy, 1, now);
    if ((now - start) % 5s == 2500ms) slots.moved(slow, 1, now);
    if ((now - start) % 1s != 0s) continue;
    const Placement placement = slots.place(9, now);
    if (placement.kind == Placement::ignore) continue;
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    EXPECT_EQ(placement.reclaim, slow);
    EXPECT_TRUE(placement.fellBehind);
    ++slowBehind;
  }
  // Behind from the 6th second on, once its grace (twice the default
  // time-out) and its first two acknowledgements were spent: 115 of the 120
  // requests.
  EXPECT_EQ(slowBehind, 115u);

  // An acknowledgement does not make up what it fell behind by; a
  // transfer that ends gives its place.
  const SlotClock::time_point later = start + 120s + 1ms;
  slots.moved(slow, 1, later);
  EXPECT_EQ(slots.place(9, later).reclaim, slow);
  slots.remove(slow);
  EXPECT_EQ(slots.place(9, later).kind, Placement::start);
  EXPECT_FALSE(slots.place(9, later).reclaim.has_value());
}

TEST(TransferSlots, AClientThatLosesAnEarlyBlockKeepsItsPlaceWhileOneOfABlockEveryFiveSecondsFallsBehind) {
  // One transfer holds the only place; a request comes every 10 ms. Its
  // client answers the options at once, and its first block comes at once;
  // a block whose acknowledgement is lost comes again after the time-out,
  // and is acknowledged 50 ms after that.
  struct Case {
    const char* what;
    std::chrono::seconds timeout;
    std::vector<SlotClock::duration> stalls;  // before each acknowledgement, from the first answer
    std::optional<SlotClock::duration> behindFrom;
  };
  const std::vector<SlotClock::duration> fast(200, 50ms);
  const auto lossy = [&](std::initializer_list<SlotClock::duration> first) {
    std::vector<SlotClock::duration> stalls(first);
    stalls.insert(stalls.end(), fast.begin(), fast.end());
    return stalls;
  };
  const Case cases[] = {
      {"its 1st block's acknowledgement lost once, time-out 3 s", 3s, lossy({3050ms}), std::nullopt},
      {"the same, time-out 5 s", 5s, lossy({5050ms}), std::nullopt},
      {"the same, time-out 10 s", 10s, lossy({10050ms}), std::nullopt},
      {"its 1st block's lost twice at the default time-out", kDefaultTimeout, lossy({4050ms}), std::nullopt},
      {"its 1st and 2nd blocks' lost once each, at the default", kDefaultTimeout, lossy({2050ms, 2050ms}),
       std::nullopt},
      {"its 1st block's lost three times at the default", kDefaultTimeout, lossy({6050ms}), 5s},
      {"a block every 5 s at the default time-out", kDefaultTimeout, std::vector<SlotClock::duration>(4, 5050ms), 5s},
      {"a block every 5 s at the longest time-out", kMaxTimeout, std::vector<SlotClock::duration>(4, 5050ms), 13s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransferSlots slots(1);
    slots.add(0, 1, kNow + std::min(c.timeout, kDefaultTimeout), c.timeout);
    slots.moved(0, 1, kNow);
    auto acknowledged = kNow;
    std::size_t next = 0;
    std::optional<SlotClock::duration> behindFrom;
    for (auto now = kNow; now <= kNow + 20s && !behindFrom; now += 10ms) {
      if (next < c.stalls.size() && now >= acknowledged + c.stalls[next]) {
        acknowledged = now;
        ++next;
        slots.moved(0, 1, now);
      }
      if (slots.place(9, now).reclaim) behindFrom = now - kNow;
    }
    EXPECT_EQ(behindFrom, c.behindFrom);
  }
}

TEST(TransferSlots, AStallLongerThanTheReserveIsMadeUpByAFastTransfer) {
  // A transfer of a block every 50 ms that stalls 40 s: behind from 30 s
  // into the stall, 10 s behind when it resumes, and keeping pace again
  // within a second (each block makes up a second).
  TransferSlots slots(1);
  slots.add(0, 1, kNow + 2s, kDefaultTimeout);
  auto now = kNow;
  slots.moved(0, 1, now);
  for (; now < kNow + 10s; now += 50ms) slots.moved(0, 1, now);
  EXPECT_EQ(slots.place(9, now + 29s).kind, Placement::ignore);
  EXPECT_EQ(slots.place(9, now + 31s).reclaim, 0u);
  now += 40s;
  for (int block = 0; block < 10; ++block, now += 50ms) slots.moved(0, 1, now);
  EXPECT_EQ(slots.place(9, now).reclaim, 0u) << "still behind by a few seconds";
  for (int block = 0; block < 10; ++block, now += 50ms) slots.moved(0, 1, now);
  EXPECT_EQ(slots.place(9, now).kind, Placement::ignore);
}

TEST(TransferSlots, ThousandsOfTransfersThatStartAnswerAndEndLeaveTheRunningOnesFound) {
  TransferSlots slots(2);
  std::uint64_t key = 0;
  for (int round = 0; round < 10000; ++round, ++key) {
    slots.add(key, 1, kNow, kDefaultTimeout);
    slots.moved(key, 1, kNow - 20s);
    slots.remove(key);
  }
  slots.add(key, 1, kNow, kDefaultTimeout);
  slots.moved(key, 1, kNow);
  slots.add(key + 1, 2, kNow, kDefaultTimeout);
  slots.moved(key + 1, 1, kNow - 20s);
  const Placement placement = slots.place(3, kNow);
  EXPECT_EQ(placement.reclaim, key + 1);
  EXPECT_TRUE(placement.fellBehind);
  EXPECT_EQ(slots.size(), 2u);
}

}  // namespace
}  // namespace tolmira::tftp
