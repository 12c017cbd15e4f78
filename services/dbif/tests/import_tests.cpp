// The import of the default configurations from the console's three export
// files: what it writes, how it reads the files, and that a file it refuses
// leaves every table as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "testing/db/table_text.h"
#include "testing/db/vosk_db_test.h"

namespace {

constexpr std::array<const char*, 3> kFixtures = {"Swpkg.txt", "Defimage.txt", "Defswpkg.txt"};

const std::vector<std::wstring> kImportedPackages = {
    L"Base image|Images|0|Base image for floor 2|base.tsp|CE|1|Full|<NULL>",
    L"Gr\u00fc\u00dfe|Apps|1|Gr\u00fc\u00dfe aus K\u00f6ln|gruesse.tsp|LX|1|Full|<NULL>",
    L"Kept|Apps|1|Not in the file|kept.tsp|NT|1|Full|<NULL>",
    L"P1|Apps|1|Text|p1.tsp|NT|1|Full|<NULL>",
    L"Viewer|Apps|0|OBriens viewer|viewer.tsp|NT|0|Update|00A0C9123456",
};
const std::vector<std::wstring> kImportedImages = {L"2|32|Base image|Floor2|*|<NULL>|CE", L"3|64|IMG3|*|*|*|NT"};
const std::vector<std::wstring> kImportedDefaults = {L"2|P1|1", L"2|Viewer|2", L"3|P1|1"};

const std::vector<std::wstring> kSeedPackages = {L"Kept|Apps|1|Not in the file|kept.tsp|NT|1|Full|<NULL>",
                                                 L"P1|Old|0|Before the import|old.tsp|CE|0|Full|<NULL>"};
const std::vector<std::wstring> kSeedImages = {L"9|16|OLD|<NULL>|<NULL>|<NULL>|CE"};
const std::vector<std::wstring> kSeedDefaults = {L"9|Old|1"};

template <typename Char>
std::basic_string<Char> Replaced(std::basic_string<Char> text, std::basic_string_view<Char> from,
                                 std::basic_string_view<Char> to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

class ImportTest : public VoskDbTest {
 protected:
  void SetUp() override {
    VoskDbTest::SetUp();
    if (HasFatalFailure()) return;
    m_handle = OpenHandle();
    InsertRow(L"SWPKGS", {{L"SWPKGNAM", L"Kept"}, {L"SWPKGCAT", L"Apps"}, {L"KAVRINPK", 1},
                          {L"SWPKGDSC", L"Not in the file"}, {L"SCRIPTFILE", L"kept.tsp"}, {L"OS", L"NT"},
                          {L"ACTIVE", 1}, {L"INSTYPE", L"Full"}});
    InsertRow(L"SWPKGS", {{L"SWPKGNAM", L"P1"}, {L"SWPKGCAT", L"Old"}, {L"KAVRINPK", 0},
                          {L"SWPKGDSC", L"Before the import"}, {L"SCRIPTFILE", L"old.tsp"}, {L"OS", L"CE"},
                          {L"ACTIVE", 0}, {L"INSTYPE", L"Full"}});
    InsertRow(L"DEFIMAGE", {{L"DEFIMGNUM", 9}, {L"MEDIASIZE", 16}, {L"IMAGENAME", L"OLD"}, {L"OS", L"CE"}});
    InsertRow(L"DEFSWPKG", {{L"DEFIMGNUM", 9}, {L"SWPKGNAME", L"Old"}, {L"SEQUENCE", 1}});
  }

  // Writes the three files into the test's folder: the fixtures as they
  // are, or changed by `change`.
  std::array<std::wstring, 3> WriteFiles(const std::function<std::string(std::size_t, std::string)>& change) {
    std::array<std::wstring, 3> paths;
    for (std::size_t i = 0; i < kFixtures.size(); ++i) {
      const std::filesystem::path path = database().folder() / kFixtures[i];
      WriteBytes(path, change(i, ReadBytes(TestDataFile(kFixtures[i]))));
      paths[i] = path.wstring();
    }
    return paths;
  }

  int Import(const std::array<std::wstring, 3>& paths) {
    return DB_ImportFiles(m_handle, paths[0].c_str(), paths[1].c_str(), paths[2].c_str());
  }

  std::vector<std::wstring> Packages() {
    return RowsOf(db(), L"SELECT SWPKGNAM,SWPKGCAT,KAVRINPK,SWPKGDSC,SCRIPTFILE,OS,ACTIVE,INSTYPE,CLMACADD "
                        L"FROM SWPKGS ORDER BY SWPKGNAM");
  }
  std::vector<std::wstring> Images() {
    return RowsOf(db(),
                  L"SELECT DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS FROM DEFIMAGE ORDER BY DEFIMGNUM");
  }
  std::vector<std::wstring> Defaults() {
    return RowsOf(db(), L"SELECT DEFIMGNUM,SWPKGNAME,SEQUENCE FROM DEFSWPKG ORDER BY DEFIMGNUM,SWPKGNAME");
  }

  long m_handle = 0;
};

// The export files replace DEFIMAGE and DEFSWPKG and replace or add the
// packages they name; texts lose their quotes, empty fields become NULL.
TEST_P(ImportTest, ImportsTheExportFiles) {
  const std::array<std::wstring, 3> paths = {TestDataFile(kFixtures[0]).wstring(), TestDataFile(kFixtures[1]).wstring(),
                                             TestDataFile(kFixtures[2]).wstring()};
  ASSERT_EQ(Import(paths), 1) << DB_GetLastError();
  EXPECT_EQ(Packages(), kImportedPackages);
  EXPECT_EQ(Images(), kImportedImages);
  EXPECT_EQ(Defaults(), kImportedDefaults);
  EXPECT_FALSE(Database(m_handle).InTransaction());
}

// A package file of more lines than one statement writes, which names a
// package twice (the second time in other letters): every package is
// written, and the later line replaces the earlier one, as a delete and an
// insert for each line in turn would leave it.
TEST_P(ImportTest, ManyLinesAreAllWrittenAndALaterLineOfAPackageReplacesAnEarlierOne) {
  constexpr int kMany = 250;
  std::string extra;
  std::vector<std::wstring> expected = kImportedPackages;
  for (int i = 0; i < kMany; ++i) {
    const std::string name = "Many" + std::to_string(1000 + i);
    extra += name + ",Bulk," + std::to_string(i % 2) + ",Line " + std::to_string(i) + "," + name + ".tsp,NT,1,Full,\r\n";
    expected.push_back(std::wstring(name.begin(), name.end()) + L"|Bulk|" + std::to_wstring(i % 2) + L"|Line " +
                       std::to_wstring(i) + L"|" + std::wstring(name.begin(), name.end()) + L".tsp|NT|1|Full|<NULL>");
  }
  extra += "p1,Apps,2,Second line of P1,p1b.tsp,NT,1,Full,\r\n";
  std::erase(expected, L"P1|Apps|1|Text|p1.tsp|NT|1|Full|<NULL>");
  expected.push_back(L"p1|Apps|2|Second line of P1|p1b.tsp|NT|1|Full|<NULL>");
  std::sort(expected.begin(), expected.end(), [](const std::wstring& a, const std::wstring& b) {
    return tolmira::text::to_lower(a) < tolmira::text::to_lower(b);
  });

  ASSERT_EQ(Import(WriteFiles([&](std::size_t file, std::string text) { return file == 0 ? text + extra : text; })), 1)
      << DB_GetLastError();
  std::vector<std::wstring> packages = Packages();
  std::sort(packages.begin(), packages.end(), [](const std::wstring& a, const std::wstring& b) {
    return tolmira::text::to_lower(a) < tolmira::text::to_lower(b);
  });
  EXPECT_EQ(packages, expected);
  EXPECT_EQ(Images(), kImportedImages);
  EXPECT_EQ(Defaults(), kImportedDefaults);
}

// Package names that differ in the case of a letter beyond ASCII name one
// package where the database folds every letter (PostgreSQL under a UTF-8
// character type), and two where it folds the ASCII letters only (SQLite,
// PostgreSQL under C): every line is kept or replaced as the database
// compares its name, none lost.
TEST_P(ImportTest, PackageNamesAreOneWhereTheDatabaseComparesThemAsOne) {
  const std::string lines =
      "case\u03a9,Apps,1,First,a.tsp,NT,1,Full,\r\n"
      "case\u03c9,Apps,1,Second,b.tsp,NT,1,Full,\r\n"
      "CASE\u03a9,Apps,1,Third,c.tsp,NT,1,Full,\r\n";
  ASSERT_EQ(Import(WriteFiles([&](std::size_t file, std::string text) { return file == 0 ? text + lines : text; })), 1)
      << DB_GetLastError();
  std::vector<std::wstring> expected = kImportedPackages;
  if (folds_ascii_letters_only()) expected.push_back(L"case\u03c9|Apps|1|Second|b.tsp|NT|1|Full|<NULL>");
  expected.push_back(L"CASE\u03a9|Apps|1|Third|c.tsp|NT|1|Full|<NULL>");
  std::vector<std::wstring> packages = Packages();
  std::sort(expected.begin(), expected.end());
  std::sort(packages.begin(), packages.end());
  EXPECT_EQ(packages, expected);
}

// Lines that end in LF read as those that end in CR LF; a last line without
// a line end keeps all its characters; blank lines and a byte-order mark are
// skipped.
TEST_P(ImportTest, ReadsEveryLineEndAlike) {
  const struct {
    const char* name;
    std::function<std::string(std::string)> change;
  } cases[] = {
      {"LF", [](std::string text) { return Replaced<char>(std::move(text), "\r\n", "\n"); }},
      {"no line end at the end", [](std::string text) { return text.substr(0, text.size() - 2); }},
      {"blank lines and a mark",
       [](std::string text) { return "\xEF\xBB\xBF\r\n" + Replaced<char>(std::move(text), "\r\n", "\r\n \t\n\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Import(WriteFiles([&](std::size_t, std::string text) { return c.change(std::move(text)); })), 1)
        << DB_GetLastError();
    EXPECT_EQ(Packages(), kImportedPackages);
    EXPECT_EQ(Images(), kImportedImages);
    EXPECT_EQ(Defaults(), kImportedDefaults);
  }
}

// A file that cannot be imported whole fails the import with a text that
// says why, and nothing of any of the three files is kept: the deletes of
// DEFIMAGE and DEFSWPKG are undone as well.
TEST_P(ImportTest, ABrokenFileRollsBackTheWholeImport) {
  const std::string tooLong(256, 'x');
  const struct {
    const char* name;
    std::size_t file;
    std::optional<std::string> content;  // none: the file is missing
    std::wstring expected;               // a part of the last error; empty: any driver text
  } cases[] = {
      {"a number that is no number", 2, "2,P1,1\r\n2,Viewer,x\r\n",
       L"Line 2 of %s: SEQUENCE holds 'x', which is not a number"},
      {"an empty number", 2, "2,P1,\r\n", L"Line 1 of %s: SEQUENCE holds '', which is not a number"},
      {"a number beyond 32 bits", 1, "4294967296,32,A,,,,CE\r\n", L"DEFIMGNUM holds '4294967296'"},
      {"a number in the last file's first field", 2, "two,P1,1\r\n", L"DEFIMGNUM holds 'two'"},
      {"a number of the package file", 0, "P9,Apps,one,Text,p9.tsp,NT,1,Full,\r\n", L"KAVRINPK holds 'one'"},
      {"a statement that fails", 1, "2,32,A,,,,CE\r\n2,64,B,,,,NT\r\n", L""},
      {"more than ten fields", 0, "P9,Apps,1,Text, with commas,,,,,,,\r\n",
       L"Line 1 of %s holds more than 10 fields"},
      {"a field that is too long", 0, "P9,Apps,1," + tooLong + "\r\n",
       L"Line 1 of %s: field 4 is longer than 255 characters"},
      {"no UTF-8", 1, "2,32,Caf\xE9,,,,CE\r\n", L"Fail to read data from import file %s: line 1 is not UTF-8 text"},
      {"no data line", 2, "\r\n\r\n", L"The import file %s holds no data"},
      {"a missing file", 2, std::nullopt, L"Fail to open %s to read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<std::wstring, 3> paths =
        WriteFiles([&](std::size_t file, std::string text) { return file == c.file ? c.content.value_or("") : text; });
    if (!c.content) std::filesystem::remove(paths[c.file]);

    EXPECT_EQ(Import(paths), 0);
    const std::wstring error = DB_GetLastError();
    const std::wstring expected = Replaced<wchar_t>(c.expected, L"%s", paths[c.file]);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(expected), std::wstring::npos) << error;
    EXPECT_EQ(Packages(), kSeedPackages);
    EXPECT_EQ(Images(), kSeedImages);
    EXPECT_EQ(Defaults(), kSeedDefaults);
    EXPECT_FALSE(Database(m_handle).InTransaction());
  }
}

TEST_P(ImportTest, RefusesMissingFileNamesAndHandles) {
  const std::wstring file = TestDataFile(kFixtures[0]).wstring();
  EXPECT_EQ(DB_ImportFiles(m_handle, file.c_str(), L"", file.c_str()), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Please provide import files name");
  EXPECT_EQ(DB_ImportFiles(m_handle, nullptr, file.c_str(), file.c_str()), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Please provide import files name");
  EXPECT_EQ(DB_ImportFiles(0, file.c_str(), file.c_str(), file.c_str()), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Invalid database handle");
  EXPECT_EQ(Packages(), kSeedPackages);
}

TOLMIRA_DB_TEST_SUITE_WITH_C_CTYPE(ImportTest);

// Under letters with rules of their own (ICU's Turkish, where I folds to the
// dotless i), two names that the import takes for one can be two to the
// database: the import then fails as a whole rather than lose the earlier
// line.
class ImportUnderOtherLettersTest : public ImportTest {};

TEST_P(ImportUnderOtherLettersTest, NamesTheDatabaseTellsApartAreNeverLost) {
  const std::string lines =
      "PAKET-I,Apps,1,First,a.tsp,NT,1,Full,\r\n"
      "paket-i,Apps,1,Second,b.tsp,NT,1,Full,\r\n";
  const std::array<std::wstring, 3> paths =
      WriteFiles([&](std::size_t file, std::string text) { return file == 0 ? text + lines : text; });
  EXPECT_EQ(Import(paths), 0);
  const std::wstring error = DB_GetLastError();
  EXPECT_NE(error.find(L"Line 5 of " + paths[0] + L": the database tells PAKET-I from"), std::wstring::npos) << error;
  EXPECT_EQ(Packages(), kSeedPackages);
  EXPECT_EQ(Images(), kSeedImages);
  EXPECT_EQ(Defaults(), kSeedDefaults);
}

INSTANTIATE_TEST_SUITE_P(Engine, ImportUnderOtherLettersTest,
                         ::testing::Values(tolmira::testing::TestDatabaseKind(tolmira::odbc::Engine::postgresql,
                                                                              tolmira::testing::TestLetters::turkish)),
                         tolmira::testing::engine_test_name);
