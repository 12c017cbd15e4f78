// The texts of a configurable image alone: the choice and the exclusions a
// configuration line presets, the template's exclusion names in either
// encoding, the registry file's path, the names that keep a copy in its
// repository, the repository folder, and the filter's failure warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/distribution/ImageFilter.h"
#include "console/distribution/ImageRegistry.h"
#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace quillane::distribution {
namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;

// The flag is set only by an unquoted APPEND word that follows the quoted PryxConfig word, matched
// in any case: a quoted "APPEND" as a later argument, a CEConfig line, a bare APPEND and an empty
// line all give false.
TEST(ImageConfigLine, PresetsAppendOnlyAfterTheQuotedPryxConfigWord) {
  const struct Case {
    const wchar_t* line;
    bool appends;
  } cases[] = {
      {L"SF \"PryxConfig\" APPEND \"<regroot>\\image.reg\"", true},
      {L"sf \"pryxconfig\" append \"<regroot>\\image.reg\"", true},
      {L"SF \"PryxConfig\" \"<regroot>\\image.reg\" \"APPEND\"", false},
      {L"SF \"CEConfig\" APPEND \"<regroot>/settings.reg\"", false},
      {L"SF \"CEConfig\" \"<regroot>/settings.reg\" \"APPEND\"", false},
      {L"APPEND", false},
      {L"", false},
  };
  // The failing line is printed with each mismatch, so a broken case names itself.
  for (const Case& c : cases) EXPECT_EQ(ConfigLineAppends(c.line), c.appends) << tolmira::text::narrow(c.line);
}

TEST(ImageConfigLine, PresetsAnExclusionNamedBetweenDoubleQuotesInAnyCase) {
  // Only "paint" stands between double quotes here; Keys is unquoted and Defaults is absent, so
  // those two must stay unticked.
  const std::wstring line = L"SF \"CEConfig\" \"<regroot>/settings.reg\" \"REPLACE\" \"paint\" Keys";
  const struct Case {
    const wchar_t* name;
    bool ticked;
  } cases[] = {{L"Paint", true}, {L"PAINT", true}, {L"Keys", false}, {L"Defaults", false}, {L"", false}};
  // Paint and PAINT both match the quoted lower-case "paint", so the comparison ignores case; an
  // empty name matches nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigLineNamesExclusion(line, c.name), c.ticked) << tolmira::text::narrow(c.name);
  }
  EXPECT_FALSE(ConfigLineNamesExclusion(L"\"Paint", L"Paint")) << "no quote after it";
}

// The path is the text after the "<regroot>" marker and its following separator, up to the closing
// quote, with inner separators kept as they are.
TEST(ImageConfigLine, TheRegistryFileFollowsRegRoot) {
  EXPECT_EQ(RegistryFilePath(L"SF \"CEConfig\" \"<regroot>/settings.reg\""), std::wstring(L"settings.reg"));
  EXPECT_EQ(RegistryFilePath(L"SF \"PryxConfig\" \"<regroot>\\sub\\image.reg\" \"APPEND\""),
            std::wstring(L"sub\\image.reg"));
  // With no closing quote, the path runs to the end of the line, giving "open".
  EXPECT_EQ(RegistryFilePath(L"SF \"CEConfig\" \"<regroot>/open"), std::wstring(L"open"));
  // The marker is matched case-sensitively, and a line without it gives no path at all.
  EXPECT_EQ(RegistryFilePath(L"SF \"CEConfig\" \"<REGROOT>/settings.reg\""), std::nullopt);
  EXPECT_EQ(RegistryFilePath(L"SF \"CEConfig\" \"c:\\settings.reg\""), std::nullopt);
}

// Names are collected only between the exact [AvailableExclusions] header and the next section
// header, so the "AvailableExclusions" entry above the header and "Later" below it are left out.
TEST(ImageTemplate, TheAvailableExclusionsSectionNamesTheEntries) {
  const std::vector<std::wstring> lines{
      L"[KeywordSections]",        L"\"AvailableExclusions\"=\"\"", L"[AvailableExclusions]",
      L"\"Paint\"=multi_sz:\"A\"", L"; a comment",                   L"\"Keys\" and the rest",
      L"\"Open",                   L"[Next]",                        L"\"Later\"=\"\""};
  // Comment lines are skipped; a name is the text up to the next quote, or to the end of the line
  // when none follows, as with Open.
  EXPECT_EQ(AvailableExclusions(lines), (std::vector<std::wstring>{L"Paint", L"Keys", L"Open"}));
  EXPECT_TRUE(AvailableExclusions({L"[availableexclusions]", L"\"Paint\""}).empty()) << "the header's case counts";
}

