// The boots the proxy remembers: one decision per boot, ended boots and the
// oldest ones forgotten.
#include <gtest/gtest.h>

#include <string>

#include "services/pxeproxy/boot_decisions.h"

namespace {

using Clock = BootDecisions::Clock;

// Gives each n its own MAC of one length while n stays below 900000000; for example, n = 3 gives
// L"0200100000003".
std::wstring MacOf(std::size_t n) { return L"0200" + std::to_wstring(100000000 + n); }

BootDecision Image(const wchar_t* name) { return BootDecision{1, name}; }

TEST(RememberedBoots, ThePacketsOfOneBootShareItsDecision) {
  BootDecisions boots;
  const auto start = Clock::now();
  boots.Remember(L"020000000001", 7, Image(L"tolmira"), start);

  // The third argument true marks a discovery: a repeated discovery matches only the remembered
  // number 7, while a request (false) finds the boot under another number such as 8.
  const auto request = boots.Find(L"020000000001", 7, false, start + std::chrono::seconds(1));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->bootName, L"tolmira");
  EXPECT_TRUE(boots.Find(L"020000000001", 7, true, start).has_value()) << "the same discovery again";
  EXPECT_TRUE(boots.Find(L"020000000001", 8, false, start).has_value()) << "a request of the boot";
  EXPECT_FALSE(boots.Find(L"020000000001", 8, true, start).has_value()) << "a new discovery";
  EXPECT_FALSE(boots.Find(L"020000000002", 7, false, start).has_value()) << "another client";
  // At exactly kBootLifetime after its start, the boot already counts as ended.
  EXPECT_FALSE(boots.Find(L"020000000001", 7, false, start + BootDecisions::kBootLifetime)) << "ended";
}

TEST(RememberedBoots, EndedBootsAreForgotten) {
  BootDecisions boots;
  const auto start = Clock::now();
  for (std::size_t n = 0; n < 10; ++n) boots.Remember(MacOf(n), 1, Image(L"a"), start + std::chrono::seconds(n));
  // Client 3 beginning again replaces its entry rather than adding one, so the count stays at 10.
  boots.Remember(MacOf(3), 2, Image(L"b"), start + std::chrono::seconds(20));
  EXPECT_EQ(boots.size(), 10u);

  // At kBootLifetime + 5 s, clients 0 to 5 have reached the lifetime and are dropped. What remains
  // is clients 6 to 9, client 3 (begun at 20 s) and client 99, which makes 6.
  boots.Remember(MacOf(99), 1, Image(L"c"), start + BootDecisions::kBootLifetime + std::chrono::seconds(5));
  // Clients 0 to 5 started at most 5 s after `start`; client 3 began again later.
  EXPECT_EQ(boots.size(), 6u);
  for (std::size_t n : {0, 1, 2, 4, 5}) {
    EXPECT_FALSE(boots.Find(MacOf(n), 1, false, start + BootDecisions::kBootLifetime).has_value()) << n;
  }
  EXPECT_TRUE(boots.Find(MacOf(3), 2, false, start + BootDecisions::kBootLifetime).has_value());
}

TEST(RememberedBoots, TheOldestBootGoesWhenTheClientsAreTooMany) {
  BootDecisions boots;
  const auto start = Clock::now();
  auto at = start;
  for (std::size_t n = 0; n < BootDecisions::kMaxClients; ++n) {
    // Each boot starts 1 µs after the one before, so there is always a single oldest boot.
    boots.Remember(MacOf(n), 1, Image(L"a"), at += std::chrono::microseconds(1));
  }
  // Client 0 starts a new boot: client 1 is now the oldest.
  boots.Remember(MacOf(0), 2, Image(L"a"), at += std::chrono::microseconds(1));
  boots.Remember(MacOf(BootDecisions::kMaxClients), 1, Image(L"a"), at += std::chrono::microseconds(1));

  EXPECT_EQ(boots.size(), BootDecisions::kMaxClients);
  EXPECT_TRUE(boots.Find(MacOf(0), 2, false, at).has_value());
  // The newcomer evicted client 1, and the count stays at kMaxClients.
  EXPECT_FALSE(boots.Find(MacOf(1), 1, false, at).has_value());
  EXPECT_TRUE(boots.Find(MacOf(2), 1, false, at).has_value());
  EXPECT_TRUE(boots.Find(MacOf(BootDecisions::kMaxClients), 1, false, at).has_value());
}

}  // namespace
