// The MAC and address texts and the lines of the MAC:IP list files.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mgmt/snmp/terminal/MacIpText.h"

namespace {

TEST(ParseMACIPBuf, LinesOfTheListFiles) {
  struct Case {
    const char* line;
    int result;
    const char* mac;  // as text, when the line is valid
    const char* ip;   // the address stored, also for some invalid lines
  };
  const Case cases[] = {
      {"00A0C9123456:192.168.1.25", 1, "00A0C9123456", "192.168.1.25"},
      {"00a0c9abcdef,10.0.0.7", 1, "00A0C9ABCDEF", "10.0.0.7"},
      {"  00A0C9123456  :  192.168.1.25  \r\n", 1, "00A0C9123456", "192.168.1.25"},
      {"00A0C9123456\t,\t10.1.2.3\n", 1, "00A0C9123456", "10.1.2.3"},
      {"00A0C9123456:10.1.2.3:99", 0, nullptr, nullptr},  // splits at the first colon
      {"00A0C9123456 10.1.2.3", 0, nullptr, nullptr},
      {"0A-1B-2C-3D-4E-5F,10.1.2.3", 0, nullptr, "10.1.2.3"},
      {"00A0C912345:10.1.2.3", 0, nullptr, "10.1.2.3"},
      {"00A0C91234567:10.1.2.3", 0, nullptr, "10.1.2.3"},
      {"00A0C91234G6:10.1.2.3", 0, nullptr, "10.1.2.3"},
      {"00A0C9123456:0.0.0.0", 0, nullptr, nullptr},
      {"00A0C9123456:255.255.255.255", 0, nullptr, nullptr},
      {"00A0C9123456:10.1.2", 0, nullptr, nullptr},
      {"00A0C9123456:", 0, nullptr, nullptr},
      {"", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The literal is copied into a std::string because the parser writes terminators into the
    // line.
    std::string line = c.line;
    MacIpEntry entry{};
    entry.time = 77;
    EXPECT_EQ(ParseMACIPBuf(line.data(), &entry), c.result) << c.line;
    if (c.mac != nullptr) {
      EXPECT_EQ(MacToText(entry.mac), c.mac) << c.line;
    }
    if (c.ip != nullptr) {
      EXPECT_EQ(entry.ip, inet_addr(c.ip)) << c.line;
    }
    EXPECT_EQ(entry.time, 77) << c.line;
  }
  // A null line with a null entry returns 0.
  EXPECT_EQ(ParseMACIPBuf(nullptr, nullptr), 0);
}

// Parsing cuts the line in place. A terminator ends the MAC right after its last digit and another
// ends the address before its trailing blanks, so both parts can be read from the caller's own
// buffer.
TEST(ParseMACIPBuf, CutsTheLineIntoItsParts) {
  char line[] = "00A0C9123456  :10.0.0.1 \r\n";
  MacIpEntry entry{};
  ASSERT_EQ(ParseMACIPBuf(line, &entry), 1);
  EXPECT_STREQ(line, "00A0C9123456");
  EXPECT_STREQ(line + std::strlen("00A0C9123456  :"), "10.0.0.1");
}

// MacToText gives upper-case hex without separators. TextToMac accepts either case but needs
// exactly 12 hex digits, and a failing call leaves the array as it was.
TEST(MacIpText, MacAndAddressTexts) {
  MacIpEntry entry{{0x00, 0xA0, 0xC9, 0x0B, 0xFE, 0x01}, inet_addr("192.168.1.25"), 0};
  EXPECT_EQ(MacToText(entry.mac), "00A0C90BFE01");
  EXPECT_EQ(IpToText(entry.ip), "192.168.1.25");
  unsigned char mac[6] = {};
  ASSERT_TRUE(TextToMac("0a1B2c3D4e5F", mac));
  EXPECT_EQ(MacToText(mac), "0A1B2C3D4E5F");
  EXPECT_FALSE(TextToMac("0A1B2C3D4E5", mac));
  EXPECT_FALSE(TextToMac("0A1B2C3D4E5X", mac));
  EXPECT_EQ(MacToText(mac), "0A1B2C3D4E5F");  // untouched by a failure
  const unsigned char bytes[] = {0x00, 0x7F, 0xFF};
  EXPECT_EQ(BytesToHex(bytes, 3), "007FFF");
}

}  // namespace
