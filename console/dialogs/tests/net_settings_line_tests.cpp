// The "SN" line of the network settings dialog, from the stored record and
// what the fields hold.
#include <gtest/gtest.h>

#include "console/dialogs/NetSettingsLine.h"

namespace quillane {
namespace {

// The record most cases start from; DNS2, WINS1 and WINS2 keep their CLIENTINFO defaults.
CLIENTINFO Stored() {
  CLIENTINFO client;
  client.IPADDR = L"10.0.0.7";
  client.SUBNETMASK = L"255.255.255.0";
  client.GATEWAY = L"10.0.0.1";
  client.NTWRKSPEED = L"1";
  client.DNS = TRUE;
  client.DEFDOMAIN = L"lab.example";
  client.DNS1 = L"10.0.0.53";
  client.WINS = FALSE;
  return client;
}

// The fields as the dialog fills them from the record.
NetSettingsEntry Untouched(const CLIENTINFO& client) {
  // Mirrors how the dialog fills its fields, so a case with no change must give no line: text that
  // is not a stored address becomes all-zero octets, and the speed text is the selected entry, or
  // empty when nothing is selected (-1).
  NetSettingsEntry entry;
  const auto octets = [](const std::wstring& text) { return StoredAddressOctets(text).value_or(Octets{}); };
  entry.ip = octets(client.IPADDR);
  entry.subnet = octets(client.SUBNETMASK);
  entry.gateway = octets(client.GATEWAY);
  entry.dns1 = octets(client.DNS1);
  entry.dns2 = octets(client.DNS2);
  entry.wins1 = octets(client.WINS1);
  entry.wins2 = octets(client.WINS2);
  const SpeedList speeds = SpeedListFor(client.NTWRKSPEED);
  entry.speedEntries = speeds.entries;
  entry.speedSelected = speeds.selected;
  entry.speedText = speeds.selected >= 0 ? speeds.entries[static_cast<std::size_t>(speeds.selected)] : L"";
  entry.dns = client.DNS != FALSE;
  entry.wins = client.WINS != FALSE;
  entry.defDomain = client.DEFDOMAIN;
  return entry;
}

// Picks an entry as the user would, setting both the index and the text; the index must lie within
// speedEntries.
void Pick(NetSettingsEntry& entry, int index) {
  entry.speedSelected = index;
  entry.speedText = entry.speedEntries[static_cast<std::size_t>(index)];
}

// stored adjusts the record before the fields are filled and change edits the fields afterwards;
// either may be null.
struct LineCase {
  const char* name;
  std::function<void(CLIENTINFO&)> stored;
  std::function<void(NetSettingsEntry&)> change;
  std::wstring line;  // empty: no changed mark
};

TEST(NetSettingsLine, ParametersOfTheFieldsThatChanged) {
  // Stored "1" is found in the list, but it does not equal its entry's text, so it is sent even
  // when untouched; "1 (Auto Mode)" matches its entry and sends nothing. For a picked entry only
  // its number goes out: index 3 gives 4, but 3 once "7" has been put first. The domain is
  // compared ignoring case, and a reboot alone changes nothing.
  const LineCase cases[] = {
      {"untouched, speed whole entry", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; }, nullptr, L""},
      {"gateway", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) { e.gateway = {10, 0, 0, 254}; }, L"SN \"Gateway=10.0.0.254\" "},
      {"cleared address sends nothing", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) { e.ip = {0, 0, 0, 0}; }, L""},
      {"speed picked for stored 1", nullptr, [](NetSettingsEntry& e) { Pick(e, 3); }, L"SN \"Ntwrkspeed=4\" "},
      {"stored 1 left as it is", nullptr, nullptr, L"SN \"Ntwrkspeed=1\" "},
      {"stored 7 left as it is", [](CLIENTINFO& c) { c.NTWRKSPEED = L"7"; }, nullptr, L""},
      {"stored 7, third standard entry", [](CLIENTINFO& c) { c.NTWRKSPEED = L"7"; },
       [](NetSettingsEntry& e) { Pick(e, 3); }, L"SN \"Ntwrkspeed=3\" "},
      {"typed speed", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) {
         // Matches no entry, so it is sent whole.
         e.speedText = L"auto";
       },
       L"SN \"Ntwrkspeed=auto\" "},
      {"no stored speed sends none", [](CLIENTINFO& c) { c.NTWRKSPEED.clear(); }, nullptr, L""},
      {"switches and domain", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) {
         // The line always orders DNS, then DefDomain, then WINS; an empty domain is still sent as
         // "DefDomain=".
         e.dns = false;
         e.wins = true;
         e.defDomain = L"";
       },
       L"SN \"DNS=0\" \"DefDomain=\" \"WINS=1\" "},
      {"domain in another case is no change", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) { e.defDomain = L"LAB.Example"; }, L""},
      {"every address in order with the reboot", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) {
         // Addresses go out in the fixed order IP, Subnet, Gateway, DNS1, DNS2, WINS1, WINS2, and
         // the reboot adds a line break and RB after them.
         e.ip = {10, 0, 0, 8};
         e.subnet = {255, 255, 0, 0};
         e.gateway = {10, 0, 0, 2};
         e.dns1 = {10, 0, 0, 54};
         e.dns2 = {10, 0, 0, 55};
         e.wins1 = {10, 0, 0, 56};
         e.wins2 = {10, 0, 0, 57};
         e.reboot = true;
       },
       L"SN \"IP=10.0.0.8\" \"Subnet=255.255.0.0\" \"Gateway=10.0.0.2\" \"DNS1=10.0.0.54\" \"DNS2=10.0.0.55\" "
       L"\"WINS1=10.0.0.56\" \"WINS2=10.0.0.57\" \r\nRB"},
      {"the reboot alone is no change", [](CLIENTINFO& c) { c.NTWRKSPEED = L"1 (Auto Mode)"; },
       [](NetSettingsEntry& e) { e.reboot = true; }, L""},
  };
  // Each case starts from a fresh Stored() record, so no change carries over; changed must be true
  // exactly when a line is expected.
  for (const LineCase& c : cases) {
    CLIENTINFO client = Stored();
    if (c.stored) c.stored(client);
    NetSettingsEntry entry = Untouched(client);
    if (c.change) c.change(entry);
    const NetSettingsLine result = BuildNetSettingsLine(client, entry);
    EXPECT_EQ(result.changed, !c.line.empty()) << c.name;
    EXPECT_EQ(result.line, c.line) << c.name;
  }
}

