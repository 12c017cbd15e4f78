// Events: set and reset in both modes, waits that end by a set from another
// thread, and the life of a name.
#include <gtest/gtest.h>

#include <thread>

#include "platform/sync/event.h"

using namespace tolmira::sync;

TEST(EventTest, ManualResetStaysSetUntilReset) {
  const EventHandle event = CreateEvent(true, false, L"");
  // wait(0) tests the flag without blocking.
  EXPECT_EQ(event->wait(0), WAIT_TIMEOUT);
  event->set();
  EXPECT_EQ(event->wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event->wait(0), WAIT_OBJECT_0);
  event->reset();
  EXPECT_EQ(event->wait(0), WAIT_TIMEOUT);
}

TEST(EventTest, AutoResetLetsOneWaitThrough) {
  const EventHandle event = CreateEvent(false, true, L"");
  // The event was created set; the first wait consumes that state, so the second finds it unset.
  EXPECT_EQ(event->wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event->wait(0), WAIT_TIMEOUT);
}

TEST(EventTest, WaitEndsWhenAnotherThreadSets) {
  const EventHandle event = CreateEvent(true, false, L"");
  // The setter may run before or after the wait begins; either way the wait returns WAIT_OBJECT_0,
  // because it checks the flag.
  std::thread setter([event] { event->set(); });
  EXPECT_EQ(event->wait(INFINITE), WAIT_OBJECT_0);
  setter.join();
}

TEST(EventTest, NamedEventIsSharedWhileAHandleHoldsIt) {
  EXPECT_EQ(OpenEvent(L"TestShutdownEvent"), nullptr);
  bool existed = true;
  EventHandle first = CreateEvent(true, false, L"TestShutdownEvent", &existed);
  EXPECT_FALSE(existed);
  // The arguments are ignored for an existing name: the event stays manual-reset and unset.
  const EventHandle again = CreateEvent(false, true, L"TestShutdownEvent", &existed);
  EXPECT_TRUE(existed);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->wait(0), WAIT_TIMEOUT) << "an existing event keeps its state";

  const EventHandle opened = OpenEvent(L"TestShutdownEvent");
  ASSERT_EQ(opened, first);
  opened->set();
  EXPECT_EQ(first->wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(OpenEvent(L"testshutdownevent"), nullptr) << "names compare exactly";
}

TEST(EventTest, NameDisappearsWithItsLastHandle) {
  EventHandle event = CreateEvent(true, true, L"TestGoneEvent");
  // This is shared_ptr::reset, which drops the only handle, not Event::reset.
  event.reset();
  EXPECT_EQ(OpenEvent(L"TestGoneEvent"), nullptr);
  const EventHandle fresh = CreateEvent(true, false, L"TestGoneEvent");
  // The new event is unset, although the old one was created set.
  EXPECT_EQ(fresh->wait(0), WAIT_TIMEOUT);
}
