// The address files of the master share and the known-MAC search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/MasterShareFiles.h"

namespace {

using tolmira::text::field_view;

// Renders each range's fixed fields as "begin-end" through field_view, so that whole lists compare
// with EXPECT_EQ.
std::vector<std::wstring> RangeTexts(const RangeList& ranges) {
  std::vector<std::wstring> texts;
  for (const IPRangeW& range : ranges) {
    texts.push_back(std::wstring(field_view(range.begin)) + L"-" + std::wstring(field_view(range.end)));
  }
  return texts;
}

// Turns each line's fixed text field into a std::wstring for the same comparison.
std::vector<std::wstring> LineTexts(const SubnetList& lines) {
  std::vector<std::wstring> texts;
  for (const AddressLine& line : lines) texts.emplace_back(field_view(line.text));
  return texts;
}

// Raw file bytes paired with the ranges expected from them, in order.
struct RangeCase {
  const char* text;
  std::vector<std::wstring> ranges;
};

TEST(RangeLines, EachLineWithACommaGivesARange) {
  const RangeCase cases[] = {
      {"10.0.0.9,10.0.0.1\r\n", {L"10.0.0.9-10.0.0.1"}},
      // The last line counts without a line end too.
      {"10.0.0.1,10.0.0.5\n192.168.1.1,192.168.1.20", {L"10.0.0.1-10.0.0.5", L"192.168.1.1-192.168.1.20"}},
      // Lines without a comma, and lines whose texts are no addresses or do
      // not fit their fields, are passed over.
      {"10.0.0.1\n10.0.0.1,10.0.0.300\n1234567890.1.1.1,10.0.0.2\n 10.0.0.3 , 10.0.0.4 \r\n",
       {L"10.0.0.3-10.0.0.4"}},
      {"", {}},
  };
  // Streaming the input text labels a failing case.
  for (const RangeCase& c : cases) EXPECT_EQ(RangeTexts(ParseRangeLines(c.text)), c.ranges) << c.text;
}

TEST(AddressLines, EachAddressLineIsTaken) {
  EXPECT_EQ(LineTexts(ParseAddressLines("10.0.0.255\r\n10.1.255.255\n")),
            (std::vector<std::wstring>{L"10.0.0.255", L"10.1.255.255"}));
  // Blank lines, text and the three-part "1.2.3" are dropped, while the valid line before them is
  // kept.
  EXPECT_EQ(LineTexts(ParseAddressLines("10.0.0.255\n\nnot an address\n1.2.3")),
            (std::vector<std::wstring>{L"10.0.0.255"}));
}

// The list is 12-byte MACs packed with no separator, and 0 means found. The first and last entries
// are found, values below and above them are not, and a count of 0 finds nothing.
TEST(KnownMacs, EveryEntryOfTheListIsFound) {
  const std::string two = "0010A4000001" "0010A4000002";
  EXPECT_EQ(FindMacInList("0010A4000001", two.data(), 2), 0);
  EXPECT_EQ(FindMacInList("0010A4000002", two.data(), 2), 0);
  EXPECT_NE(FindMacInList("0010A4000003", two.data(), 2), 0);
  EXPECT_NE(FindMacInList("0010A4000000", two.data(), 2), 0);
  EXPECT_NE(FindMacInList("0010A4000001", two.data(), 0), 0);
  // Bytes compare unsigned.
  const std::string high = "0010A4000001" "\xff" "00000000000";
  EXPECT_EQ(FindMacInList("\xff" "00000000000", high.data(), 2), 0);
}

// Each line is "MAC : address" plus CRLF, and an empty address leaves "MAC : ".
TEST(MgtClientFiles, OneLinePerClientCutTo99Characters) {
  EXPECT_EQ(MgtClientLines({L"0010A4000001", L"0010A4000002"}, {L"10.0.0.1", L""}),
            "0010A4000001 : 10.0.0.1\r\n0010A4000002 : \r\n");
  const std::string line = MgtClientLines({std::wstring(120, L'A')}, {L"10.0.0.1"});
  EXPECT_EQ(line, std::string(99, 'A') + "\r\n");
}

}  // namespace
