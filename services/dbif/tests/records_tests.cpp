// The records' field widths and the enumerations' values, which the callers
// and the management library rely on.
#include <gtest/gtest.h>

#include "services/dbif/Vosk.h"

// A default-constructed record holds -1 in its date fields, an empty string in its text fields and
// a null link.
TEST(RecordsTest, EmptyRecordsHoldNoDate) {
  EXPECT_EQ(tag_CLIENTINFO{}.LASTDATETIME, -1);
  EXPECT_EQ(tag_PENDINGINFO{}.SCHDATETIME, -1);
  EXPECT_EQ(tag_PARAMETERINFO{}.RECONCILETIME, -1);
  EXPECT_EQ(tag_LOGINFO{}.CREATETIME, -1);
  EXPECT_EQ(tag_CLIENTSWPKGS{}.SENDTIME, -1);
  EXPECT_EQ(tag_CLIENTINFO{}.CLNAME[0], L'\0');
  EXPECT_EQ(tag_SUBNETLIST{}.pNext, nullptr);
}

// The widths count the terminating null, e.g. CLMACADD holds a 12-character MAC in 13 wide
// characters.
TEST(RecordsTest, TextFieldsHaveTheirWidths) {
  struct Case {
    const char* field;
    std::size_t width;
    std::size_t expected;
  };
// Stringizes the record and field into the failure message; std::size gives the element count of
// the array member.
#define WIDTH(record, field, expected) \
  { #record "." #field, std::size(record{}.field), expected }
  const Case cases[] = {
      WIDTH(tag_DBINFO, server, 384),           WIDTH(tag_DBINFO, user, 64),
      WIDTH(tag_DBINFO, password, 64),          WIDTH(tag_DBINFO, repositoryPath, 512),
      WIDTH(tag_CLIENTINFO, CLMACADD, 13),      WIDTH(tag_CLIENTINFO, CLNAME, 65),
      WIDTH(tag_CLIENTINFO, IPTYPE, 51),        WIDTH(tag_CLIENTINFO, OS, 17),
      WIDTH(tag_CLIENTINFO, IMAGE, 129),        WIDTH(tag_CLIENTINFO, OSLICNAM, 51),
      WIDTH(tag_CLIENTINFO, SUBNET, 16),        WIDTH(tag_CLIENTINFO, PLATFORM, 21),
      WIDTH(tag_CLIENTINFO, MGMTTYPE, 11),      WIDTH(tag_CLIENTINFO, MODDATE, 33),
      WIDTH(tag_CLIENTINFO, DHCP, 16),          WIDTH(tag_PENDINGINFO, SCRIPTPATH, 384),
      WIDTH(tag_PENDINGINFO, PARAM5, 129),      WIDTH(tag_SWREPINFO, SWREPPATH, 384),
      WIDTH(tag_SWREPINFO, FTPPATH, 513),       WIDTH(tag_PARAMETERINFO, DBNAME, 12),
      WIDTH(tag_PARAMETERINFO, UPDSID, 130),    WIDTH(tag_PARAMETERINFO, SNMPGETCMNT, 17),
      WIDTH(tag_PARAMETERINFO, FTPPATH, 513),   WIDTH(tag_RTPENDINFO, ARG3, 256),
      WIDTH(tag_SUBNETLIST, SUBNETDS, 256),     WIDTH(tag_DEFIMAGEINFO, OS, 17),
      WIDTH(tag_DEFSWPKGINFOS, SWPKGNAME, 130), WIDTH(tag_LOGINFO, USERID, 130),
      WIDTH(tag_LOGINFO, ERRDESC, 256),
  };
#undef WIDTH
  for (const Case& c : cases) EXPECT_EQ(c.width, c.expected) << c.field;
}

// The numbers and the four-byte sizes are part of the interface that callers rely on.
TEST(RecordsTest, EnumerationsKeepTheirNumbers) {
  EXPECT_EQ(BOOT, 3);
  EXPECT_EQ(NEXT_LOGIN, 5);
  EXPECT_EQ(DBTYPE_SYBASE, 3);
  EXPECT_EQ(DBTYPE_UNKNOWN, 5);
  EXPECT_EQ(VERERR_UNREADABLE, 7);
  EXPECT_EQ(sizeof(DBTYPE), 4u);
  EXPECT_EQ(sizeof(DBTIME), 4u);
  // SQLITE and POSTGRESQL are accepted, while SQLSERVER is declared but refused.
  EXPECT_TRUE(IsSupportedDBType(DBTYPE_SQLITE));
  EXPECT_TRUE(IsSupportedDBType(DBTYPE_POSTGRESQL));
  EXPECT_FALSE(IsSupportedDBType(DBTYPE_SQLSERVER));
}
