#pragma once
// The lines a stranger can make a listener log (a malformed packet, a
// refused request), written at a bounded rate for each kind of complaint: a
// kind writes up to `burst` lines at once, and then one line each `every`;
// the lines in between are left out and counted, and the next line of that
// kind that is written says how many. A flood of any rate so adds a few
// lines a minute to the log, and one kind of complaint never silences
// another. Every member may be called from any thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class ServiceLogRate {
 public:
  using Clock = std::chrono::steady_clock;

  struct Bound {
    std::size_t burst = 0;
    Clock::duration every{};
  };
  // At most 10 lines of a kind at once, then one every 6 s: 20 lines of a
  // kind in the first minute of a flood, 10 a minute after it.
  static constexpr Bound kDefaultBound{10, std::chrono::seconds(6)};

  // `now` is the clock (tests step their own).
  explicit ServiceLogRate(Bound bound = kDefaultBound, std::function<Clock::time_point()> now = Clock::now);

  // Whether a line of `kind` is written now: nothing when it is left out,
  // else the number of lines of that kind left out since the last one
  // written.
  std::optional<std::size_t> admit(int kind);

  // The line as written: `line`, and after it how many lines like it were
  // left out before it, when any were.
  static std::wstring with_left_out(std::wstring_view line, std::size_t left_out);

 private:
  struct Kind {
    std::size_t lines = 0;             // lines it may write now
    Clock::time_point refilled;        // when `lines` was last raised
    std::size_t left_out = 0;
  };

  const Bound bound_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::unordered_map<int, Kind> kinds_;
};
