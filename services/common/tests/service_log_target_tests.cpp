/*
 * Tests ServiceLogTarget against a LogReceiver window, with the report level kept in a DWORD value
 * under the service root key of a fresh temporary root, so each test starts with no stored level.
 * The tests cover when the level is read, created and reported, the level filter, and how long
 * texts are cut. The fixture's target sends as LOG_COMPONENT_CLIENT_COMMS, so its lines arrive
 * with component 3.
 */
#include "services/common/service_log_target.h"

#include <gtest/gtest.h>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "services/common/tests/log_receiver.h"
#include "testing/temp_root.h"

namespace registry = tolmira::registry;

namespace {

constexpr const wchar_t* kLevelValue = L"PVCC Report Level";

class ServiceLogTargetTest : public ::testing::Test {
 protected:
  ServiceLogTargetTest() {
    target.set_window(receiver.handle());
    target.set_component_id(LOG_COMPONENT_CLIENT_COMMS);
    target.set_level_key(config_names::kServiceRootKey);
    target.set_level_value(kLevelValue);
  }

  static void store_level(DWORD level) {
    ASSERT_EQ(registry::write_dword(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kLevelValue, level),
              ERROR_SUCCESS);
  }

  tolmira::testing::TempRoot root;
  LogReceiver receiver;
  ServiceLogTarget target;
};

TEST_F(ServiceLogTargetTest, AMissingLevelIsCreatedWithTheDefaultAndReported) {
  EXPECT_EQ(target.report_level(), 4);
  DWORD stored = 0;
  EXPECT_EQ(registry::read_dword(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kLevelValue, stored),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, 4u);
  EXPECT_EQ(receiver.lines(), (std::vector<LogLine>{{3, "Report level not read, using 4 as default"}}));
}

TEST_F(ServiceLogTargetTest, AStoredLevelIsReadOnceAndReported) {
  store_level(6);
  EXPECT_EQ(target.report_level(), 6);
  store_level(9);
  // The level is cached on the first call, so the 9 written afterwards is never seen.
  EXPECT_EQ(target.report_level(), 6);
  EXPECT_EQ(receiver.lines(), (std::vector<LogLine>{{3, "Report level read as: 6"}}));
}

TEST_F(ServiceLogTargetTest, ALineAtTheReportLevelIsSentAndOneAboveIsDropped) {
  // Each round uses a new root, receiver and target, because a target reads its level only once. A
  // sent line returns the receiver's 1, and a dropped one returns the report level, so with level
  // 0 the second call returns 0. The "read as" line is at level 6, so it arrives only in the round
  // with level 11.
  for (const DWORD level : {0u, 4u, 11u}) {
    tolmira::testing::TempRoot fresh_root;
    LogReceiver fresh_receiver;
    ServiceLogTarget fresh;
    fresh.set_window(fresh_receiver.handle());
    fresh.set_level_key(config_names::kServiceRootKey);
    fresh.set_level_value(kLevelValue);
    store_level(level);
    const int report = static_cast<int>(level);
    EXPECT_EQ(fresh.log(report, L"at the level"), 1) << level;
    EXPECT_EQ(fresh.log(report + 1, L"above the level"), report) << level;
    const auto lines = fresh_receiver.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "at the level") << level;
    EXPECT_EQ(lines.size(), level >= 6 ? 2u : 1u) << level;
  }
}

TEST_F(ServiceLogTargetTest, AValueOfAnotherTypeIsReplacedByTheDefault) {
  ASSERT_EQ(registry::write_string(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kLevelValue, L"9"),
            ERROR_SUCCESS);
  // A string value cannot be read as a DWORD, so it is overwritten with the default.
  EXPECT_EQ(target.report_level(), 4);
  DWORD stored = 0;
  EXPECT_EQ(registry::read_dword(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, kLevelValue, stored),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, 4u);
}

TEST_F(ServiceLogTargetTest, WithoutALevelValueTheLevelIsTheDefaultAndTheRegistryIsUntouched) {
  ServiceLogTarget plain;
  plain.set_window(receiver.handle());
  EXPECT_EQ(plain.report_level(), 4);
  EXPECT_EQ(plain.log(4, L"shown"), 1);
  EXPECT_EQ(plain.log(5, L"hidden"), 4);
  registry::Key key;
  EXPECT_EQ(key.open(registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey), ERROR_FILE_NOT_FOUND);
  // Component -1 is the id of a target that was never given one.
  EXPECT_EQ(receiver.lines(), (std::vector<LogLine>{{-1, "shown"}}));
}

TEST_F(ServiceLogTargetTest, LinesAreCutToTheBuffersWithoutSplittingACharacter) {
  struct Case {
    std::wstring text;
    std::size_t bytes;
  };
  // 2000 'a' are cut to 1023 characters. 1000 é need 2000 bytes, and a cut at 1759 would split
  // one, so 879 whole characters (1758 bytes) are sent. 586 € fill 1758 bytes.
  const Case cases[] = {
      {std::wstring(2000, L'a'), 1023},
      {std::wstring(1023, L'a'), 1023},
      {std::wstring(1000, L'\u00e9'), 1758},  // two bytes each: 1759 would split one
      {std::wstring(600, L'\u20ac'), 1758},   // three bytes each
  };
  for (const Case& c : cases) {
    target.send(WM_SERVICE_LOG, c.text);
    EXPECT_EQ(receiver.lines().back().text.size(), c.bytes);
  }
}

TEST_F(ServiceLogTargetTest, WithoutAWindowNothingIsSent) {
  ServiceLogTarget unset;
  EXPECT_EQ(unset.send(WM_SERVICE_LOG, L"lost"), 0);
  receiver.destroy();
  EXPECT_EQ(target.send(WM_SERVICE_LOG, L"gone"), 0);
}

}  // namespace
