// The table exports: the files must be byte for byte what the services'
// import reads (its own fixture files), and a failed export leaves an older
// file alone. On both engines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <string>

#include "dbserver/tests/support/gorvantrel_test.h"
#include "testing/db/table_text.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;

constexpr const wchar_t* kNoRecord = L"No record found in table";

odbc::Value TextOrNull(const wchar_t* value) { return *value == L'\0' ? odbc::Value() : odbc::Value(value); }

class ExportsTest : public GorvantrelTest {
 protected:
  // The rows of the import's fixture files, inserted out of order, and a
  // package that is not chosen.
  void InsertFixtureRows() {
    const struct {
      const wchar_t* values[9];
    } packages[] = {
        {{L"Viewer", L"Apps", L"0", L"O'Brien's \"viewer\"", L"viewer.tsp", L"NT", L"0", L"Update", L"00A0C9123456"}},
        {{L"P1", L"Apps", L"1", L"Text", L"p1.tsp", L"NT", L"1", L"Full", L""}},
        {{L"Kept", L"Apps", L"1", L"Not chosen", L"kept.tsp", L"NT", L"1", L"Full", L""}},
        {{L"Base image", L"Images", L"0", L"Base image for floor 2", L"base.tsp", L"CE", L"1", L"Full", L""}},
        {{L"Gr\u00fc\u00dfe", L"Apps", L"1", L"Gr\u00fc\u00dfe aus K\u00f6ln", L"gruesse.tsp", L"LX", L"1", L"Full",
          L""}},
    };
    for (const auto& p : packages) {
      const auto& v = p.values;
      sql().execute(L"INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, KAVRINPK, SWPKGDSC, SCRIPTFILE, OS, ACTIVE, INSTYPE, "
                    L"CLMACADD, CREATETIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)",
                    {v[0], v[1], std::int32_t{std::stoi(v[2])}, v[3], v[4], v[5], std::int32_t{std::stoi(v[6])},
                     v[7], TextOrNull(v[8])});
    }
    sql().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) "
                  L"VALUES (3, 64, 'IMG3', '*', '*', '*', 'NT'), (2, 32, 'Base image', 'Floor2', '*', NULL, 'CE')");
    sql().execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (3, 'P1', 1), (2, 'Viewer', 2), "
                  L"(2, 'P1', 1)");
  }

  std::wstring FileIn(const char* name) const { return (database().folder() / name).wstring(); }

  // The three exports, each with the name the console gives its file.
  struct Export {
    const char* file;
    std::function<BOOL(CDatabaseIF&, DbConnection*, const std::wstring*)> run;
  };
  const std::list<std::wstring> chosen_ = {L"Viewer", L"Missing", L"P1", L"gr\u00fc\u00dfe", L"Base image"};
  const Export exports_[3] = {
      {"Swpkg.txt",
       [this](CDatabaseIF& s, DbConnection* db, const std::wstring* file) { return s.ExportPackages(db, file, &chosen_); }},
      {"Defimage.txt",
       [](CDatabaseIF& s, DbConnection* db, const std::wstring* file) { return s.ExportDefImages(db, file); }},
      {"Defswpkg.txt",
       [](CDatabaseIF& s, DbConnection* db, const std::wstring* file) { return s.ExportDefSWPkgs(db, file); }},
  };
};

// The chosen packages by name, the default images by number, the default
// packages by image, name and sequence; an older, longer file is replaced.
TEST_P(ExportsTest, WritesWhatTheImportReads) {
  InsertFixtureRows();
  for (const Export& e : exports_) {
    SCOPED_TRACE(e.file);
    const std::wstring file = FileIn(e.file);
    WriteBytes(file, std::string(4096, 'x'));
    ASSERT_TRUE(e.run(server(), db(), &file)) << LastError();
    EXPECT_EQ(ReadBytes(file), ReadBytes(TestDataFile(e.file)));
  }
  // No user and no right is needed.
  EXPECT_TRUE(server().GetCurrentUser().empty());
}

// Values are written as they are, even when they hold the separator or a
// line end; NULL is an empty field.
TEST_P(ExportsTest, WritesValuesWithoutQuotingAndNullAsNothing) {
  sql().execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) "
                L"VALUES (1, NULL, ?, NULL, NULL, NULL, NULL)",
                {std::wstring(L"a,b\r\nc")});
  const std::wstring file = FileIn("Defimage.txt");
  ASSERT_TRUE(server().ExportDefImages(db(), &file)) << LastError();
  EXPECT_EQ(ReadBytes(file), "1,,a,b\r\nc,,,,\r\n");
}

// Without rows there is no file: an older one stays as it was.
TEST_P(ExportsTest, NoRowsLeavesAnOlderFileAlone) {
  for (const Export& e : exports_) {
    SCOPED_TRACE(e.file);
    const std::wstring file = FileIn(e.file);
    WriteBytes(file, "older");
    EXPECT_FALSE(e.run(server(), db(), &file));
    EXPECT_EQ(LastError(), kNoRecord);
    EXPECT_EQ(ReadBytes(file), "older");
  }
  EXPECT_FALSE(server().WriteExportFile(L"", nullptr));
  EXPECT_EQ(LastError(), kNoRecord);
}

TEST_P(ExportsTest, FailuresNameTheFileOrGiveTheDatabasesText) {
  InsertFixtureRows();
  const std::wstring missingFolder = FileIn("missing/Defimage.txt");
  EXPECT_FALSE(server().ExportDefImages(db(), &missingFolder));
  EXPECT_EQ(LastError(), L"Failed to create \"" + missingFolder + L"\"");
  EXPECT_FALSE(std::filesystem::exists(missingFolder));

  const std::wstring full = L"/dev/full";
  EXPECT_FALSE(server().ExportDefSWPkgs(db(), &full));
  EXPECT_EQ(LastError(), L"Fail to export \"Software Package(s)\" into \"/dev/full\"");

  EXPECT_FALSE(server().ExportDefImages(db(), nullptr));
  EXPECT_EQ(LastError(), L"No file name given for the export");

  const std::wstring file = FileIn("Swpkg.txt");
  const std::list<std::wstring> none;
  EXPECT_FALSE(server().ExportPackages(db(), &file, &none));
  EXPECT_EQ(LastError(), L"No software package chosen for the export");
  EXPECT_FALSE(server().ExportPackages(db(), &file, nullptr));
  EXPECT_EQ(LastError(), L"No software package chosen for the export");

  // A quote in a name is part of the name.
  const std::list<std::wstring> quoted = {L"O'Brien"};
  EXPECT_FALSE(server().ExportPackages(db(), &file, &quoted));
  EXPECT_EQ(LastError(), kNoRecord);

  sql().execute(L"DROP TABLE DEFSWPKG");
  const std::wstring packages = FileIn("Defswpkg.txt");
  server().SetLastErrorText(L"");
  EXPECT_FALSE(server().ExportDefSWPkgs(db(), &packages));
  EXPECT_FALSE(LastError().empty());
  EXPECT_NE(LastError(), kNoRecord);
  EXPECT_FALSE(std::filesystem::exists(packages));
}

TOLMIRA_DB_TEST_SUITE(ExportsTest);

}  // namespace
}  // namespace gorvantrel::testing
