// Default images and their default packages: listing, adding, changing and
// deleting, with the maintainer rule, on both engines.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "dbserver/tests/support/gorvantrel_test.h"
#include "testing/db/table_text.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;

// Texts for a null record pointer; the rights test also expects them from a maintainer, who passes
// the rights check and then meets the null record.
constexpr const wchar_t* kInvalidImage = L"Invalid DEFIMAGEINFO pointer";
constexpr const wchar_t* kInvalidPackage = L"Invalid DEFSWPKGINFO pointer";

// Fields in record order: number, size, name, three groups, system.
DEFIMAGEINFO Image(std::int32_t number, std::int32_t size, std::wstring name, std::wstring group1,
                   std::wstring group2, std::wstring group3, std::wstring os) {
  return {number, size, std::move(name), std::move(group1), std::move(group2), std::move(group3), std::move(os)};
}

// Adds a "distributor" user whose only right set here is DISTRSW, which lets a non-administrator
// maintain default images and packages.
class DefImagesTest : public AdminAndClerkTest {
 protected:
  void SetUp() override {
    AdminAndClerkTest::SetUp();
    AddUser(L"distributor", false);
    sql().execute(L"UPDATE PERMISS SET DISTRSW = 1 WHERE USERID = 'distributor'");
  }

  // Writes a row straight to DEFIMAGE with the number as given, unlike AddDefImage, and stores
  // empty texts as NULL the way the server does.
  void InsertImage(const DEFIMAGEINFO& image) {
    const auto text = [](const std::wstring& value) { return value.empty() ? odbc::Value() : odbc::Value(value); };
    sql().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) "
                  L"VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {image.DEFIMGNUM, image.MEDIASIZE, text(image.IMAGENAME), text(image.GROUP1), text(image.GROUP2),
                   text(image.GROUP3), text(image.OS)});
  }
  void InsertPackage(std::int32_t image, const std::wstring& name, std::int32_t sequence) {
    sql().execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (?, ?, ?)", {image, name, sequence});
  }

  // Each row comes back as text with '|' between columns and <NULL> for NULL, sorted so
  // comparisons are stable; packages sort by image, sequence, then name.
  std::vector<std::wstring> Images() {
    return RowsOf(sql(), L"SELECT DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS FROM DEFIMAGE ORDER BY DEFIMGNUM");
  }
  std::vector<std::wstring> Packages() {
    return RowsOf(sql(), L"SELECT DEFIMGNUM,SWPKGNAME,SEQUENCE FROM DEFSWPKG ORDER BY DEFIMGNUM,SEQUENCE,SWPKGNAME");
  }

  // Three images (one with no groups at all) and their packages.
  void InsertSample() {
    // Image 2's second group is "*", image 3 holds O'Brien to test quoting, and image 5 has no
    // groups; P1 belongs to both 2 and 3, so a delete by name alone reaches two images.
    InsertImage(Image(2, 32, L"Base image", L"Floor2", L"*", L"", L"CE"));
    InsertImage(Image(3, 64, L"IMG3", L"Sales", L"O'Brien", L"", L"NT"));
    InsertImage(Image(5, 16, L"Plain", L"", L"", L"", L"CE"));
    InsertPackage(2, L"P1", 1);
    InsertPackage(2, L"Viewer", 2);
    InsertPackage(3, L"P1", 1);
  }
};