// "3" is the third entry (index 2); a stored text with more after the number still finds its
// entry; an empty speed selects nothing; an unknown speed is put first and selected.
TEST(NetSettingsLine, TheSpeedListForAStoredSpeed) {
  EXPECT_EQ(SpeedListFor(L"3").selected, 2);
  EXPECT_EQ(SpeedListFor(L"1").selected, 0);  // found after wrapping round
  EXPECT_EQ(SpeedListFor(L"4 (100 half mode)").selected, 3);
  EXPECT_EQ(SpeedListFor(L"").selected, -1);
  const SpeedList extra = SpeedListFor(L"7");
  ASSERT_EQ(extra.entries.size(), 6u);
  EXPECT_EQ(extra.entries[0], L"7");
  EXPECT_EQ(extra.selected, 0);
}

// Dotted text with parts that are not numbers gives all 255, while text without a dot, or empty
// text, gives no value, which the dialog shows as an empty field.
TEST(NetSettingsLine, StoredAddresses) {
  EXPECT_EQ(StoredAddressOctets(L"10.1.2.3"), (Octets{10, 1, 2, 3}));
  EXPECT_EQ(StoredAddressOctets(L"not.an.address"), (Octets{255, 255, 255, 255}));
  EXPECT_EQ(StoredAddressOctets(L"N/A"), std::nullopt);
  EXPECT_EQ(StoredAddressOctets(L""), std::nullopt);
}

// A line break, bare or after a carriage return, or a double quote, is refused; plain domain text
// passes.
TEST(NetSettingsLine, TypedValuesThatWouldBreakTheLine) {
  EXPECT_TRUE(IsScriptArgumentText(L"lab.example"));
  EXPECT_FALSE(IsScriptArgumentText(L"lab\r\nRB"));
  EXPECT_FALSE(IsScriptArgumentText(L"lab\nRB"));
  EXPECT_FALSE(IsScriptArgumentText(L"lab\" \"IP=1.2.3.4"));
}

}  // namespace
}  // namespace quillane
