// What the package wizard's file page refuses, on both engines: a package
// file that is missing, unreadable or malformed, one whose name is not a
// plain name, and one whose script names files outside its folder. Each
// shows its warning, keeps the page, and leaves the repository and the
// database as they were.
#include <gtest/gtest.h>

#include "console/packages/tests/package_fixture.h"

namespace {

using package_testing::PackageFixture;
using package_testing::PackageTest;
namespace stdfs = std::filesystem;

class PackageInputTest : public PackageTest {};

// The warning expected for a path that is not a package file at all; it quotes the typed path.
std::wstring Invalid(const stdfs::path& file) {
  return L"The file \"" + file.wstring() +
         L"\" does not appear to be a valid Software Package.  Please make sure the path is correct and contains the "
         L"file extension .tsp";
}

// The warning expected when the package name is not plain; it quotes both the name and the file
// path.
std::wstring NotPlain(const std::wstring& name, const stdfs::path& file) {
  return L"The software package name \"" + name + L"\" of the file \"" + file.wstring() +
         L"\" is not valid.  A package name cannot contain any of the characters \\ / : * ? \" < > | ' or \"..\".  "
         L"Please contact your software vendor.";
}

// The warning expected for a script line that names a file outside the package folder. The line is
// quoted between two newlines, and the package name is OFFICE, the default fixture's name.
std::wstring Outside(const std::wstring& line) {
  return L"The software package \"OFFICE\" names a file outside its folder in the line\n" + line +
         L"\nPlease contact your software vendor.";
}

// A binary file gets this warning too, because it gives no category either, as the "not an INI
// file" case shows.
const std::wstring kNoCategory =
    L"This package does not have a specified category.  Please contact your software vendor.";

// Snapshots the package names and logged actions, so the end of the test can check that no case
// wrote anything.
TEST_P(PackageInputTest, EachBadPackageFileIsRefusedOnTheFilePageAndNothingIsWritten) {
  const std::vector<std::wstring> rowsBefore = scope_testing::ColumnTexts(db(), L"SELECT SWPKGNAM FROM SWPKGS");
  const std::vector<std::wstring> actionsBefore = LoggedActions();
  // Each builder changes one field of the default fixture, so a case differs from a valid package
  // only in that field.
  const auto withName = [](const wchar_t* number) {
    PackageFixture package;
    package.number = number;
    return package;
  };
  const auto withLine = [](const wchar_t* line) {
    PackageFixture package;
    package.script = {line};
    return package;
  };
  const auto withCategory = [](const wchar_t* category, const wchar_t* stem) {
    PackageFixture package;
    package.category = category;
    package.stem = stem;
    return package;
  };
  struct Case {
    const char* what;
    std::function<stdfs::path()> make;                     // the path to type
    std::function<std::wstring(const stdfs::path&)> refusal;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"missing", [&] { return disc_ / "MISSING.tsp"; }, Invalid},
      {"a folder, not a file",
       [&] {
         // A folder named like a package file is refused with the same warning as a missing file.
         stdfs::create_directories(disc_ / "folder" / "DIR.tsp");
         return disc_ / "folder" / "DIR.tsp";
       },
       Invalid},
      {"a link to nothing",
       [&] {
         // A symlink whose target does not exist gets the same Invalid warning as a missing file.
         stdfs::create_symlink(disc_ / "nowhere", disc_ / "LINK.tsp");
         return disc_ / "LINK.tsp";
       },
       Invalid},
      {"not an INI file",
       [&] {
         // Binary content, written with an explicit length of 7 so that the embedded NUL byte is
         // kept.
         std::ofstream(disc_ / "BINARY.tsp", std::ios::binary) << std::string("\x7f" "ELF\0\x01\x02", 7);
         return disc_ / "BINARY.tsp";
       },
       [](const stdfs::path&) { return kNoCategory; }},
      {"no category", [&] { return WritePackage(withCategory(L"", L"NOCAT"), disc_ / "nocat"); },
       [](const stdfs::path&) { return kNoCategory; }},
      {"no number", [&] { return WritePackage(withName(L""), disc_ / "nonumber"); }, Invalid},
      {"a long image file name", [&] { return WritePackage(withCategory(L"IMAGES", L"LONGNAME01"), disc_ / "image"); },
       [](const stdfs::path&) {
         // An IMAGES package with a 10-character stem is over the 8-character limit, so it is
         // refused on length alone.
         return std::wstring(
             L"Image package filenames cannot be longer than 8 characters with a 3 character extension.  Please edit "
             L"the package filename and folder name.");
       }},
      {"a name that climbs", [&] { return WritePackage(withName(L"..\\OFFICE"), disc_ / "climb"); },
       [](const stdfs::path& file) { return NotPlain(L"..\\OFFICE", file); }},
      {"a name with a bar", [&] { return WritePackage(withName(L"A|B"), disc_ / "bar"); },
       [](const stdfs::path& file) { return NotPlain(L"A|B", file); }},
      {"a name with a quote", [&] { return WritePackage(withName(L"O'Brien"), disc_ / "quote"); },
       [](const stdfs::path& file) { return NotPlain(L"O'Brien", file); }},
      {"a name of dots", [&] { return WritePackage(withName(L".."), disc_ / "dots"); },
       [](const stdfs::path& file) { return NotPlain(L"..", file); }},
      {"a file above the folder", [&] { return WritePackage(withLine(L"SF \"OFFICE\\..\\..\\x.exe\" \"\\x\""), disc_ / "up"); },
       [](const stdfs::path&) { return Outside(L"SF \"OFFICE\\..\\..\\x.exe\" \"\\x\""); }},
      {"a file on a drive", [&] { return WritePackage(withLine(L"SF \"C:\\x.exe\" \"\\x\""), disc_ / "drive"); },
       [](const stdfs::path&) { return Outside(L"SF \"C:\\x.exe\" \"\\x\""); }},
      {"another package's file", [&] { return WritePackage(withLine(L"sf \"OTHER\\x.exe\" \"\\x\""), disc_ / "other"); },
       [](const stdfs::path&) { return Outside(L"sf \"OTHER\\x.exe\" \"\\x\""); }},
      {"a regroot that climbs",
       [&] { return WritePackage(withLine(L"MR \"<regroot>/../x.reg\""), disc_ / "regroot"); },
       [](const stdfs::path&) { return Outside(L"MR \"<regroot>/../x.reg\""); }},
      {"files of its own folder",
       [&] {
         // The one accepted case mixes lines the check lets through: a leading backslash before
         // the package folder, the regroot token in either case, a commented-out line that climbs,
         // and an XC line.
         PackageFixture package;
         package.script = {L"SF \"\\OFFICE\\setup.exe\" \"\\x\"", L"SF \"<REGROOT>\\setup.exe\" \"\\y\"",
                           L"SF \"CEConfig\" \"<regroot>/settings.reg\"", L"; SF \"..\\comment\" \"\\z\"",
                           L"XC \"\\Windows\\a\" \"\\Windows\\b\""};
         return WritePackage(package, disc_ / "inside");
       },
       [](const stdfs::path&) { return std::wstring(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Boxes are cleared for each case, so each case expects exactly its own warning.
    boxes_.clear();
    const stdfs::path file = c.make();
    int page = 0;
    // The sheet is rejected after one Next, so even the accepted file never reaches the Create
    // page.
    RunWizard([&file, &page](tolmira::ui::PropertySheet& sheet) {
      TypePath(sheet, file);
      Click(sheet, tolmira::ui::ID_WIZNEXT);
      page = PageId(sheet);
      sheet.reject();
    });
    const std::wstring refusal = c.refusal(file);
    // An empty refusal marks the accepted case: no box, and Next moved on to the name page, 290.
    if (refusal.empty()) {
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(page, 290);
      continue;
    }
    // 132 is the file page's dialog id, so a refused path keeps the user there with one warning
    // box.
    EXPECT_EQ(page, 132) << "the file page stays";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, refusal);
    EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  }
  // After all the cases, the repository folder is still empty, and the package names and logged
  // actions match the snapshot.
  EXPECT_TRUE(stdfs::is_empty(repository_));
  EXPECT_EQ(scope_testing::ColumnTexts(db(), L"SELECT SWPKGNAM FROM SWPKGS"), rowsBefore);
  EXPECT_EQ(LoggedActions(), actionsBefore);
}

// Instantiates the suite for each database engine.
TOLMIRA_DB_TEST_SUITE(PackageInputTest);

}  // namespace
