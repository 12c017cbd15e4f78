// What the command processor does without a service: the
// parameter splitting, the unit's MAC, numbers, and the slicing and
// selection of trap waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgmt/commands/handlers/CommandParameters.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/TrapWait.h"
#include "mgmt/commands/handlers/UnitAddress.h"
#include "platform/text/bounded_copy.h"

namespace {

// params is stored as given, not copied, so the caller's buffer must outlive the command.
CommandStruct Command(const char* delimiter, char* params) {
  CommandStruct cmd{};
  tolmira::text::copy_bounded(cmd.code, "XX");
  tolmira::text::copy_bounded(cmd.delimiter, std::string_view(delimiter));
  cmd.params = params;
  return cmd;
}

TEST(SplitParameters, CutsAtEveryDelimiterWithoutTrimming) {
  struct Case {
    const char* delimiter;
    std::string params;
    std::vector<std::string> expected;
  };
  // N delimiters always give N + 1 parameters, keeping empty fields and the spaces around them.
  const Case cases[] = {
      {",", "a,,b", {"a", "", "b"}},
      {",", "a,", {"a", ""}},
      {",", ",", {"", ""}},
      {";", " a ;b", {" a ", "b"}},
      {",", "one", {"one"}},
      {"§", "x§y", {"x", "y"}},  // one character of two bytes
  };
  for (const Case& c : cases) {
    std::string text = c.params;
    CommandStruct cmd = Command(c.delimiter, text.data());
    CommandParameters params;
    ErrorStruct err{};
    ASSERT_EQ(SplitParameters(&cmd, params, &err), 1) << c.params;
    EXPECT_EQ(params, c.expected) << c.params;
    // Asking one past the last parameter returns null instead of reading out of range.
    EXPECT_EQ(Parameter(params, params.size() + 1), nullptr);
  }
}

TEST(SplitParameters, RefusesABadDelimiterBeforeLookingAtTheText) {
  struct Case {
    const char* delimiter;
    char* params;
    int code;
  };
  std::string text = "a,b";
  std::string empty;
  std::string many(200, ',');
  // A bad delimiter reports 1004 even with null params, so it is checked first; null or empty
  // params give 1001, and 200 commas (201 fields) give 1200.
  const Case cases[] = {
      {",,", text.data(), 1004}, {"", text.data(), 1004}, {",,", nullptr, 1004},
      {",", nullptr, 1001},      {",", empty.data(), 1001}, {",", many.data(), 1200},
  };
  for (const Case& c : cases) {
    CommandStruct cmd = Command(c.delimiter, c.params);
    // Starts non-empty to show that a failed split clears the parameters.
    CommandParameters params{"left over"};
    ErrorStruct err{};
    EXPECT_EQ(SplitParameters(&cmd, params, &err), 0);
    EXPECT_EQ(err.type, 1);
    EXPECT_EQ(err.code, c.code) << "delimiter '" << c.delimiter << "'";
    EXPECT_TRUE(params.empty());
  }
}

TEST(UnitFromMacText, ReadsTwoDigitsAByte) {
  // Two hex digits a byte, either case; the address stays 0, and a short text fills only the
  // leading bytes.
  const MacIpEntry unit = UnitFromMacText("00a0C9000102");
  EXPECT_EQ(std::vector<int>(unit.mac, unit.mac + 6), (std::vector<int>{0x00, 0xA0, 0xC9, 0x00, 0x01, 0x02}));
  EXPECT_EQ(unit.ip, 0u);
  const MacIpEntry shortText = UnitFromMacText("0102");
  EXPECT_EQ(std::vector<int>(shortText.mac, shortText.mac + 6), (std::vector<int>{1, 2, 0, 0, 0, 0}));
}

TEST(LeadingNumber, ReadsTheLeadingDigits) {
  struct Case {
    const char* text;
    int number;
  };
  // A leading space and a minus sign are accepted, text after the digits is ignored, null and
  // non-digits give 0, and an overflow stops at 2147483647.
  const Case cases[] = {{"10,20", 10}, {"0", 0}, {"x", 0}, {"", 0}, {nullptr, 0}, {"-3", -3}, {" 7s", 7},
                        {"99999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.number) << (c.text ? c.text : "(null)");
}

TEST(TrapWaitSlices, TenSlicesFromTenSecondsOn) {
  struct Case {
    int timeout;
    std::vector<int> slices;
  };
  // Below 10 the whole timeout is one slice; from 10 on each slice is timeout / 10 seconds, ten of
  // them plus one when the timeout is not a multiple of ten: 25 gives eleven of 2.
  const Case cases[] = {
      {5, {5}}, {9, {9}}, {0, {0}}, {10, std::vector<int>(10, 1)}, {25, std::vector<int>(11, 2)},
      {300, std::vector<int>(10, 30)}, {301, std::vector<int>(11, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(TrapWaitSlices(c.timeout), c.slices) << c.timeout;
}

// Traps of seconds after the start are always kept and older seconds are dropped, such as generic
// 4 at second 99; the earlier count decides only about the start's own second.
TEST(TrapsSinceStart, OnlyTrapsThatArrivedAfterTheStartCount) {
  auto trap = [](std::int32_t generic, std::int32_t time) {
    TrapEntry entry;
    entry.generic = generic;
    entry.time = time;
    return entry;
  };
  auto generics = [](const std::vector<TrapEntry>& traps) {
    std::vector<std::int32_t> out;
    for (const TrapEntry& t : traps) out.push_back(t.generic);
    return out;
  };
  // Newest first: two of the start's second, one of the second before.
  const std::vector<TrapEntry> stored = {trap(1, 101), trap(2, 100), trap(3, 100), trap(4, 99)};
  struct Case {
    int earlier;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {0, {1, 2, 3}},                     // nothing of the start's second was stored before it
      {1, {1, 2}},                        // the oldest of that second was there already
      {3, {}},                            // all were there already
      {kUnknownEarlierTraps, {1}},        // unknown: only later seconds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(generics(TrapsSinceStart(stored, TrapWaitStart{100, c.earlier})), c.expected) << c.earlier;
  }
}

}  // namespace
