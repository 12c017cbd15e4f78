// The PXE proxy's registry settings and the registry boot menu.
#include "services/pxeproxy/proxy_settings.h"

#include <gtest/gtest.h>

#include "services/pxeproxy/tests/proxy_registry.h"
#include "testing/temp_root.h"

namespace {

using dhcp_test::AddMenuItem;
using dhcp_test::ProxyKey;

// Each test gets its own TempRoot, which holds the registry that ProxyKey writes to, so every test
// starts with no proxy values stored.
class ProxySettings : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
};

TEST_F(ProxySettings, TimeoutDelay) {
  // With no value stored the delay is 2 seconds. A stored 0 reads as 1, so the delay never drops
  // below one second, while 1 and 7 come back as stored.
  EXPECT_EQ(GetTimeoutDelay(), 2);
  const std::pair<DWORD, int> cases[] = {{0, 1}, {1, 1}, {7, 7}};
  for (const auto& [stored, seconds] : cases) {
    ProxyKey().set_dword(L"Timeout delay", stored);
    EXPECT_EQ(GetTimeoutDelay(), seconds) << stored;
  }
}

TEST_F(ProxySettings, AddressesAreReadAsDottedText) {
  EXPECT_EQ(GetThisIP(), 0u);
  EXPECT_EQ(GetIpInEffect(), 0u);
  ProxyKey().set_string(L"this ip", L"10.1.2.3");
  ProxyKey().set_string(L"ip in effect", L"not an address");
  EXPECT_EQ(GetThisIP(), 0x0A010203u);
  EXPECT_EQ(GetIpInEffect(), 0u);
}

TEST_F(ProxySettings, BootPromptDefaultsWhenMissingOrEmpty) {
  EXPECT_EQ(GetBootPrompt(), L"F8 for boot menu");
  ProxyKey().set_string(L"Boot Prompt", L"");
  EXPECT_EQ(GetBootPrompt(), L"F8 for boot menu");
  ProxyKey().set_string(L"Boot Prompt", L"Press F8");
  EXPECT_EQ(GetBootPrompt(), L"Press F8");
}

TEST_F(ProxySettings, PromptTimeoutAppliesOnlyToARegistryMenu) {
  ProxyKey().set_dword(L"Delay Type", 2);
  ProxyKey().set_dword(L"Boot Delay", 10);
  // Without a registry menu the timeout is 0, whatever Delay Type and Boot Delay hold.
  EXPECT_EQ(GetBootPromptTimeout(), 0);

  AddMenuItem(L"1", L"Disk", L"0", L"");
  struct Case {
    std::optional<DWORD> type, delay;
    int timeout;
  };
  // Type 0 gives 0. Type 1 gives Boot Delay capped at 255, so 300 becomes 255. Type 2 gives 255
  // whatever the delay. An unknown type such as 9, or a missing type or delay, gives 5.
  const Case cases[] = {{0, 10, 0}, {1, 10, 10}, {1, 300, 255}, {2, 10, 255},
                        {9, 10, 5}, {std::nullopt, 10, 5}, {1, std::nullopt, 5}};
  for (const Case& c : cases) {
    auto key = ProxyKey();
    // Each case sets or deletes both values, so nothing carries over from the case before it.
    c.type ? key.set_dword(L"Delay Type", *c.type) : key.delete_value(L"Delay Type");
    c.delay ? key.set_dword(L"Boot Delay", *c.delay) : key.delete_value(L"Boot Delay");
    EXPECT_EQ(GetBootPromptTimeout(), c.timeout) << c.type.value_or(99) << " " << c.delay.value_or(99);
  }
}

TEST_F(ProxySettings, RegistryBootMenuInEnumerationOrder) {
  EXPECT_FALSE(IsRegistryBootMenu());
  EXPECT_FALSE(ReadRegistryBootMenu().has_value());
  ProxyKey().create(ProxyKey(), kBootMenuKey);
  // A Boot Menu key with no items does not count as a menu.
  EXPECT_FALSE(IsRegistryBootMenu());

  AddMenuItem(L"b", L"Linux", L"42424", L"linux");
  AddMenuItem(L"a", L"Local disk", L"0", L"");
  EXPECT_TRUE(IsRegistryBootMenu());
  // Items come back as "a" before "b", which is not the order they were added in.
  EXPECT_EQ(ReadRegistryBootMenu(), (BootMenu{{0, L"Local disk", L""}, {42424, L"Linux", L"linux"}}));
}

