// Matching a new default image against the clients and the stored default
// images, by group levels (value, "*" or none), flash size and operating
// system, on both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;

// Builds a new-image record with number 0, no name and system CE unless given, so only the groups,
// size and system vary between cases.
DEFIMAGEINFO Levels(std::wstring group1, std::wstring group2, std::wstring group3, std::int32_t size,
                    std::wstring os = L"CE") {
  return {0, size, L"", std::move(group1), std::move(group2), std::move(group3), std::move(os)};
}

// An empty text becomes SQL NULL, which is how the fixtures store "no group", as distinct from the
// stored text "*".
odbc::Value TextOrNull(const std::wstring& value) { return value.empty() ? odbc::Value() : odbc::Value(value); }

// Seeds CLIENTS and DEFIMAGE directly with SQL before each test, so the rows hold exactly the
// numbers, sizes and groups the cases count on.
class DefImageMatchingTest : public GorvantrelTest {
 protected:
  void SetUp() override {
    GorvantrelTest::SetUp();
    // No user and no right is needed.
    const struct {
      const wchar_t* mac;
      const wchar_t* name;
      std::int32_t flash;
      const wchar_t* groups[3];
    } clients[] = {
        {L"000000000001", L"Alpha", 32, {L"", L"", L""}},     {L"000000000002", L"Bravo", 64, {L"", L"", L""}},
        {L"000000000003", L"Twin", 10, {L"", L"", L""}},      {L"000000000004", L"Twin", 5, {L"", L"", L""}},
        {L"000000000005", L"Charlie", 16, {L"Sales", L"", L""}},
        {L"000000000006", L"Delta", 16, {L"Sales", L"East", L""}},
        {L"000000000007", L"Echo", 8, {L"Hr", L"East", L""}},
        {L"000000000008", L"Golf", 100, {L"Sales", L"East", L""}},
        {L"000000000009", L"Hotel", 64, {L"Sales", L"West", L""}},
        {L"00000000000A", L"India", 64, {L"Sales", L"East", L"Third"}},
    };
    for (const auto& c : clients) {
      sql().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, FLASHSZ, MEM, IMAGE, GROUP1, GROUP2, GROUP3, GROUP4, "
                    L"ICAVERSION) VALUES (?, ?, ?, 48, 'Old', ?, ?, ?, 'G4', '10.0')",
                    {c.mac, c.name, c.flash, TextOrNull(c.groups[0]), TextOrNull(c.groups[1]),
                     TextOrNull(c.groups[2])});
    }
    // Image 5 differs from 2 only in size and 6 only in system; 8 has no name (stored NULL), and
    // 10 has a size and system unlike any other image.
    const struct {
      std::int32_t number;
      std::int32_t size;
      const wchar_t* name;
      const wchar_t* groups[3];
      const wchar_t* os;
    } images[] = {
        {1, 32, L"Plain", {L"", L"", L""}, L"CE"},          {2, 32, L"Star", {L"*", L"", L""}, L"CE"},
        {3, 32, L"IMG3", {L"Sales", L"*", L""}, L"CE"},     {4, 32, L"IMG4", {L"Sales", L"East", L""}, L"CE"},
        {5, 64, L"Big5", {L"*", L"", L""}, L"CE"},          {6, 32, L"Nt6", {L"*", L"", L""}, L"NT"},
        {7, 128, L"Big", {L"Sales", L"East", L""}, L"CE"},  {8, 32, L"", {L"Sales", L"*", L""}, L"CE"},
        {9, 32, L"Any", {L"*", L"*", L""}, L"CE"},          {10, 123456, L"Huge", {L"*", L"", L""}, L"Embedded"},
    };
    for (const auto& i : images) {
      sql().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) "
                    L"VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {i.number, i.size, TextOrNull(i.name), TextOrNull(i.groups[0]), TextOrNull(i.groups[1]),
                     TextOrNull(i.groups[2]), i.os});
    }
  }
};

