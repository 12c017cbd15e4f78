/*
 * Checks that BuildConnectString turns a DBCONNECTINFO record into an ODBC connection string with
 * a status, and that WithoutSecret masks a secret in a text. Each built text is parsed back with
 * parse_connection_string, so the checks see the attributes a driver would read rather than the
 * raw text. The helpers build a record, fetch the attributes, list their keys in order and look up
 * single values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/ConnectString.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace {

namespace odbc = tolmira::odbc;
using tolmira::text::copy_bounded;

// Callers that pass only a type and a server get an empty user, password and description.
DBCONNECTINFO Record(int type, const wchar_t* server, const wchar_t* user = L"", const wchar_t* password = L"",
                     const wchar_t* description = L"") {
  DBCONNECTINFO info;
  info.nDatabaseType = type;
  copy_bounded(info.szServer, server);
  copy_bounded(info.szUser, user);
  copy_bounded(info.szPassword, password);
  copy_bounded(info.szDescription, description);
  return info;
}

// The attributes as the driver manager reads them back.
std::vector<odbc::Attribute> Attributes(const ConnectString& result) {
  // EXPECT rather than ASSERT: a bad status is reported but the text is still parsed, so the value
  // checks that follow also show what came back.
  EXPECT_EQ(result.status, ConnectString::Status::ok);
  return odbc::parse_connection_string(result.text);
}

// Keeps order and duplicates, so comparing key lists also catches an extra or reordered attribute.
std::vector<std::wstring> Keys(const std::vector<odbc::Attribute>& attributes) {
  std::vector<std::wstring> keys;
  for (const odbc::Attribute& attribute : attributes) keys.push_back(attribute.key);
  return keys;
}

// An absent key reads as "<missing>", so a missing attribute compares like any other value, as the
// Port column does for nullptr.
std::wstring Value(const std::vector<odbc::Attribute>& attributes, const wchar_t* key) {
  return odbc::find_attribute(attributes, key).value_or(L"<missing>");
}

// Without "/name" the database defaults to Tolmira. Brackets separate an IPv6 host from its port:
// "[::1]:5432" gives host ::1 and port 5432, while a bare "::1" is taken whole as the host with no
// Port attribute.
TEST(ConnectString, PostgresqlServerTextsNameHostPortAndDatabase) {
  const struct {
    const wchar_t* server;
    const wchar_t* host;
    const wchar_t* port;  // nullptr: no Port attribute
    const wchar_t* database;
  } cases[] = {
      {L"dbhost", L"dbhost", nullptr, L"Tolmira"},
      {L"dbhost:5433", L"dbhost", L"5433", L"Tolmira"},
      {L"dbhost/other", L"dbhost", nullptr, L"other"},
      {L"db.example:5433/other", L"db.example", L"5433", L"other"},
      {L"[::1]:5432", L"::1", L"5432", L"Tolmira"},
      {L"::1", L"::1", nullptr, L"Tolmira"},
      {L"[fe80::1]", L"fe80::1", nullptr, L"Tolmira"},
  };
  for (const auto& c : cases) {
    const std::vector<odbc::Attribute> attributes =
        Attributes(BuildConnectString(Record(DBCONNECT_POSTGRESQL, c.server, L"anna", L"pw")));
    EXPECT_EQ(Value(attributes, L"Driver"), odbc::driver_for(odbc::Engine::postgresql)) << c.server;
    EXPECT_EQ(Value(attributes, L"Servername"), c.host) << c.server;
    EXPECT_EQ(Value(attributes, L"Port"), c.port ? c.port : L"<missing>") << c.server;
    EXPECT_EQ(Value(attributes, L"Database"), c.database) << c.server;
    EXPECT_EQ(Value(attributes, L"UID"), L"anna") << c.server;
    EXPECT_EQ(Value(attributes, L"PWD"), L"pw") << c.server;
  }
}

// The values carry ';', '=', braces and a trailing space. The six keys come back in this order,
// each value intact, only if the builder encodes every value so the parser reads it as one value.
TEST(ConnectString, NoTextOfTheRecordCanAddAnAttribute) {
  const std::wstring password = L"p;Driver=evil}{x ";
  const std::wstring user = L"u;Database=other";
  const std::vector<odbc::Attribute> attributes = Attributes(BuildConnectString(
      Record(DBCONNECT_POSTGRESQL, L"dbhost", user.c_str(), password.c_str(), L"Console; UID=root")));
  EXPECT_EQ(Keys(attributes), (std::vector<std::wstring>{L"Driver", L"Servername", L"Database", L"UID", L"PWD",
                                                         L"Description"}));
  EXPECT_EQ(Value(attributes, L"UID"), user);
  EXPECT_EQ(Value(attributes, L"PWD"), password);
  EXPECT_EQ(Value(attributes, L"Database"), L"Tolmira");
  EXPECT_EQ(Value(attributes, L"Description"), L"Console; UID=root");
}

// A Unix-style path is kept as given, while a drive path maps under the temp root:
// C:\Data\tolmira.db becomes root/drives/c/Data/tolmira.db. For SQLite the user and password are
// dropped, leaving only Driver and Database.
TEST(ConnectString, SqliteNamesItsFileMappedToThisMachine) {
  tolmira::testing::TempRoot root;
  EXPECT_EQ(Value(Attributes(BuildConnectString(Record(DBCONNECT_SQLITE, L"/var/lib/tolmira/t.db"))), L"Database"),
            L"/var/lib/tolmira/t.db");
  const std::vector<odbc::Attribute> mapped =
      Attributes(BuildConnectString(Record(DBCONNECT_SQLITE, L"C:\\Data\\tolmira.db", L"user", L"secret")));
  EXPECT_EQ(Keys(mapped), (std::vector<std::wstring>{L"Driver", L"Database"}));
  EXPECT_EQ(Value(mapped, L"Driver"), odbc::driver_for(odbc::Engine::sqlite));
  EXPECT_EQ(Value(mapped, L"Database"), tolmira::text::widen((root.path() / "drives/c/Data/tolmira.db").string()));
}

// Blank or whitespace-only files, a drive path whose ".." steps climb past the drive, an empty
// host, a port out of range or not a number, an empty name after "/", an unclosed bracket and text
// after "]" each give invalidTarget with no text.
TEST(ConnectString, TargetsThatNameNothingReachableAreInvalid) {
  const struct {
    int type;
    const wchar_t* server;
  } cases[] = {
      {DBCONNECT_SQLITE, L""},
      {DBCONNECT_SQLITE, L"   "},
      {DBCONNECT_SQLITE, L"C:\\..\\..\\etc\\passwd"},
      {DBCONNECT_POSTGRESQL, L""},
      {DBCONNECT_POSTGRESQL, L":5432"},
      {DBCONNECT_POSTGRESQL, L"dbhost:99999"},
      {DBCONNECT_POSTGRESQL, L"dbhost:port"},
      {DBCONNECT_POSTGRESQL, L"dbhost/"},
      {DBCONNECT_POSTGRESQL, L"[::1"},
      {DBCONNECT_POSTGRESQL, L"[::1]x"},
  };
  tolmira::testing::TempRoot root;
  for (const auto& c : cases) {
    const ConnectString result = BuildConnectString(Record(c.type, c.server));
    EXPECT_EQ(result.status, ConnectString::Status::invalidTarget) << c.server;
    EXPECT_EQ(result.text, L"") << c.server;
  }
}

// Named types and bare numbers, including a negative one, give unsupportedType with empty text,
// even though the host and credentials would build a PostgreSQL string.
TEST(ConnectString, TypesWithoutADriverHereAreUnsupported) {
  for (const int type : {int{DBCONNECT_ACCESS}, int{DBCONNECT_SQLSERVER}, int{DBCONNECT_ORACLE},
                         int{DBCONNECT_SYBASE}, 4, 5, 8, -1}) {
    const ConnectString result = BuildConnectString(Record(type, L"dbhost", L"u", L"p"));
    EXPECT_EQ(result.status, ConnectString::Status::unsupportedType) << type;
    EXPECT_EQ(result.text, L"") << type;
  }
}

// Each occurrence becomes eight asterisks whatever the secret's length: "abc" once gives 8, and
// "abcabc" holds two matches, giving 16. An empty secret changes nothing, and "aaaa" with "aa"
// gives two non-overlapping matches, so 16.
TEST(ConnectString, ASecretIsBlottedOutOfAText) {
  EXPECT_EQ(WithoutSecret(L"login abc failed: abcabc", L"abc"), L"login ******** failed: ****************");
  EXPECT_EQ(WithoutSecret(L"nothing to hide", L""), L"nothing to hide");
  EXPECT_EQ(WithoutSecret(L"aaaa", L"aa"), L"****************");
}

}  // namespace
