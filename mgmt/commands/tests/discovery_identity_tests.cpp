// The identity numbers of discovered terminals and the exclusion file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mgmt/commands/discovery/DiscoveryExclusions.h"
#include "mgmt/commands/discovery/DiscoveryIdentity.h"

namespace {

TEST(DiscoveryIdentity, OemAndPlatformIdsFromKver) {
  struct Case {
    const char* platform;
    std::optional<std::string_view> kver;
    bool buildNumberAnswers;
    int oemId, platformId;
  };
  // 50397696 is 0x03010200: OEM id 3, platform id 2.
  const Case cases[] = {
      {"", "50397696", true, 9999, 9999},
      {"KLX", "50397696", false, 3, 2},
      {"KLX", "0", false, -1, -1},
      {"KLX", std::nullopt, true, -1, 9999},
      {"KLX", std::nullopt, false, 9999, 9999},
      {"KLX", "v2", false, 9999, 9999},
      // Characters 10 and 11 hold the OEM id, 4 and 5 the platform id.
      {"ozu", "00 0107 0005 ", false, 5, 10},
      {"OZU", "00 07 00 00 ", false, 0, 7},
      {"OZU", "00 00 00 00 ", true, -1, 9999},
      {"OZU", std::nullopt, true, 9999, 9999},
      {"OZU", "01 02", true, 9999, 9999},
      {"OZU", "00 00 x0 0y ", true, 9999, 0},
  };
  for (const Case& c : cases) {
    // The label names platform and kver so a failing case can be found among the similar ones.
    const std::string label = std::string(c.platform) + " " + std::string(c.kver.value_or("(none)"));
    EXPECT_EQ(OemIdOf(c.platform, c.kver, c.buildNumberAnswers), c.oemId) << label;
    EXPECT_EQ(PlatformIdOf(c.platform, c.kver), c.platformId) << label;
  }
}

TEST(DiscoveryIdentity, ValidOemIds) {
  // In these cases -1, 0, 11 and 99 are accepted while 12, 98 and 9999 are not.
  for (const int id : {-1, 0, 11, 99}) EXPECT_TRUE(IsValidOemId(id)) << id;
  for (const int id : {12, 98, 9999}) EXPECT_FALSE(IsValidOemId(id)) << id;
}

TEST(DiscoveryExclusions, MacsOfTheLinesThatParse) {
  // Lines may end in CRLF or LF and use a colon or a comma; the broadcast address and the empty
  // line yield nothing, and the leading spaces push the last MAC past the line length.
  const std::string content = std::string("00a0c9000001:127.0.0.1\r\n")
                              + "not a line\r\n"
                              + "00A0C9000002,127.0.0.2\n"
                              + "00A0C9000003:255.255.255.255\n"
                              + "\n"
                              + std::string(120, ' ') + "00A0C9000004:127.0.0.4\n";  // cut by the line length
  const std::vector<std::string> macs = ExclusionMacs(content);
  // The MACs come back in upper case whatever case the file used.
  EXPECT_EQ(macs, (std::vector<std::string>{"00A0C9000001", "00A0C9000002"}));
  EXPECT_TRUE(IsExcludedMac(macs, "00a0c9000002"));
  EXPECT_FALSE(IsExcludedMac(macs, "00A0C9000003"));
  // Matching ignores case but needs the whole MAC; an 11-character prefix does not match.
  EXPECT_FALSE(IsExcludedMac(macs, "00A0C900000"));
}

}  // namespace
