/*
 * Checks the process-wide window registry through its free functions. The tests cover delivery to
 * live and destroyed windows, handles that are never reused, one-at-a-time handling across
 * threads, handlers that re-enter or destroy their own window, destroy() waiting for a running
 * handler, and lookup by title. Each test gives its windows lambda handlers that record what they
 * see in variables captured by reference, then compares those records with the registry's results.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace tolmira::window {
namespace {

TEST(Window, SendMessageCallsTheHandlerAndReturnsItsResult) {
  HWND seen = nullptr;
  Window window(L"Receiver", [&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    seen = hwnd;
    // The handler folds all three inputs into its result, so 100 + 20 + 3 gives 123 and shows each
    // argument arrived unchanged.
    return static_cast<LRESULT>(message + wparam + static_cast<WPARAM>(lparam));
  });
  EXPECT_EQ(SendMessage(window.handle(), 100, 20, 3), 123);
  EXPECT_EQ(seen, window.handle());
  EXPECT_TRUE(IsWindow(window.handle()));
  EXPECT_EQ(GetWindowText(window.handle()), L"Receiver");
}

TEST(Window, AWindowThatIsGoneAnswersZeroWithoutCallingItsHandler) {
  int calls = 0;
  Window window(L"Gone", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
  const HWND hwnd = window.handle();
  window.destroy();
  // The second destroy() finds no receiver and returns at once.
  window.destroy();
  EXPECT_EQ(SendMessage(hwnd, 1, 0, 0), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(GetWindowText(hwnd), L"");
  EXPECT_EQ(FindWindow(L"Gone"), nullptr);
  EXPECT_EQ(SendMessage(nullptr, 1, 0, 0), 0);
}

TEST(Window, HandlesAreNotReusedByLaterWindows) {
  HWND old_handle = nullptr;
  { Window first(L"First", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    old_handle = first.handle(); }
  Window second(L"Second", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 2; });
  // Ids only grow, so the second window gets a new handle even though the first is gone, and the
  // stale handle still answers 0.
  EXPECT_NE(second.handle(), old_handle);
  EXPECT_EQ(SendMessage(old_handle, 1, 0, 0), 0);
}

TEST(Window, SendersOnManyThreadsAreServedOneAtATime) {
  std::atomic<int> inside{0};
  std::atomic<int> most_inside{0};
  int handled = 0;  // guarded by the window's lock
  Window window(L"Serial", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    const int now = ++inside;
    int seen = most_inside.load();
    // Raises most_inside to the largest number of handlers seen running at once;
    // compare_exchange_weak reloads seen on failure, so the loop ends once a value at least as
    // large is stored.
    while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {}
    ++handled;
    --inside;
    return 1;
  });
  constexpr int kThreads = 8;
  constexpr int kSends = 200;
  std::vector<std::thread> senders;
  for (int i = 0; i < kThreads; ++i) {
    senders.emplace_back([&] {
      for (int n = 0; n < kSends; ++n) SendMessage(window.handle(), 1, 0, 0);
    });
  }
  for (auto& t : senders) t.join();
  EXPECT_EQ(handled, kThreads * kSends);
  // A peak of 1 shows no two senders were ever inside the handler together, and the count shows
  // none of the 1600 sends was lost.
  EXPECT_EQ(most_inside.load(), 1);
}

TEST(Window, AHandlerMaySendToItsOwnWindowAndDestroyIt) {
  std::unique_ptr<Window> window;
  window = std::make_unique<Window>(L"Self", [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> LRESULT {
    // Message 1 re-enters the handler with message 2, which answers 10, so the outer send returns
    // 11; this needs the window's lock to be recursive.
    if (message == 1) return SendMessage(hwnd, 2, 0, 0) + 1;
    if (message == 3) {
      // Destroying from inside the handler does not wait for itself, and the handle is out of the
      // table before the next send, which answers 0.
      window->destroy();
      return SendMessage(hwnd, 2, 0, 0);  // gone by now
    }
    return 10;
  });
  EXPECT_EQ(SendMessage(window->handle(), 1, 0, 0), 11);
  EXPECT_EQ(SendMessage(window->handle(), 3, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window->handle()));
}

TEST(Window, DestroyWaitsForAHandlerRunningOnAnotherThread) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> handler_done{false};
  Window window(L"Busy", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    entered.set_value();
    released.wait();
    handler_done = true;
    return 1;
  });
  std::thread sender([&] { SendMessage(window.handle(), 1, 0, 0); });
  // The sender is now inside the handler and holds the window's lock, so destroy() below must
  // wait.
  entered.get_future().wait();
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    window.destroy();
    destroyed = true;
    // destroy() may return only after the handler finished, so handler_done is already true here.
    EXPECT_TRUE(handler_done.load());
  });
  EXPECT_FALSE(destroyed.load());
  release.set_value();
  destroyer.join();
  sender.join();
  EXPECT_TRUE(destroyed.load());
}

TEST(Window, WindowsAreFoundByTitleAndEnumeratedOldestFirst) {
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  Window a(L"Visual Debug Messages - A", proc);
  Window b(L"Other", proc);
  Window c(L"Visual Debug Messages - C", proc);
  // Titles match ignoring case but only as a whole: "other" finds b, while the prefix shared by a
  // and c finds neither.
  EXPECT_EQ(FindWindow(L"other"), b.handle());
  EXPECT_EQ(FindWindow(L"Visual Debug Messages"), nullptr);

  std::vector<HWND> matching;
  EnumWindows([&](HWND hwnd) {
    if (GetWindowText(hwnd).starts_with(L"Visual Debug Messages")) matching.push_back(hwnd);
    return true;
  });
  EXPECT_EQ(matching, (std::vector<HWND>{a.handle(), c.handle()}));

  int visited = 0;
  // The callback returns false on its second call (2 < 2), so enumeration stops after two of the
  // three windows.
  EnumWindows([&](HWND) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);

  EXPECT_TRUE(SetWindowText(b.handle(), L"Renamed"));
  EXPECT_EQ(FindWindow(L"Renamed"), b.handle());
  EXPECT_EQ(FindWindow(L"Other"), nullptr);
}

TEST(Window, FindWindowPrefersTheNewestOfEqualTitles) {
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  Window older(L"Twin", proc);
  Window newer(L"Twin", proc);
  EXPECT_EQ(FindWindow(L"Twin"), newer.handle());
  newer.destroy();
  // With the newer twin gone, the newest-first search falls back to the older one.
  EXPECT_EQ(FindWindow(L"Twin"), older.handle());
}

}  // namespace
}  // namespace tolmira::window