// Only an administrator or a holder of the distribute right changes the
// tables; the rights come before the record, and each refusal has its text.
TEST_P(DefImagesTest, OnlyAMaintainerChangesTheTables) {
  // Each refusal text is compared exactly and per operation, so any changed word in one of them
  // fails the test.
  const struct {
    const char* name;
    std::function<BOOL(CDatabaseIF&, DbConnection*)> call;
    const wchar_t* refusal;
    const wchar_t* missingRecord;
  } cases[] = {
      {"add image", [](CDatabaseIF& s, DbConnection* db) { return s.AddDefImage(db, nullptr); },
       L"Only Administrator or user has permission to maintain default image is allowed to modify default image",
       kInvalidImage},
      {"change image", [](CDatabaseIF& s, DbConnection* db) { return s.ModifyDefImage(db, nullptr, nullptr); },
       L"Only Administrator or user has permission to maintain default image is allow to modify default image",
       kInvalidImage},
      {"delete image", [](CDatabaseIF& s, DbConnection* db) { return s.DeleteDefImage(db, nullptr); },
       L"Only Administrator or user has permission to maintain default software package is allow to delete default "
       L"image",
       kInvalidImage},
      {"add package", [](CDatabaseIF& s, DbConnection* db) { return s.AddDefSWPkg(db, nullptr); },
       L"Only Administrator or user has permission to maintain default software package is allow to modify default "
       L"software package",
       kInvalidPackage},
      {"change package", [](CDatabaseIF& s, DbConnection* db) { return s.ModifyDefSWPkg(db, nullptr, nullptr); },
       L"Only Administrator or user has permission to maintain default software package is allow to modify default "
       L"software package",
       kInvalidPackage},
      {"delete package", [](CDatabaseIF& s, DbConnection* db) { return s.DeleteDefSWPkg(db, nullptr); },
       L"Only Administrator or user has permission to delete default software package is allow to modify default "
       L"software package",
       kInvalidPackage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Three users without the right, the last an empty name, all get the refusal.
    for (const wchar_t* user : {L"clerk", L"nobody", L""}) {
      server().SetUser(user);
      EXPECT_FALSE(c.call(server(), db()));
      EXPECT_EQ(LastError(), c.refusal) << "user " << ::testing::PrintToString(std::wstring(user));
    }
    // Both maintainers pass the rights check and fail only on the null record, so the null-record
    // text shows the right was recognised.
    for (const wchar_t* user : {L"admin", L"distributor"}) {
      server().SetUser(user);
      EXPECT_FALSE(c.call(server(), db()));
      EXPECT_EQ(LastError(), c.missingRecord);
    }
  }
  // The loop left "distributor" as the user, so this add shows the distribute right alone allows a
  // real write.
  DEFIMAGEINFO image = Image(0, 32, L"New", L"", L"", L"", L"CE");
  EXPECT_TRUE(server().AddDefImage(db(), &image)) << LastError();
}

TEST_P(DefImagesTest, ListsImagesInOrderAndPackagesByImageThenName) {
  InsertSample();
  InsertPackage(2, L"A", 3);  // later in SEQUENCE, first by name
  std::list<DEFIMAGEINFO>* images = nullptr;
  ASSERT_TRUE(server().GetDefImageList(db(), &images)) << LastError();
  ASSERT_EQ(images->size(), 3u);
  const DEFIMAGEINFO& first = images->front();
  EXPECT_EQ(first.DEFIMGNUM, 2);
  EXPECT_EQ(first.MEDIASIZE, 32);
  EXPECT_EQ(first.IMAGENAME, L"Base image");
  EXPECT_EQ(first.GROUP2, L"*");
  EXPECT_EQ(first.GROUP3, L"");
  EXPECT_EQ(first.OS, L"CE");
  EXPECT_EQ(images->back().DEFIMGNUM, 5);

  // Lists the packages of one image as text rows; the null check avoids reading through a pointer
  // a failed call left unset.
  const auto packagesOf = [&](std::int32_t number) {
    std::list<DEFSWPKGINFO>* packages = nullptr;
    std::vector<std::wstring> rows;
    EXPECT_TRUE(server().GetDefSWPkgList(db(), number, &packages)) << LastError();
    if (packages == nullptr) return rows;
    for (const DEFSWPKGINFO& p : *packages) {
      rows.push_back(std::to_wstring(p.DEFIMGNUM) + L"|" + p.SWPKGNAME + L"|" + std::to_wstring(p.SEQUENCE));
    }
    return rows;
  };
  // Image number 0 asks for every package; within image 2, A (sequence 3) comes before P1 and
  // Viewer, so the order is by name, not sequence.
  EXPECT_EQ(packagesOf(0), (std::vector<std::wstring>{L"2|A|3", L"2|P1|1", L"2|Viewer|2", L"3|P1|1"}));
  EXPECT_EQ(packagesOf(2), (std::vector<std::wstring>{L"2|A|3", L"2|P1|1", L"2|Viewer|2"}));
  // An image without packages succeeds with an empty list.
  EXPECT_TRUE(packagesOf(4).empty());

  // A missing out pointer empties the list all the same.
  EXPECT_FALSE(server().GetDefImageList(db(), nullptr));
  EXPECT_EQ(LastError(), kInvalidImage);
  EXPECT_TRUE(images->empty());
  std::list<DEFSWPKGINFO>* packages = nullptr;
  // Refills the package list, then shows a failing call empties it, as with images.
  ASSERT_TRUE(server().GetDefSWPkgList(db(), 0, &packages));
  EXPECT_FALSE(server().GetDefSWPkgList(db(), 0, nullptr));
  EXPECT_EQ(LastError(), kInvalidPackage);
  EXPECT_TRUE(packages->empty());
}

// The number is one above the largest, whatever the caller passed, and is
// written back; empty texts are stored as NULL.
TEST_P(DefImagesTest, AddNumbersEachImageAboveTheLargest) {
  // The caller's 40 is ignored: on an empty table the first image gets 1.
  DEFIMAGEINFO first = Image(40, 32, L"Base image", L"Floor2", L"", L"", L"CE");
  ASSERT_TRUE(server().AddDefImage(db(), &first)) << LastError();
  EXPECT_EQ(first.DEFIMGNUM, 1);
  // With 2 and 7 present the next number is 8, one above the largest, not the first gap or the row
  // count plus one.
  sql().execute(L"DELETE FROM DEFIMAGE");
  InsertImage(Image(2, 16, L"Two", L"", L"", L"", L"CE"));
  InsertImage(Image(7, 16, L"Seven", L"", L"", L"", L"CE"));
  // The empty name, third group and system are stored as NULL; the quoted group is kept as a
  // value.
  DEFIMAGEINFO next = Image(0, 64, L"", L"*", L"O'Brien", L"", L"");
  ASSERT_TRUE(server().AddDefImage(db(), &next)) << LastError();
  EXPECT_EQ(next.DEFIMGNUM, 8);
  EXPECT_EQ(Images(), (std::vector<std::wstring>{L"2|16|Two|<NULL>|<NULL>|<NULL>|CE",
                                                 L"7|16|Seven|<NULL>|<NULL>|<NULL>|CE",
                                                 L"8|64|<NULL>|*|O'Brien|<NULL>|<NULL>"}));

  // Neither the image nor a free SEQUENCE is required of a package.
  server().SetUser(L"distributor");
  // Image 99 does not exist, and the same record added twice gives two identical rows.
  const DEFSWPKGINFO package{99, L"Viewer", 1};
  ASSERT_TRUE(server().AddDefSWPkg(db(), &package)) << LastError();
  ASSERT_TRUE(server().AddDefSWPkg(db(), &package)) << LastError();
  EXPECT_EQ(Packages(), (std::vector<std::wstring>{L"99|Viewer|1", L"99|Viewer|1"}));
}

// The condition of a delete: numbers and name and system when given, the
// groups always (empty: NULL). No default package goes with its image.
TEST_P(DefImagesTest, DeleteImageFindsRowsByTheGivenValuesAndAlwaysTheGroups) {
  // All empty deletes image 5, the only one whose groups are all NULL; number 3 without groups
  // deletes nothing, because image 3 has groups; Floor2 and "*" with size 16 miss image 2, which
  // is 32; the full record of image 2 deletes it, but with NT instead of CE nothing goes.
  const struct {
    const char* name;
    DEFIMAGEINFO image;
    std::vector<std::int32_t> remaining;
  } cases[] = {
      {"nothing given: the images without groups", Image(0, 0, L"", L"", L"", L"", L""), {2, 3}},
      {"a number without its groups", Image(3, 0, L"", L"", L"", L"", L""), {2, 3, 5}},
      {"a number with its groups", Image(3, 0, L"", L"Sales", L"O'Brien", L"", L""), {2, 5}},
      {"the groups of another size", Image(0, 16, L"", L"Floor2", L"*", L"", L""), {2, 3, 5}},
      {"every value", Image(2, 32, L"Base image", L"Floor2", L"*", L"", L"CE"), {3, 5}},
      {"another system", Image(2, 32, L"Base image", L"Floor2", L"*", L"", L"NT"), {2, 3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tables are reset so each case starts from the same sample and the packages can be
    // counted.
    sql().execute(L"DELETE FROM DEFIMAGE");
    sql().execute(L"DELETE FROM DEFSWPKG");
    InsertSample();
    ASSERT_TRUE(server().DeleteDefImage(db(), &c.image)) << LastError();
    std::vector<std::int32_t> remaining;
    // stoi reads the leading number and stops at the first '|'.
    for (const std::wstring& row : Images()) remaining.push_back(std::stoi(row));
    EXPECT_EQ(remaining, c.remaining);
    EXPECT_EQ(Packages().size(), 3u);
  }
}

// Given only DEFIMGNUM, every package of the image goes; a record without
// any value is refused rather than emptying the table.
TEST_P(DefImagesTest, DeletePackageNeedsAtLeastOneValue) {
  // Zero, an empty name and sequence 0 each mean "not given": {0, "", 1} removes both rows with
  // sequence 1 in any image, and a record matching nothing succeeds without change.
  const struct {
    const char* name;
    DEFSWPKGINFO package;
    std::vector<std::wstring> remaining;
  } cases[] = {
      {"an image", {2, L"", 0}, {L"3|P1|1"}},
      {"a name in every image", {0, L"P1", 0}, {L"2|Viewer|2"}},
      {"a name and a sequence", {2, L"Viewer", 2}, {L"2|P1|1", L"3|P1|1"}},
      {"a sequence", {0, L"", 1}, {L"2|Viewer|2"}},
      {"no match", {4, L"P1", 0}, {L"2|P1|1", L"2|Viewer|2", L"3|P1|1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql().execute(L"DELETE FROM DEFSWPKG");
    InsertPackage(2, L"P1", 1);
    InsertPackage(2, L"Viewer", 2);
    InsertPackage(3, L"P1", 1);
    ASSERT_TRUE(server().DeleteDefSWPkg(db(), &c.package)) << LastError();
    EXPECT_EQ(Packages(), c.remaining);
  }
  // All three not given is refused and the table keeps its three rows.
  const DEFSWPKGINFO nothing{0, L"", 0};
  EXPECT_FALSE(server().DeleteDefSWPkg(db(), &nothing));
  EXPECT_EQ(LastError(), L"No default software package given to delete: DEFIMGNUM, SWPKGNAME and SEQUENCE are all empty");
  EXPECT_EQ(Packages().size(), 3u);
}

// A change keeps the size when the new one is 0 and the name and system when
// they are empty; it always sets the three groups, never DEFIMGNUM.
TEST_P(DefImagesTest, ChangeImageKeepsWhatTheNewValuesLeaveOut) {
  InsertSample();
  // Cases run in order on the same row, each old record matching what the one before left. In the
  // first, number 9, size 0 and the empty name and system change nothing, while an empty GROUP2
  // becomes NULL and GROUP3 becomes "*". The third case's old groups no longer match, so the row
  // stays and the call still succeeds.
  const struct {
    const char* name;
    DEFIMAGEINFO oldValues;
    DEFIMAGEINFO newValues;
    std::wstring expected;  // image 3 afterwards
  } cases[] = {
      {"groups only", Image(3, 0, L"", L"Sales", L"O'Brien", L"", L""), Image(9, 0, L"", L"Sales", L"", L"*", L""),
       L"3|64|IMG3|Sales|<NULL>|*|NT"},
      {"every value", Image(3, 0, L"", L"Sales", L"", L"*", L""), Image(0, 128, L"IMG4", L"A", L"B", L"C", L"CE"),
       L"3|128|IMG4|A|B|C|CE"},
      {"old values that do not match", Image(3, 0, L"", L"Sales", L"", L"", L""),
       Image(0, 1, L"X", L"", L"", L"", L"X"), L"3|128|IMG4|A|B|C|CE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server().ModifyDefImage(db(), &c.oldValues, &c.newValues)) << LastError();
    EXPECT_EQ(Images().at(1), c.expected);
  }
  // Images 2 and 5 are untouched by the changes to image 3.
  EXPECT_EQ(Images().front(), L"2|32|Base image|Floor2|*|<NULL>|CE");
  EXPECT_EQ(Images().back(), L"5|16|Plain|<NULL>|<NULL>|<NULL>|CE");
}

// SEQUENCE is always set and always matched, even when 0.
TEST_P(DefImagesTest, ChangePackageAlwaysSetsTheSequence) {
  InsertSample();
  const DEFSWPKGINFO viewer{2, L"Viewer", 2};
  const DEFSWPKGINFO sequenceZero{0, L"", 0};
  // New number 0 and an empty name keep image 2 and Viewer, and the new sequence moves the row
  // first in the sorted list.
  ASSERT_TRUE(server().ModifyDefSWPkg(db(), &viewer, &sequenceZero)) << LastError();
  EXPECT_EQ(Packages(), (std::vector<std::wstring>{L"2|Viewer|0", L"2|P1|1", L"3|P1|1"}));

  const DEFSWPKGINFO anyP1{0, L"P1", 1};
  const DEFSWPKGINFO moved{7, L"Editor", 4};
  // Number 0 in the old record is not a condition, so both P1 rows with sequence 1 move to image 7
  // as Editor with sequence 4.
  ASSERT_TRUE(server().ModifyDefSWPkg(db(), &anyP1, &moved)) << LastError();
  EXPECT_EQ(Packages(), (std::vector<std::wstring>{L"2|Viewer|0", L"7|Editor|4", L"7|Editor|4"}));

  const DEFSWPKGINFO noMatch{2, L"Viewer", 5};
  // Sequence 5 matches no row; the call still succeeds and Viewer keeps sequence 0.
  ASSERT_TRUE(server().ModifyDefSWPkg(db(), &noMatch, &moved)) << LastError();
  EXPECT_EQ(Packages().front(), L"2|Viewer|0");
}

// Tables that cannot be read or written: the lists and adds name the table,
// the changes give the database's own text; nothing is half done.
TEST_P(DefImagesTest, TablesThatFailGiveTheirTexts) {
  sql().execute(L"DROP TABLE DEFIMAGE");
  sql().execute(L"DROP TABLE DEFSWPKG");
  std::list<DEFIMAGEINFO>* images = nullptr;
  EXPECT_FALSE(server().GetDefImageList(db(), &images));
  EXPECT_EQ(LastError(), L"Failed to open \"DEFIMAGE\" recordset");
  // A failed list leaves the out pointer null.
  EXPECT_EQ(images, nullptr);
  std::list<DEFSWPKGINFO>* packages = nullptr;
  EXPECT_FALSE(server().GetDefSWPkgList(db(), 0, &packages));
  EXPECT_EQ(LastError(), L"Failed to open \"DEFSWPKG\" recordset");

  DEFIMAGEINFO image = Image(0, 32, L"New", L"", L"", L"", L"CE");
  EXPECT_FALSE(server().AddDefImage(db(), &image));
  EXPECT_EQ(LastError(), L"Failed to open \"DEFIMAGE\" recordset");
  // On failure the number is not written back.
  EXPECT_EQ(image.DEFIMGNUM, 0);
  const DEFSWPKGINFO package{1, L"P1", 1};
  EXPECT_FALSE(server().AddDefSWPkg(db(), &package));
  EXPECT_EQ(LastError(), L"Failed to open \"DEFSWPKG\" recordset");

  // Cleared first, so a nonempty text must come from the delete itself; the same holds for the
  // change below.
  server().SetLastErrorText(L"");
  EXPECT_FALSE(server().DeleteDefImage(db(), &image));
  EXPECT_FALSE(LastError().empty());
  server().SetLastErrorText(L"");
  EXPECT_FALSE(server().ModifyDefSWPkg(db(), &package, &package));
  EXPECT_FALSE(LastError().empty());
}

// Runs each test on the engines the suite macro selects.
TOLMIRA_DB_TEST_SUITE(DefImagesTest);

}  // namespace
}  // namespace gorvantrel::testing