TEST_F(ProxySettings, RegistryMenuEndsBeforeAnItemThatCannotBeRead) {
  AddMenuItem(L"1", L"First", L"7", L"first");
  AddMenuItem(L"2", L"Bad type", L"70000", L"second");
  AddMenuItem(L"3", L"Third", L"9", L"third");
  // Type 70000 cannot be read, so the menu stops at item 2, and the valid item 3 is lost with it.
  EXPECT_EQ(ReadRegistryBootMenu(), (BootMenu{{7, L"First", L"first"}}));

  AddMenuItem(L"2", L"Second", L"8", L"second");
  tolmira::registry::Key item;
  item.open(ProxyKey(), std::wstring(kBootMenuKey) + L"\\3", tolmira::registry::KEY_ALL_ACCESS);
  // Item 2 now reads, but item 3 lacks a filename, so the menu ends before it.
  item.delete_value(L"filename");
  EXPECT_EQ(ReadRegistryBootMenu(), (BootMenu{{7, L"First", L"first"}, {8, L"Second", L"second"}}));
}

// A registry change is read at the first look after it, and looks come at
// most once per kRecheckEvery.
TEST_F(ProxySettings, PacketSettingsFollowEveryRegistryChangeAtTheNextLook) {
  using Clock = PacketSettingsCache::Clock;
  Clock::time_point now = Clock::now();
  // Each call moves the shared `now` on by one recheck interval, and later Current(now) calls ask
  // at that same instant.
  const auto nextLook = [&now] { return now += PacketSettingsCache::kRecheckEvery; };
  ProxyKey().set_string(L"This IP", L"10.0.0.1");
  PacketSettingsCache cache;
  EXPECT_EQ(cache.Current(now)->thisIp, 0x0A000001u);
  EXPECT_EQ(cache.Current(now)->ipInEffect, 0u);
  EXPECT_EQ(cache.Current(now)->bootPrompt, L"F8 for boot menu");
  EXPECT_FALSE(cache.Current(now)->registryBootMenu);

  ProxyKey().set_string(L"This IP", L"10.0.0.2");
  ProxyKey().set_string(L"ip in effect", L"10.0.0.3");
  ProxyKey().set_string(L"Boot Prompt", L"Press F8");
  // Half an interval after the last look is too soon for a new one, so the old address stays.
  EXPECT_EQ(cache.Current(now + PacketSettingsCache::kRecheckEvery / 2)->thisIp, 0x0A000001u) << "not looked at yet";
  EXPECT_EQ(cache.Current(nextLook())->thisIp, 0x0A000002u);
  // This asks at the same instant as the look just made, so it sees what that look read.
  EXPECT_EQ(cache.Current(now)->ipInEffect, 0x0A000003u);
  EXPECT_EQ(cache.Current(now)->bootPrompt, L"Press F8");

  AddMenuItem(L"a", L"Local disk", L"0", L"");
  ProxyKey().set_dword(L"Delay Type", 2);
  ProxyKey().set_dword(L"Boot Delay", 1);
  const auto menu = cache.Current(nextLook());
  EXPECT_TRUE(menu->registryBootMenu);
  EXPECT_EQ(menu->registryMenu, (BootMenu{{0, L"Local disk", L""}}));
  // Delay Type 2 gives 255, as in the timeout cases.
  EXPECT_EQ(menu->bootPromptTimeout, 255);

  ProxyKey().delete_tree(kBootMenuKey);
  EXPECT_FALSE(cache.Current(nextLook())->registryBootMenu);
  EXPECT_FALSE(cache.Current(now)->registryMenu.has_value());
  // Once the menu is gone, the timeout falls back to 0.
  EXPECT_EQ(cache.Current(now)->bootPromptTimeout, 0);
}

}  // namespace
