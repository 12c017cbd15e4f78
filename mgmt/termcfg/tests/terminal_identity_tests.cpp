// The terminal's identity, and the trap-server entry that the changing
// operations make first.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "platform/text/bounded_copy.h"

namespace nostel_testing {
namespace {

using tolmira::text::copy_bounded;
using TerminalIdentity = NostelTest;

// custom2 is left empty on purpose, so a test can check that a blank field is written over an old
// value rather than skipped.
TerminalConfig Identity(const char* name) {
  TerminalConfig config{};
  copy_bounded(config.name, name);
  copy_bounded(config.location, "Room 12");
  copy_bounded(config.contact, "Help desk");
  copy_bounded(config.custom1, "one");
  copy_bounded(config.custom2, "");
  copy_bounded(config.custom3, "three");
  return config;
}

TEST_F(TerminalIdentity, SetSendsTrapsHereAndSetsEveryField) {
  // The stale "old" value makes the blank custom2 write visible.
  Put("EntOidCustomField2", "old");
  const TerminalConfig config = Identity("kiosk4");
  ASSERT_EQ(SetTerminalConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidTrapServer5"), "127.0.0.1");
  EXPECT_EQ(UnitValue("OidSysName"), "kiosk4");
  EXPECT_EQ(UnitValue("OidSysLocation"), "Room 12");
  EXPECT_EQ(UnitValue("OidSysContact"), "Help desk");
  EXPECT_EQ(UnitValue("EntOidCustomField1"), "one");
  EXPECT_EQ(UnitValue("EntOidCustomField2"), "") << "a blank field is set too";
  EXPECT_EQ(UnitValue("EntOidCustomField3"), "three");
}

TEST_F(TerminalIdentity, SetLeavesTheNameAloneWhenItIsBlank) {
  // A name of only spaces counts as blank, so OidSysName keeps the simulator's "term2" while the
  // later fields are still written.
  const TerminalConfig config = Identity("   ");
  ASSERT_EQ(SetTerminalConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("OidSysName"), "term2");
  EXPECT_EQ(UnitValue("OidSysLocation"), "Room 12");
}

TEST_F(TerminalIdentity, SetStopsAtTheFirstFailingField) {
  // Fields are written in order: name, location, contact, then the custom fields. A failed contact
  // set stops the run after location is written, and custom1 keeps its empty first value.
  FailRequests("OidSysContact", "set");
  const TerminalConfig config = Identity("kiosk4");
  EXPECT_EQ(SetTerminalConfig(&unit_, &init_, &config, &err_), 0);
  EXPECT_EQ(err_.code, 4605);
  EXPECT_EQ(UnitValue("OidSysLocation"), "Room 12");
  EXPECT_EQ(UnitValue("EntOidCustomField1"), "");
}

TEST_F(TerminalIdentity, GetShowsTheNameWithoutTheDomain) {
  Put("OidSysLocation", "Room 12");
  Put("EntOidCustomField3", "three");
  Put("OidSysName", "term7.corp.example");
  Put("EntOidDomainName", "corp.example");
  TerminalConfig config;
  // Filling the record with 'x' shows that GetTerminalConfig clears every field before reading.
  // contact stays empty because the terminal holds nothing for it.
  std::memset(&config, 'x', sizeof config);
  ASSERT_EQ(GetTerminalConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  // The domain suffix is cut and the rest is upper-cased, following ShownTerminalName.
  EXPECT_STREQ(config.name, "TERM7");
  EXPECT_STREQ(config.location, "Room 12");
  EXPECT_STREQ(config.contact, "") << "the record is cleared first";
  EXPECT_STREQ(config.custom3, "three");

  // Without a domain the name stays as the terminal gives it.
  Put("OidSysName", "term7.lower");
  Put("EntOidDomainName", "");
  ASSERT_EQ(GetTerminalConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  EXPECT_STREQ(config.name, "term7.lower");
}

TEST_F(TerminalIdentity, GetAsksOnceMoreForANameThatBeginsWithWhiteSpace) {
  // The leading tab survives into the result, so the second read does not strip the white space.
  // The name is still upper-cased because the domain is set.
  Put("OidSysName", "\tterm2");
  const auto before = Counter(kUnitAddress, "gets");
  TerminalConfig config{};
  ASSERT_EQ(GetTerminalConfig(&unit_, &init_, &config, &err_), 1);
  EXPECT_EQ(Counter(kUnitAddress, "gets") - before, 8u) << "domain, name twice, five fields";
  EXPECT_STREQ(config.name, "\tTERM2");  // the terminal has a domain: upper case
}

TEST_F(TerminalIdentity, GetKeepsWhatWasReadBeforeAFailure) {
  Put("OidSysLocation", "Room 12");
  // The contact read fails after name and location have been read. Those two stay in the record,
  // contact stays cleared, and the failure is reported as 4402.
  FailRequests("OidSysContact", "get", 2);
  TerminalConfig config{};
  EXPECT_EQ(GetTerminalConfig(&unit_, &init_, &config, &err_), 0);
  EXPECT_EQ(err_.code, 4402);
  EXPECT_STREQ(config.name, "TERM2");
  EXPECT_STREQ(config.location, "Room 12");
  EXPECT_STREQ(config.contact, "");
}

// Every operation that changes the terminal first makes it send its traps
// here; when that fails it reports 2000 and goes no further.
TEST_F(TerminalIdentity, EveryChangeReportsAFailedTrapServerEntry) {
  // Every input is left zeroed or minimal, because each call must stop at the trap-server entry
  // before using it.
  char out[kNostelTextOutputSize] = {};
  XferStruct xfer{};
  TerminalConfig identity = Identity("kiosk4");
  NetworkConfig network{};
  const ShutdownMode shutdown{1, 0, 0};
  const struct {
    const char* logText;
    std::function<int()> call;
  } cases[] = {
      {"SendMessageTerminal", [&] { return SendMessageTerminal(&unit_, &init_, "hello", &err_); }},
      {"SetTerminalConfig", [&] { return SetTerminalConfig(&unit_, &init_, &identity, &err_); }},
      {"ShutDownTerminal", [&] { return ShutdownTerminal(&unit_, &init_, &shutdown, &err_); }},
      {"SetNetworkConfig", [&] { return SetNetworkConfig(&unit_, &init_, &network, &err_); }},
      {"UploadConfig", [&] { return UploadConfig(&unit_, &init_, &xfer, &err_); }},
      {"DownloadFirmware", [&] { return DownloadFirmware(&unit_, &init_, &xfer, &err_); }},
      {"DownloadConfig", [&] { return DownloadConfig(&unit_, &init_, &xfer, &err_); }},
      {"DeleteAddon", [&] { return DeleteAddOn(&unit_, &init_, "ICA", &err_); }},
      {"GetAddons", [&] { return GetAddOns(&unit_, &init_, out, kAddOnListOnly, &err_); }},
  };
  // The entry's set fails, so each call should make exactly that one set. The log prefixes are the
  // functions' own spellings (ShutDownTerminal, DeleteAddon, GetAddons), which differ from the C
  // names.
  FailRequests("EntOidTrapServer5", "set");
  for (const auto& c : cases) {
    err_ = ErrorStruct{};
    const auto sets = Counter(kUnitAddress, "sets");
    EXPECT_EQ(c.call(), 0) << c.logText;
    EXPECT_EQ(err_.type, 1);
    EXPECT_EQ(err_.code, 2000) << c.logText;
    EXPECT_EQ(std::string(err_.text).rfind("MAC: 00A0C9000002 IP: 127.0.0.2\r\n", 0), 0u)
        << "the record carries the failed exchange's text: " << err_.text;
    EXPECT_EQ(Counter(kUnitAddress, "sets") - sets, 1u) << c.logText << ": nothing after the entry";
    EXPECT_NE(ErrorLog().find(std::string(c.logText) + ": SetTerminalTrapServerEntry failed"), std::string::npos)
        << c.logText;
  }

  // Reading the network settings goes on without the entry.
  err_ = ErrorStruct{};
  // GetNetworkConfig returns 1 despite the failed entry, yet err_ still records the entry's 4605.
  EXPECT_EQ(GetNetworkConfig(&unit_, &init_, &network, &err_), 1);
  EXPECT_EQ(err_.code, 4605) << "the entry's own failure, not 2000";
}

}  // namespace
}  // namespace nostel_testing