// Both files carry the same three lines, one in 8-bit text and one in UTF-16LE with its mark, so
// both must give the same two names.
TEST(ImageTemplate, IsReadAs8BitOrUtf16Text) {
  tolmira::testing::TempRoot root;
  const std::string text = "[AvailableExclusions]\r\n\"Paint\"=\"\"\r\n\"Keys\"=\"\"\r\n";
  std::ofstream(root.path() / "eight.tpl", std::ios::binary) << text;
  std::ofstream(root.path() / "wide.tpl", std::ios::binary)
      << "\xFF\xFE" << tolmira::text::to_utf16le_bytes(tolmira::text::widen(text));
  for (const char* name : {"eight.tpl", "wide.tpl"}) {
    const auto lines = ReadTemplateLines(root.path() / name);
    ASSERT_TRUE(lines.has_value()) << name;
    EXPECT_EQ(AvailableExclusions(*lines), (std::vector<std::wstring>{L"Paint", L"Keys"})) << name;
  }
  // An unreadable file gives no value rather than an empty list.
  EXPECT_FALSE(ReadTemplateLines(root.path() / "missing.tpl").has_value());
}

// IsPlainName accepts a single name with no separator, where a dot alone, as in Image.v2, is
// allowed; IsPathBelow also accepts relative paths with either separator.
TEST(ImageCopyNames, NamesWithParentStepsOrSeparatorsAreRefused) {
  const struct Case {
    const wchar_t* name;
    bool plain;
    bool below;
  } cases[] = {
      {L"Image", true, true},        {L"Image.v2", true, true},     {L"settings.reg", true, true},
      {L"sub\\image.reg", false, true}, {L"sub/image.reg", false, true}, {L"..", false, false},
      {L"..\\victim.reg", false, false}, {L"sub/../../x", false, false}, {L"\\root.reg", false, false},
      {L"/etc/passwd", false, false}, {L"C:\\x.reg", false, false}, {L"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainName(c.name), c.plain) << tolmira::text::narrow(c.name);
    EXPECT_EQ(IsPathBelow(c.name), c.below) << tolmira::text::narrow(c.name);
  }
}

TEST(ImageRepository, TheLocalFolderStandsForThisComputersShare) {
  tolmira::testing::TempRoot root;
  std::wstring computer;
  ASSERT_TRUE(GetLocalComputerName(computer));
  const std::wstring here = L"\\\\" + computer + L"\\rep";
  // With no local folder recorded, the share path is returned with a trailing backslash added.
  EXPECT_EQ(ImageRepositoryFolder(here), here + L"\\") << "no local folder recorded";
  const auto recordLocalFolder = [](const wchar_t* folder) {
    return tolmira::registry::write_string(HKEY_LOCAL_MACHINE, kInstallKey, kSoftwareRepositoryDirectory, folder);
  };
  ASSERT_EQ(recordLocalFolder(L"D:\\Repository"), ERROR_SUCCESS);
  // Once a local directory is recorded, this computer's rep share maps to it, while another
  // computer's share comes back unchanged.
  EXPECT_EQ(ImageRepositoryFolder(here + L"\\"), L"D:\\Repository\\");
  EXPECT_EQ(ImageRepositoryFolder(L"\\\\elsewhere\\rep\\"), L"\\\\elsewhere\\rep\\");
  ASSERT_EQ(recordLocalFolder(L"\\\\other\\rep"), ERROR_SUCCESS);
  // A recorded value that is itself a share path is not used, so the share path is kept.
  EXPECT_EQ(ImageRepositoryFolder(here), here + L"\\") << "not a local path";
}

// Each run is the return type, error type and code; for example {0, 1, 4801} gives Failure, MGT
// and a message naming the input file, and numbers with no known meaning print as "Unknown: n".
TEST(ImageFilterFailure, TheWarningNamesTheReturnTheTypeAndTheCode) {
  const FilterPaths paths{L"in.reg", L"out.reg", L"C:\\Tolmira\\Psnmp.tpl"};
  const struct Case {
    FilterRun run;
    const wchar_t* text;
  } cases[] = {
      {{0, 1, 4801},
       L"Tolmira could not set the exclusions for the image.\nReturn Type: Failure\nError Type: MGT\nError Code: 4801: "
       L"In Reg File 'in.reg' Not Found"},
      {{0, 1, 4803},
       L"Tolmira could not set the exclusions for the image.\nReturn Type: Failure\nError Type: MGT\nError Code: 4803: "
       L"Could Not Write Output Reg File 'out.reg'"},
      {{5, 0, 4806},
       L"Tolmira could not set the exclusions for the image.\nReturn Type: IncompleteData\nError Type: System\n"
       L"Error Code: 4806: Out Of Buffer Memory (Template 'C:\\Tolmira\\Psnmp.tpl')"},
      {{7, 9, 12},
       L"Tolmira could not set the exclusions for the image.\nReturn Type: Unknown: 7\nError Type: Unknown: 9\n"
       L"Error Code: 12: Unknown: 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterFailureText(L"Tolmira", c.run, paths), c.text);
  // A length of 259 fits; replacing one character with é goes over the limit, so é must count as
  // more than one character once converted.
  EXPECT_TRUE(FitsFilterPath(std::wstring(259, L'a')));
  EXPECT_FALSE(FitsFilterPath(std::wstring(258, L'a') + L"\u00e9")) << "counted in 8-bit characters";
}

}  // namespace
}  // namespace quillane::distribution
