// GetDiscoveryInfo against the management service's address table and
// queue and simulated terminals on loopback addresses.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "mgmt/commands/discovery/DiscoveryInfo.h"
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/tests/command_fixture.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "platform/profile/profile.h"

namespace {

using dunfrel_testing::kMac;
using hovlet_testing::Address;
using hovlet_testing::Mac;

// The two KLX4100 units sit at the two ends of the address range the service is started with in
// StartUnits.
constexpr const char* kUnit = "127.0.0.1";
constexpr const char* kOtherUnit = "127.0.0.22";
constexpr const char* kOtherMac = "00A0C9000022";
// A unit of the second terminal family.
constexpr const char* kFamilyUnit = "127.0.0.7";
// The ZR5500 unit's address also lies inside that range, between the two KLX4100 units.
constexpr const char* kFamilyMac = "00A0C9000007";
// OEM id 3, platform id 2.
constexpr const char* kKver = "50397696";

// Each case calls StartUnits first, because the simulated terminals and the service that SetKver,
// Discover and Next talk to are only started there.
class DiscoveryInfoTest : public dunfrel_testing::CommandTest {
 protected:
  // Both KLX4100 units start with the "kver=none" option, so they hold no Kver until SetKver
  // writes one; the ZR5500 unit gets no options.
  void StartUnits() {
    StartTermsim({{kUnit, kMac, "KLX4100", {"kver=none"}},
                  {kOtherUnit, kOtherMac, "KLX4100", {"kver=none"}},
                  {kFamilyUnit, kFamilyMac, "ZR5500", {}}});
    StartService(hovlet_testing::Range(kUnit, kOtherUnit));
  }

  // Writes the terminal registry value Kver under Platform.
  void SetKver(const char* address, const char* mac, const char* value) {
    // The entry names one terminal by MAC and address; a MAC text that TextToMac cannot read stops
    // the case here.
    MacIpEntry unit{};
    ASSERT_TRUE(TextToMac(mac, unit.mac));
    unit.ip = Address(address);
    TerminalRequest request(&unit, &init_, &err_);
    // The fields go out in this order, one Set per field, with the state field last, after the
    // key, name, type and data it goes with.
    const std::pair<const char*, const char*> steps[] = {
        {"EntOidRegistryValueTopKey", "2"}, {"EntOidRegistryValueSubKey", "Platform"},
        {"EntOidRegistryValueName", "Kver"}, {"EntOidRegistryValueType", "2"},
        {"EntOidRegistryValueData", value},  {"EntOidRegistryValueState", "1"},
    };
    // Each Set must answer 1; on failure the refused oid is printed.
    for (const auto& [oid, text] : steps) ASSERT_EQ(request.Set(oid, text), 1) << oid;
  }

  // The units found by one discovery pass.
  static void Discover(const std::vector<std::pair<const char*, const char*>>& units) {
    BeginDiscoveryPass();
    for (const auto& [address, mac] : units) {
      ASSERT_EQ(AddMacIpToTable(Mac(mac), Address(address), static_cast<std::int32_t>(std::time(nullptr))), 1);
    }
    EndDiscoveryPass();
  }

  // GetDiscoveryInfo takes a mutable, null-terminated char* list, so the texts are copied into
  // strings that live until the call returns, and their buffers are listed with a final nullptr;
  // the filter points into oemIds, which also outlives the call.
  int Next(std::vector<std::int32_t> oemIds, std::vector<const char*> texts) {
    std::vector<std::string> storage(texts.begin(), texts.end());
    std::vector<char*> list;
    for (std::string& text : storage) list.push_back(text.data());
    list.push_back(nullptr);
    DiscoveryFilter filter{oemIds.data(), static_cast<std::int32_t>(oemIds.size())};
    return GetDiscoveryInfo(&record_, &filter, list.data(), &err_);
  }

