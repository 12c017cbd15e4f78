// Names with a NUL inside: refused with a clear error, never stored as the
// text before the NUL.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

// kCut holds three characters, 'a', NUL and 'b'; the length argument is needed because building
// from the pointer alone would stop at the NUL and give just "a", which is the text each case's
// count looks for.
const std::wstring kCut(L"a\0b", 3);

// Passed as the name argument of SetPackage in the package case; the NUL sits in the record's
// SWPKGNAM, not in this argument.
const std::wstring kNoName;
// Built once by an immediately invoked lambda so the record can be a const object at namespace
// scope; only the name carries the NUL.
const tag_VIEWINFO kView = [] {
  tag_VIEWINFO view;
  view.VIEWNAME = kCut;
  view.PUBLIC = TRUE;
  return view;
}();
// The category matches the SWPKGCAT row that SetUp inserts, and every field except the name is
// plain text.
const SWPKGINFO kPackage = [] {
  SWPKGINFO package;
  package.SWPKGNAM = kCut;
  package.SWPKGCAT = L"Utilities";
  package.SCRIPTFILE = L"new.scr";
  return package;
}();

// Fills every client field with plain text, so the only NUL in a case is the one that case puts
// in.
CLIENTINFO NewClient(const std::wstring& mac) {
  CLIENTINFO client;
  client.CLMACADD = mac;
  client.CLNAME = L"Lobby";
  client.OS = L"CE";
  client.FLASHSZ = 16;
  client.SUBNET = L"10.1.0.0";
  client.MGMTTYPE = L"Agent";
  return client;
}

class NulTextTest : public GorvantrelTest {
 protected:
  // Makes root the current user and adds the Utilities category that kPackage names; this must run
  // before any case calls the server.
  void SetUp() override {
    GorvantrelTest::SetUp();
    AddUser(L"root", true, L"All Clients");
    server().SetUser(L"root");
    sql().execute(L"INSERT INTO SWPKGCAT (SWPKGCAT, CATDESC, KAVRINCT, ACTIVE) VALUES ('Utilities', 'about', 0, 1)");
  }

  // Binds "a", the text before the NUL, to the statement's one placeholder; a query with no value
  // gives -1, so a failed count can never pass as the expected 0.
  std::int64_t Count(const std::wstring& statement) { return sql().query_int64(statement, {L"a"}).value_or(-1); }
};

TEST_P(NulTextTest, ANameWithANulIsRefused) {
  struct Case {
    const char* what;
    // call runs one server operation and returns its result; stored counts the rows whose column
    // holds "a".
    std::function<BOOL(TestDatabaseIF&, DbConnection*)> call;
    const wchar_t* stored;
  };
  const Case cases[] = {
      {"client name",
       [](TestDatabaseIF& server, DbConnection* db) {
         CLIENTINFO client = NewClient(L"0A1B2C3D4E5F");
         client.CLNAME = kCut;
         return server.AddClient(db, &client);
       },
       L"SELECT COUNT(*) FROM CLIENTS WHERE CLNAME = ?"},
      {"client group",
       [](TestDatabaseIF& server, DbConnection* db) {
         CLIENTINFO client = NewClient(L"0A1B2C3D4E60");
         client.GROUP[0] = kCut;
         return server.AddClient(db, &client);
       },
       L"SELECT COUNT(*) FROM CLIENTS WHERE GROUP1 = ?"},
      {"moved client's key",
       [](TestDatabaseIF& server, DbConnection* db) {
         const CLIENTINFO client = NewClient(kCut);
         return server.ModifyClientInfo(db, &client);
       },
       L"SELECT COUNT(*) FROM CLIENTS WHERE CLMACADD = ?"},
      {"moved client's name",
       [](TestDatabaseIF& server, DbConnection* db) {
         CLIENTINFO client = NewClient(L"0A1B2C3D4E61");
         if (!server.AddClient(db, &client)) return TRUE;  // fails the case: the client is needed
         client.CLNAME = kCut;
         return server.ModifyClientInfo(db, &client);
       },
       L"SELECT COUNT(*) FROM CLIENTS WHERE CLNAME = ?"},
      {"group label",
       [](TestDatabaseIF& server, DbConnection* db) {
         GROUPTYPEINFO info;
         info.GROUPDSC = kCut;
         const std::wstring group = L"group1";
         return server.ModifyGroupType(db, &group, &info);
       },
       L"SELECT COUNT(*) FROM GROUPTYPE WHERE GROUPDSC = ?"},
      {"view name", [](TestDatabaseIF& server, DbConnection* db) { return server.SetView(db, &kCut, &kView); },
       L"SELECT COUNT(*) FROM CLNTVIEW WHERE VIEWNAME = ?"},
      {"package name",
       [](TestDatabaseIF& server, DbConnection* db) { return server.SetPackage(db, &kNoName, &kPackage); },
       L"SELECT COUNT(*) FROM SWPKGS WHERE SWPKGNAM = ?"},
  };
  // Each case must return FALSE, leave an error text that contains "NUL", and store no row under
  // the cut-off name.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call(server(), db())) << c.what;
    EXPECT_NE(server().GetLastErrorText()->find(L"NUL"), std::wstring::npos)
        << c.what << ": " << ::testing::PrintToString(*server().GetLastErrorText());
    EXPECT_EQ(Count(c.stored), 0) << c.what;
  }
}

TOLMIRA_DB_TEST_SUITE(NulTextTest);

}  // namespace
}  // namespace gorvantrel::testing
