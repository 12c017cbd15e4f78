// The terminal family that a client record names, as the services hand it
// to the library (MGTSetKnownClient).
#include <gtest/gtest.h>

#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/discovery/UnitFamilies.h"
#include "mgmt/commands/handlers/UnitAddress.h"

namespace {

TEST(UnitFamiliesTest, TheOsOfAClientRecordNamesItsFamily) {
  struct Case {
    const char* mac;
    const char* os;
    int result;
    UnitFamily known;
  };
  const Case cases[] = {
      {"00A0C9000101", "ZQ", 1, UnitFamily::Second}, {"00a0c9000102", "zq", 1, UnitFamily::Second},
      {"00A0C9000103", "CE", 1, UnitFamily::Main},   {"00A0C9000104", "Ce", 1, UnitFamily::Main},
      {"00A0C9000105", "NT", 0, UnitFamily::Unknown}, {"00A0C9000106", "", 0, UnitFamily::Unknown},
      {"00A0C9000107", "ZQ ", 0, UnitFamily::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MGTSetKnownClient(c.mac, c.os), c.result) << c.mac << " " << c.os;
    EXPECT_EQ(KnownUnitFamily(UnitFromMacText(c.mac)), c.known) << c.mac << " " << c.os;
  }
  EXPECT_EQ(MGTSetKnownClient("00A0C90001", "ZQ"), 0);
  EXPECT_EQ(MGTSetKnownClient(nullptr, "ZQ"), 0);
  EXPECT_EQ(MGTSetKnownClient("00A0C9000108", nullptr), 0);
}

// What this process learnt by asking the terminal outweighs the record.
TEST(UnitFamiliesTest, AFamilyLearntByAskingStays) {
  const MacIpEntry unit = UnitFromMacText("00A0C9000201");
  RememberUnitFamily(unit, UnitFamily::Main);
  EXPECT_EQ(MGTSetKnownClient("00A0C9000201", "ZQ"), 1);
  EXPECT_EQ(KnownUnitFamily(unit), UnitFamily::Main);
}

}  // namespace
