/*
 * Drives MessageLoop with windows whose handlers record what they receive: the order of posted
 * messages, posts from other threads, posts after a loop or window is gone, quit requests seen by
 * dispatch_pending and run, and timers.
 */
#include "platform/window/message_loop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolmira::window {
namespace {

struct Handled {
  UINT message;
  WPARAM wparam;
  std::thread::id thread;
  bool operator==(const Handled&) const = default;
};

TEST(MessageLoop, PostedMessagesAreHandledInOrderBeforeTheLoopQuits) {
  MessageLoop loop;
  std::vector<Handled> handled;
  Window window(L"Posted", [&](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    // Records the thread as well, to show that handlers run on the thread calling run().
    handled.push_back({message, wparam, std::this_thread::get_id()});
    return 0;
  }, &loop);
  for (WPARAM i = 1; i <= 3; ++i) EXPECT_TRUE(PostMessage(window.handle(), WM_USER, i, 0));
  loop.quit(7);
  // quit came before run, yet the three messages are handled first, because next() returns posted
  // messages before the quit result.
  EXPECT_EQ(loop.run(), 7);
  const auto me = std::this_thread::get_id();
  EXPECT_EQ(handled, (std::vector<Handled>{{WM_USER, 1, me}, {WM_USER, 2, me}, {WM_USER, 3, me}}));
}

TEST(MessageLoop, MessagesPostedFromOtherThreadsRunOnTheLoopThread) {
  MessageLoop loop;
  std::vector<std::thread::id> threads;
  int received = 0;
  Window window(L"Worker target", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    threads.push_back(std::this_thread::get_id());
    // received is touched only on the loop thread, so it needs no lock; quitting from inside the
    // handler ends run after the fortieth message.
    if (++received == 40) loop.quit(0);
    return 0;
  }, &loop);
  std::thread loop_thread([&] { loop.run(); });
  const std::thread::id loop_id = loop_thread.get_id();
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; ++i) {
    posters.emplace_back([&] {
      for (int n = 0; n < 10; ++n) PostMessage(window.handle(), WM_USER, 0, 0);
    });
  }
  for (auto& t : posters) t.join();
  // This join returns only once all 40 messages have arrived, so a lost post would hang the test
  // here.
  loop_thread.join();
  EXPECT_EQ(received, 40);
  for (const auto& id : threads) EXPECT_EQ(id, loop_id);
}

TEST(MessageLoop, PostFailsWithoutALoopOrAWindow) {
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  Window loopless(L"No loop", proc);
  EXPECT_FALSE(PostMessage(loopless.handle(), WM_USER, 0, 0));
  EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));

  auto loop = std::make_unique<MessageLoop>();
  Window orphan(L"Orphan", proc, loop.get());
  // Destroying the loop closes its queue while the window still holds it, so posts and timers
  // fail.
  loop.reset();
  EXPECT_FALSE(PostMessage(orphan.handle(), WM_USER, 0, 0));
  EXPECT_EQ(SetTimer(orphan.handle(), 1, 10), 0u);
}

TEST(MessageLoop, AMessageWaitingForADestroyedWindowIsDropped) {
  MessageLoop loop;
  int calls = 0;
  Window window(L"Dropped", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; }, &loop);
  EXPECT_TRUE(PostMessage(window.handle(), WM_USER, 0, 0));
  const HWND hwnd = window.handle();
  window.destroy();
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  // The destroyed window's message is not delivered, and with no quit request dispatch_pending
  // reports true.
  EXPECT_TRUE(loop.dispatch_pending());
  EXPECT_EQ(calls, 0);
}

TEST(MessageLoop, DispatchPendingReportsAQuitRequestAndLeavesItForRun) {
  MessageLoop loop;
  int calls = 0;
  Window window(L"Pending", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; }, &loop);
  PostMessage(window.handle(), WM_USER, 0, 0);
  EXPECT_TRUE(loop.dispatch_pending());
  EXPECT_EQ(calls, 1);
  loop.quit(3);
  // dispatch_pending sees the quit but leaves it, so run returns its code.
  EXPECT_FALSE(loop.dispatch_pending());
  EXPECT_EQ(loop.run(), 3);
}

TEST(MessageLoop, ATimerTicksUntilItIsKilled) {
  MessageLoop loop;
  int ticks = 0;
  Window window(L"Timer", [&](HWND hwnd, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
    if (message == WM_TIMER && wparam == 5 && ++ticks == 3) {
      // Called from inside the handler, which works because the queue lock is not held during
      // delivery.
      EXPECT_TRUE(KillTimer(hwnd, 5));
      PostMessage(hwnd, WM_USER, 0, 0);
    } else if (message == WM_USER) {
      loop.quit(0);
    }
    return 0;
  }, &loop);
  // 1 ms is raised to the 10 ms minimum; SetTimer returns the id.
  EXPECT_EQ(SetTimer(window.handle(), 5, 1), 5u);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(KillTimer(window.handle(), 5));
}

TEST(MessageLoop, TimersNeedAnIdAndAWindowWithALoop) {
  MessageLoop loop;
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  Window with_loop(L"With loop", proc, &loop);
  Window loopless(L"Loopless", proc);
  EXPECT_EQ(SetTimer(with_loop.handle(), 0, 10), 0u);
  EXPECT_EQ(SetTimer(loopless.handle(), 1, 10), 0u);
  EXPECT_EQ(SetTimer(nullptr, 1, 10), 0u);
  // Killing an id that was never set gives false.
  EXPECT_FALSE(KillTimer(with_loop.handle(), 9));
}

}  // namespace
}  // namespace tolmira::window