  // Each Next call writes into this record and the checks after it read it; it is not cleared
  // between calls.
  tag_CLIENTINFOA record_{};
};

// A fully filled and a partly filled record both count as a unit found.
bool Filled(int result) { return result == kDiscoveryUnitFilled || result == kDiscoveryUnitPartlyFilled; }

TEST_F(DiscoveryInfoTest, TheQueueYieldsWantedUnitsButNotExcludedOnes) {
  StartUnits();
  SetKver(kUnit, kMac, kKver);
  SetKver(kOtherUnit, kOtherMac, kKver);
  // The exclusion line names kOtherMac and kOtherUnit with a CRLF ending, so only kUnit should
  // come out of the queue in this pass.
  WriteRepositoryFile("Exclusion.Txt", std::string(kOtherMac) + ":" + kOtherUnit + "\r\n");
  Discover({{kUnit, kMac}, {kOtherUnit, kOtherMac}});

  ASSERT_TRUE(Filled(Next({3}, {"TermOS", "CE"}))) << err_.text;
  EXPECT_STREQ(record_.CLMACADD, kMac);
  EXPECT_STREQ(record_.IPADDR, kUnit);
  EXPECT_STREQ(record_.OS, "CE");
  EXPECT_EQ(record_.CLIENTID, 3);
  const std::string image = record_.IMAGE;
  EXPECT_TRUE(image.ends_with("-23")) << image;

  // With kUnit taken and kOtherUnit excluded, the queue is empty.
  EXPECT_EQ(Next({3}, {"TermOS", "CE"}), kDiscoveryOver);
  // A new discovery reads the file again.
  WriteRepositoryFile("Exclusion.Txt", "");
  // Only kOtherUnit is queued in this pass, and the emptied exclusion file no longer holds it
  // back.
  Discover({{kOtherUnit, kOtherMac}});
  ASSERT_TRUE(Filled(Next({3}, {"TermOS", "CE"}))) << err_.text;
  EXPECT_STREQ(record_.CLMACADD, kOtherMac);
}

TEST_F(DiscoveryInfoTest, UnitsOfOtherOemsOrSystemsAreSkipped) {
  StartUnits();
  SetKver(kUnit, kMac, kKver);
  Discover({{kUnit, kMac}});
  // OEM id 4 matches no unit; the pass is repeated before the next check because this Next drains
  // the queue.
  EXPECT_EQ(Next({4}, {"TermOS", "CE"}), kDiscoveryOver);
  Discover({{kUnit, kMac}});
  // The OEM id is right, but "OtherOS" does not name the system the unit reports.
  EXPECT_EQ(Next({3}, {"OtherOS", "CE"}), kDiscoveryOver);
}

TEST_F(DiscoveryInfoTest, AUnitOfTheSecondFamilyIsReturnedWhenThatFamilyIsWanted) {
  StartUnits();
  // Neither KLX4100 unit has a Kver in this case.
  Discover({{kUnit, kMac}, {kFamilyUnit, kFamilyMac}});
  // The main-family unit comes first in the queue and is not wanted.
  ASSERT_TRUE(Filled(Next({3}, {"zq"}))) << err_.text;
  EXPECT_STREQ(record_.CLMACADD, kFamilyMac);
  EXPECT_STREQ(record_.IPADDR, kFamilyUnit);
  EXPECT_STREQ(record_.OS, "ZQ");
  EXPECT_EQ(record_.CLIENTID, 1);
  EXPECT_STREQ(record_.CLNAME, (std::string("ZR") + kFamilyMac).c_str());
  EXPECT_STREQ(record_.PLATFORM, "RMV");
  EXPECT_STREQ(record_.MGMTTYPE, "MGT");
  EXPECT_STREQ(record_.IMAGE, "TermOS 3.0 (ZR5500)");
  EXPECT_STREQ(record_.SERIALNUM, (std::string("ZQ") + kFamilyMac).c_str());
  EXPECT_EQ(Next({3}, {"zq"}), kDiscoveryOver);

  // Without the family's switch it is not looked at.
  Discover({{kFamilyUnit, kFamilyMac}});
  // Removing the Enable key from the ZR5500 section of MGT.INI turns the family off; this time the
  // filter uses upper case.
  ASSERT_EQ(tolmira::profile::delete_key(tolmira::fs::PathText(RepositoryFolder() / "MGT.INI"), L"ZR5500", L"Enable"),
            ERROR_SUCCESS);
  EXPECT_EQ(Next({3}, {"ZQ"}), kDiscoveryOver);
}

TEST_F(DiscoveryInfoTest, OneGivenUnit) {
  StartUnits();
  // Without Kver, a terminal that reports its build has no OEM id.
  ASSERT_TRUE(Filled(Next({kSingleUnitMode}, {kOtherMac, kOtherUnit}))) << err_.text;
  EXPECT_STREQ(record_.CLMACADD, kOtherMac);
  EXPECT_STREQ(record_.OS, "CE");
  EXPECT_EQ(record_.CLIENTID, -1);

  // The MAC without its address is refused with code 1001.
  EXPECT_EQ(Next({kSingleUnitMode}, {kOtherMac}), kDiscoveryFailed);
  EXPECT_EQ(err_.code, 1001);
  // A null filter and a null list fail with code 1215.
  EXPECT_EQ(GetDiscoveryInfo(&record_, nullptr, nullptr, &err_), kDiscoveryFailed);
  EXPECT_EQ(err_.code, 1215);
}

TEST_F(DiscoveryInfoTest, OneGivenUnitOfTheSecondFamilyIsAskedWithItsOwnCommunity) {
  StartUnits();
  ASSERT_TRUE(Filled(Next({kSingleUnitMode}, {kFamilyMac, kFamilyUnit}))) << err_.text;
  EXPECT_STREQ(record_.CLMACADD, kFamilyMac);
  EXPECT_STREQ(record_.IPADDR, kFamilyUnit);
  EXPECT_STREQ(record_.OS, "ZQ");
  EXPECT_EQ(record_.CLIENTID, 1);
  EXPECT_STREQ(record_.SERIALNUM, (std::string("ZQ") + kFamilyMac).c_str());
  EXPECT_EQ(sim_->counters(kFamilyUnit)["wol"], 0u);  // never taken for asleep

  // Known now, it is asked as its own family only.
  const std::uint64_t asked = sim_->counters(kFamilyUnit)["bad_community"];
  ASSERT_TRUE(Filled(Next({kSingleUnitMode}, {kFamilyMac, kFamilyUnit}))) << err_.text;
  EXPECT_EQ(sim_->counters(kFamilyUnit)["bad_community"], asked);
}

}  // namespace
