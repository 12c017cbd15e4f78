// GetDiscoveryInfo of the wide-character build.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/commands/Dunfrel.h"
#include "testing/mgmt/TestService.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Checks at compile time that ClientInfoT is the wide record in this build, so these tests go
// through the wide export.
static_assert(std::is_same_v<ClientInfoT, tag_CLIENTINFOW>);

class DiscoveryWide : public hovlet_testing::ServiceTest {};

TEST_F(DiscoveryWide, TheRecordComesBackInWideCharacters) {
  tag_CLIENTINFOA record{};
  copy_bounded(record.CLMACADD, "00A0C9000001");
  copy_bounded(record.IMAGE, "Bild \xc3\xa9-23");
  copy_bounded(record.MODDATE, "12-12-2000");
  record.CLIENTID = 3;
  record.WINS = 1;
  // WidenClientInfo reads the byte fields as UTF-8: the two bytes C3 A9 in IMAGE become the single
  // character U+00E9, while CLIENTID and WINS pass through unchanged.
  const tag_CLIENTINFOW wide = WidenClientInfo(record);
  EXPECT_EQ(field_view(wide.CLMACADD), L"00A0C9000001");
  EXPECT_EQ(field_view(wide.IMAGE), L"Bild \u00e9-23");
  EXPECT_EQ(field_view(wide.MODDATE), L"12-12-2000");
  EXPECT_EQ(wide.CLIENTID, 3);
  EXPECT_EQ(wide.WINS, 1);
}

TEST_F(DiscoveryWide, QueueAndFailuresThroughTheWideExport) {
  RecordErrorTexts();
  hovlet_testing::RunningService service;
  InitStructW init{};
  copy_bounded(init.SWREPPATH, L"C:\\Repository");
  copy_bounded(init.SNMPGETCMNT, L"public");
  wchar_t subnet[] = L"127.0.0.255";
  wchar_t* subnets[] = {subnet, nullptr};
  ErrorStructW err{};
  ASSERT_EQ(MGTInit(&init, subnets, nullptr, &err), 1) << err.code;

  tag_CLIENTINFOW record{};
  std::int32_t oemIds[] = {3};
  DiscoveryFilter filter{oemIds, 1};
  wchar_t ce[] = L"CE";
  wchar_t* list[] = {ce, nullptr};
  // A filter with OEM id 3 and the OS list "CE" is accepted, but with no discovery started the
  // call returns 3.
  EXPECT_EQ(GetDiscoveryInfo(&record, &filter, list, &err), 3);  // no discovery ran

  // Without a filter the call fails with 0, and the wide error record carries code 1215 with its
  // text widened.
  EXPECT_EQ(GetDiscoveryInfo(&record, nullptr, list, &err), 0);
  EXPECT_EQ(err.code, 1215);
  EXPECT_EQ(std::wstring(err.text), L"GetDiscover loop: no OS & OEM specified");
}

}  // namespace