// The clients of the image's groups whose flash is strictly below its size,
// by name and then flash.
TEST_P(DefImageMatchingTest, SmallFlashClientsFollowTheImagesLevels) {
  // With size 64 and no groups, Alpha (32) and both Twins (5, 10) are below it and Bravo (64) is
  // not; every client with a group is left out, since a level given as none matches only NULL. A
  // value matches only that value and "*" any non-null group, so with Sales and "*" Delta (16)
  // qualifies, Hotel (64) is not below 64 and India is excluded by its third group.
  const struct {
    const char* name;
    DEFIMAGEINFO image;
    std::vector<std::wstring> expected;  // name:flash
  } cases[] = {
      {"no groups; equal flash is enough", Levels(L"", L"", L"", 64), {L"Alpha:32", L"Twin:5", L"Twin:10"}},
      {"any first group, no second", Levels(L"*", L"", L"", 64), {L"Charlie:16"}},
      {"a value, then any", Levels(L"Sales", L"*", L"", 64), {L"Delta:16"}},
      {"any, then a value", Levels(L"*", L"East", L"", 10), {L"Echo:8"}},
      {"any two", Levels(L"*", L"*", L"", 101), {L"Delta:16", L"Echo:8", L"Golf:100", L"Hotel:64"}},
      {"three values", Levels(L"Sales", L"East", L"Third", 65), {L"India:64"}},
      {"a value of no client", Levels(L"Legal", L"", L"", 1000), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<CLIENTINFO>* list = nullptr;
    // The server hands out its own list through the out pointer; the test only reads it.
    ASSERT_TRUE(server().GetSmallFlashClientList(db(), &c.image, &list)) << LastError();
    std::vector<std::wstring> found;
    for (const CLIENTINFO& client : *list) found.push_back(client.CLNAME + L":" + std::to_wstring(client.FLASHSZ));
    EXPECT_EQ(found, c.expected);
  }

  std::list<CLIENTINFO>* list = nullptr;
  const DEFIMAGEINFO threeValues = Levels(L"Sales", L"East", L"Third", 65);
  ASSERT_TRUE(server().GetSmallFlashClientList(db(), &threeValues, &list));
  ASSERT_EQ(list->size(), 1u);
  const CLIENTINFO& india = list->front();
  EXPECT_EQ(india.CLMACADD, L"00000000000A");
  EXPECT_EQ(india.MEM, 48);
  EXPECT_EQ(india.IMAGE, L"Old");
  EXPECT_EQ(india.ICAVERSION, L"10.0");
  EXPECT_EQ(india.GROUP, (std::array<std::wstring, 6>{L"Sales", L"East", L"Third", L"G4", L"", L""}));

  // A null out pointer fails with its own text and still empties the list handed out before, so a
  // caller must not keep reading an earlier result across calls.
  EXPECT_FALSE(server().GetSmallFlashClientList(db(), &threeValues, nullptr));
  EXPECT_EQ(LastError(), L"Invalid client info pointer");
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(server().GetSmallFlashClientList(db(), nullptr, &list));
  EXPECT_EQ(LastError(), L"Invalid Default Image Info pointer");
}

// A stored image matches when each of its levels covers the new one's (the
// same value or "*" for a value, any group for "*", none for none) and its
// size and system are the same.
TEST_P(DefImageMatchingTest, MatchingImagesCoverEveryLevel) {
  std::list<DEFIMAGEINFO>* earlier = nullptr;
  ASSERT_TRUE(server().GetDefImageList(db(), &earlier)) << LastError();
  ASSERT_EQ(earlier->size(), 10u);

  // Worked case for two values (Sales, East, 32, CE): 3 and 8 (Sales, *) and 9 (*, *) cover it, 4
  // matches exactly, 2 fails because its second level is none, and 7 has the right groups but size
  // 128. With "*" first and East second the same four match, since a stored Sales covers a new
  // "*".
  const struct {
    const char* name;
    DEFIMAGEINFO image;
    std::vector<std::int32_t> expected;
  } cases[] = {
      {"no groups", Levels(L"", L"", L"", 32), {1}},
      {"a value: a stored wildcard covers it", Levels(L"Sales", L"", L"", 32), {2}},
      {"a wildcard: any stored group covers it", Levels(L"*", L"", L"", 32), {2}},
      {"two values", Levels(L"Sales", L"East", L"", 32), {3, 4, 8, 9}},
      {"a value stored only as a wildcard", Levels(L"Sales", L"West", L"", 32), {3, 8, 9}},
      {"a wildcard under another value", Levels(L"Hr", L"*", L"", 32), {9}},
      {"a wildcard, then a value", Levels(L"*", L"East", L"", 32), {3, 4, 8, 9}},
      {"a third level nobody has", Levels(L"Sales", L"", L"X", 32), {}},
      {"another size", Levels(L"Sales", L"", L"", 64), {5}},
      {"another system", Levels(L"Sales", L"", L"", 32, L"NT"), {6}},
      {"a long size and system", Levels(L"Sales", L"", L"", 123456, L"Embedded"), {10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<DEFIMAGEINFO>* list = nullptr;
    ASSERT_TRUE(server().GetMatchingDefImageList(db(), &c.image, &list)) << LastError();
    std::vector<std::int32_t> found;
    for (const DEFIMAGEINFO& image : *list) found.push_back(image.DEFIMGNUM);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected);
  }
  // The list of all images was refilled with the matches of the last call.
  ASSERT_EQ(earlier->size(), 1u);
  // Image 10 is the sole match of the last case, "a long size and system".
  EXPECT_EQ(earlier->front().DEFIMGNUM, 10);

  const DEFIMAGEINFO twoValues = Levels(L"Sales", L"East", L"", 32);
  std::list<DEFIMAGEINFO>* list = nullptr;
  ASSERT_TRUE(server().GetMatchingDefImageList(db(), &twoValues, &list));
  // Fetches image 4 again to check the other fields are read back, with a NULL third group read as
  // empty text.
  const auto four = std::find_if(list->begin(), list->end(), [](const DEFIMAGEINFO& i) { return i.DEFIMGNUM == 4; });
  ASSERT_NE(four, list->end());
  EXPECT_EQ(four->IMAGENAME, L"IMG4");
  EXPECT_EQ(four->GROUP3, L"");
  EXPECT_EQ(four->OS, L"CE");

  EXPECT_FALSE(server().GetMatchingDefImageList(db(), &twoValues, nullptr));
  EXPECT_EQ(LastError(), L"Invalid CList pointer");
  EXPECT_FALSE(server().GetMatchingDefImageList(db(), nullptr, &list));
  EXPECT_EQ(LastError(), L"Invalid default image info pointer");
}

// Each client of the key's groups with room for the new image, with every
// default image that applies to it now and whose groups occur among the
// images that cover the new one.
TEST_P(DefImageMatchingTest, ClientImagesPairClientsWithTheirCurrentDefaults) {
  // Key Sales and "*" selects Delta (16), Golf (100) and Hotel (64); with a 32 image Delta lacks
  // room. Room means flash at least the size: in "no groups" Alpha (32) pairs with a 32 image,
  // although the small-flash list leaves an equal flash out. A 64 XP image gives the same pairs as
  // the 32 CE one, since Hotel (64) and Golf (100) still have room.
  const struct {
    const char* name;
    DEFIMAGEINFO key;
    DEFIMAGEINFO image;
    std::vector<std::wstring> expected;  // client|image, sorted
  } cases[] = {
      {"a value and any", Levels(L"Sales", L"*", L"", 0), Levels(L"Sales", L"*", L"", 32),
       {L"Golf|Any", L"Golf|IMG3", L"Golf|IMG4", L"Hotel|Any", L"Hotel|IMG3"}},
      {"two values", Levels(L"Sales", L"East", L"", 0), Levels(L"Sales", L"East", L"", 32),
       {L"Golf|Any", L"Golf|IMG3", L"Golf|IMG4"}},
      {"no groups", Levels(L"", L"", L"", 0), Levels(L"", L"", L"", 32), {L"Alpha|Plain", L"Bravo|Plain"}},
      {"no client has room", Levels(L"Sales", L"*", L"", 0), Levels(L"Sales", L"*", L"", 200), {}},
      {"the system plays no part", Levels(L"Sales", L"*", L"", 0), Levels(L"Sales", L"*", L"", 64, L"XP"),
       {L"Golf|Any", L"Golf|IMG3", L"Golf|IMG4", L"Hotel|Any", L"Hotel|IMG3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<CLIENTIMAGEINFO>* list = nullptr;
    ASSERT_TRUE(server().GetClientImageList(db(), &c.key, &c.image, &list)) << LastError();
    std::vector<std::wstring> found;
    // Each pair is a client name and an image name; the sort makes their order irrelevant.
    for (const CLIENTIMAGEINFO& pair : *list) found.push_back(pair.CLNAME + L"|" + pair.IMAGENAME);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected);
  }

  const DEFIMAGEINFO levels = Levels(L"Sales", L"*", L"", 32);
  std::list<CLIENTIMAGEINFO>* list = nullptr;
  // The same record serves as key and image, only to get a list that the failing call below must
  // empty.
  ASSERT_TRUE(server().GetClientImageList(db(), &levels, &levels, &list));
  EXPECT_FALSE(server().GetClientImageList(db(), &levels, &levels, nullptr));
  EXPECT_EQ(LastError(), L"Invalid client info pointer");
  EXPECT_TRUE(list->empty());
  // A null key and a null image give the same text, so the text alone does not tell which was
  // missing.
  EXPECT_FALSE(server().GetClientImageList(db(), nullptr, &levels, &list));
  EXPECT_EQ(LastError(), L"Invalid default image info pointer");
  EXPECT_FALSE(server().GetClientImageList(db(), &levels, nullptr, &list));
  EXPECT_EQ(LastError(), L"Invalid default image info pointer");
}

// Quotes in values are values, and a table that cannot be read gives the
// operation's text or the database's.
TEST_P(DefImageMatchingTest, QuotesAreValuesAndFailuresAreReported) {
  // Literal SQL with a doubled quote stores O'Brien; the operations must then carry the quote as
  // part of a value, and Kilo (flash 1) is the one client below size 2.
  sql().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, FLASHSZ, GROUP1) VALUES ('00000000000B', 'Kilo', 1, 'O''Brien')");
  const DEFIMAGEINFO quoted = Levels(L"O'Brien", L"", L"", 2);
  std::list<CLIENTINFO>* clients = nullptr;
  ASSERT_TRUE(server().GetSmallFlashClientList(db(), &quoted, &clients)) << LastError();
  ASSERT_EQ(clients->size(), 1u);
  EXPECT_EQ(clients->front().CLNAME, L"Kilo");
  std::list<DEFIMAGEINFO>* images = nullptr;
  // For these two only success is checked: the quote must not break their statements.
  ASSERT_TRUE(server().GetMatchingDefImageList(db(), &quoted, &images)) << LastError();
  std::list<CLIENTIMAGEINFO>* pairs = nullptr;
  ASSERT_TRUE(server().GetClientImageList(db(), &quoted, &quoted, &pairs)) << LastError();

  // Dropping CLIENTS makes both client operations fail; the small-flash list names its table, the
  // pair list gives some text.
  sql().execute(L"DROP TABLE CLIENTS");
  EXPECT_FALSE(server().GetSmallFlashClientList(db(), &quoted, &clients));
  EXPECT_EQ(LastError(), L"Failed to open \"Client\" recordset");
  // Clearing the text first means any text seen afterward came from this call alone.
  server().SetLastErrorText(L"");
  EXPECT_FALSE(server().GetClientImageList(db(), &quoted, &quoted, &pairs));
  EXPECT_FALSE(LastError().empty());
  // DEFIMAGE is dropped only after the client checks, so those failed on CLIENTS alone.
  sql().execute(L"DROP TABLE DEFIMAGE");
  server().SetLastErrorText(L"");
  EXPECT_FALSE(server().GetMatchingDefImageList(db(), &quoted, &images));
  EXPECT_FALSE(LastError().empty());
}

// SQLite keeps what a column is given, so a row can hold a value that cannot
// be read; the operations then fail with the column's text and leave their
// lists empty, not holding the rows read before it (they once kept them).
// The client-image pairs are two texts, which any row gives.
class DefImageMatchingSqliteTest : public DefImageMatchingTest {};

TEST_P(DefImageMatchingSqliteTest, ARowThatCannotBeReadLeavesTheListEmpty) {
  const DEFIMAGEINFO noGroups = Levels(L"", L"", L"", 64);
  const DEFIMAGEINFO twoValues = Levels(L"Sales", L"East", L"", 32);
  std::list<CLIENTINFO>* clients = nullptr;
  // Successful calls first, so the lists they hand out can be seen emptied by the failing calls
  // below.
  ASSERT_TRUE(server().GetSmallFlashClientList(db(), &noGroups, &clients)) << LastError();
  std::list<DEFIMAGEINFO>* images = nullptr;
  ASSERT_TRUE(server().GetMatchingDefImageList(db(), &twoValues, &images)) << LastError();
  // The last client by name of the image's groups, and a matching image
  // that comes after three others, each with a number that is not one.
  sql().execute(L"UPDATE CLIENTS SET MEM = 'lots' WHERE CLMACADD = '000000000003'");
  // Rather than writing text into the stored table, a view under the old name presents image 9's
  // number as 'nine' and passes the other columns through.
  sql().execute(L"ALTER TABLE DEFIMAGE RENAME TO STORED_DEFIMAGE");
  sql().execute(L"CREATE VIEW DEFIMAGE AS SELECT CASE WHEN DEFIMGNUM = 9 THEN 'nine' ELSE DEFIMGNUM END AS DEFIMGNUM, "
                L"MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS FROM STORED_DEFIMAGE");

  // A fresh null pointer shows the failing call leaves its out pointer unset, while the list
  // handed out earlier is emptied.
  std::list<CLIENTINFO>* unset = nullptr;
  EXPECT_FALSE(server().GetSmallFlashClientList(db(), &noGroups, &unset));
  EXPECT_EQ(LastError(), L"The column MEM holds 'lots', which is not a 32-bit number");
  EXPECT_EQ(unset, nullptr);
  EXPECT_TRUE(clients->empty());
  std::list<DEFIMAGEINFO>* unsetImages = nullptr;
  EXPECT_FALSE(server().GetMatchingDefImageList(db(), &twoValues, &unsetImages));
  EXPECT_EQ(LastError(), L"The column DEFIMGNUM holds 'nine', which is not a 32-bit number");
  EXPECT_EQ(unsetImages, nullptr);
  EXPECT_TRUE(images->empty());
}

// Runs each test of the fixture on the engines the macro selects; the subclass below runs on
// SQLite only.
TOLMIRA_DB_TEST_SUITE(DefImageMatchingTest);
TOLMIRA_DB_TEST_SUITE_ON(DefImageMatchingSqliteTest, ::tolmira::odbc::Engine::sqlite);

}  // namespace
}  // namespace gorvantrel::testing
