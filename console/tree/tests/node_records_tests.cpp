/*
 * Checks CNode's record setters: each Set…Info copies the given record into a record the node
 * keeps and may rename the node from one of the record's fields. A table pairs each setter with a
 * check on a kept field and with the name expected afterwards. Further cases cover how client
 * groups are cut, a subnet kept without its nested repository, and a second call reusing the same
 * record while long names are truncated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/tree/Node.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::field_view;

// Every case starts from a node named "before", so the expected name shows which field renames the
// node. A group type takes GROUPDSC rather than GROUPNM, an update takes its client name, and an
// IP range takes its start address. The default image and the repository leave "before" in place.
TEST(CNodeRecords, EachSetterKeepsACopyAndNamesTheNodeAsItsRecordSays) {
  struct Case {
    const char* setter;
    std::function<void(CNode&)> set;
    std::function<bool(const CNode&)> kept;
    const wchar_t* name;
  };
  const Case cases[] = {
      {"client",
       [](CNode& n) {
         CLIENTINFO r;
         r.CLNAME = L"Kiosk 4";
         r.CLMACADD = L"0A0000000004";
         n.SetClientInfo(r);
       },
       [](const CNode& n) { return n.m_pClientInfo && n.m_pClientInfo->CLMACADD == L"0A0000000004"; }, L"Kiosk 4"},
      {"view",
       [](CNode& n) {
         tag_VIEWINFO r;
         r.VIEWNAME = L"By site";
         r.LEVELS = 2;
         n.SetViewInfo(r);
       },
       [](const CNode& n) { return n.m_pViewInfo && n.m_pViewInfo->LEVELS == 2; }, L"By site"},
      {"permission",
       [](CNode& n) {
         PERMISSINFO r;
         r.USERID = L"DOMAIN\\anna";
         r.ADMIN = TRUE;
         n.SetPermissionInfo(r);
       },
       [](const CNode& n) { return n.m_pPermissionInfo && n.m_pPermissionInfo->ADMIN == TRUE; }, L"DOMAIN\\anna"},
      {"category",
       [](CNode& n) {
         SWCATINFO r;
         r.SWPKGCAT = L"Browsers";
         r.CATDESC = L"Web";
         n.SetCategoryInfo(r);
       },
       [](const CNode& n) { return n.m_pCategoryInfo && n.m_pCategoryInfo->CATDESC == L"Web"; }, L"Browsers"},
      {"package",
       [](CNode& n) {
         SWPKGINFO r;
         r.SWPKGNAM = L"Viewer 2";
         r.OS = L"LX";
         n.SetPackageInfo(r);
       },
       [](const CNode& n) { return n.m_pPackageInfo && n.m_pPackageInfo->OS == L"LX"; }, L"Viewer 2"},
      {"update",
       [](CNode& n) {
         tag_UPDATEINFO r;
         r.CLNAME = L"Kiosk 4";
         r.SWPKGNAM = L"Viewer 2";
         n.SetUpdateInfo(r);
       },
       [](const CNode& n) { return n.m_pUpdateInfo && n.m_pUpdateInfo->SWPKGNAM == L"Viewer 2"; }, L"Kiosk 4"},
      {"group type",
       [](CNode& n) {
         GROUPTYPEINFO r;
         r.GROUPNM = L"group2";
         r.GROUPDSC = L"Floor";
         n.SetGroupTypeInfo(r);
       },
       [](const CNode& n) { return n.m_pGroupTypeInfo && n.m_pGroupTypeInfo->GROUPNM == L"group2"; }, L"Floor"},
      {"IP range",
       [](CNode& n) { n.SetIPRangeInfo({L"10.0.0.1", L"10.0.0.99"}); },
       [](const CNode& n) { return n.m_pIPRangeInfo && n.m_pIPRangeInfo->EndAddress == L"10.0.0.99"; }, L"10.0.0.1"},
      {"log report",
       [](CNode& n) {
         LOGREPORTINFO r;
         r.NAME = L"Failures";
         r.CLMACADD = L"0A0000000004";
         n.SetLogReportInfo(r);
       },
       [](const CNode& n) { return n.m_pLogReportInfo && n.m_pLogReportInfo->CLMACADD == L"0A0000000004"; },
       L"Failures"},
      {"client listing",
       [](CNode& n) {
         CLIENTREPORTINFO r;
         r.NAME = L"Second floor";
         r.VIEWNAME = L"By site";
         n.SetClientReportInfo(r);
       },
       [](const CNode& n) { return n.m_pClientReportInfo && n.m_pClientReportInfo->VIEWNAME == L"By site"; },
       L"Second floor"},
      {"default image",
       [](CNode& n) {
         DEFIMAGEINFO r;
         r.IMAGENAME = L"Standard";
         n.SetDefImageInfo(r);
       },
       [](const CNode& n) { return n.m_pDefImageInfo && n.m_pDefImageInfo->IMAGENAME == L"Standard"; }, L"before"},
      {"repository",
       [](CNode& n) {
         SWREPINFO r;
         r.SWREPNAME = L"MASTER";
         n.SetRepositoryInfo(r);
       },
       [](const CNode& n) { return n.m_pRepositoryInfo && n.m_pRepositoryInfo->SWREPNAME == L"MASTER"; }, L"before"},
  };
  // A fresh node for each case means no record or name carries over from an earlier case.
  for (const Case& c : cases) {
    CNode node;
    tolmira::text::copy_bounded(node.m_szName, L"before");
    c.set(node);
    EXPECT_TRUE(c.kept(node)) << c.setter;
    EXPECT_EQ(field_view(node.m_szName), c.name) << c.setter;
  }
}

// Only GROUP[0] to GROUP[2] are copied; slots 3 to 5 come out empty although the source filled all
// six.
TEST(CNodeRecords, AClientKeepsOnlyItsFirstThreeGroups) {
  CLIENTINFO client;
  client.GROUP = {L"g1", L"g2", L"g3", L"g4", L"g5", L"g6"};
  CNode node;
  node.SetClientInfo(client);
  EXPECT_EQ(node.m_pClientInfo->GROUP, (std::array<std::wstring, 6>{L"g1", L"g2", L"g3", L"", L"", L""}));
}

// The nested SWREP is not copied: its name reads empty, while the subnet's own description and
// name are kept.
TEST(CNodeRecords, ASubnetIsKeptWithoutItsRepository) {
  SUBNETINFO subnet;
  subnet.SUBNET = L"10.0.0.255";
  subnet.SUBNETDS = L"Ground floor";
  subnet.SWREP.SWREPNAME = L"MASTER";
  CNode node;
  node.SetSubnetInfo(subnet);
  EXPECT_EQ(node.m_pSubnetInfo->SUBNETDS, L"Ground floor");
  EXPECT_EQ(node.m_pSubnetInfo->SWREP.SWREPNAME, L"");
  EXPECT_EQ(field_view(node.m_szName), L"10.0.0.255");
}

// The second call refills the same allocation, so the pointer is unchanged, and the record keeps
// all 200 characters. m_szName, however, holds only kNodeNameChars − 1 of them.
TEST(CNodeRecords, ASecondSetterCallRefillsTheSameRecordAndLongNamesAreCut) {
  CNode node;
  SWCATINFO category;
  category.SWPKGCAT = L"First";
  node.SetCategoryInfo(category);
  const SWCATINFO* kept = node.m_pCategoryInfo.get();
  category.SWPKGCAT = std::wstring(200, L'x');
  node.SetCategoryInfo(category);
  EXPECT_EQ(node.m_pCategoryInfo.get(), kept);
  EXPECT_EQ(kept->SWPKGCAT, category.SWPKGCAT);
  EXPECT_EQ(field_view(node.m_szName), std::wstring(kNodeNameChars - 1, L'x'));
}

}  // namespace
