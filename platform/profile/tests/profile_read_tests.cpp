/*
 * Checks the reading rules against a sample that mixes comments, a key before any section, quoted
 * and spaced values, repeated keys and a repeated section. It covers lookup that ignores case and
 * surrounding spaces, the first occurrence winning, quote stripping, and integer parsing and
 * clamping. It also covers section and key listings, cutting to a caller's buffer, and finding
 * files, where missing or unreachable files read as empty.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/roots.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::profile {
namespace {

using Lines = std::vector<std::wstring>;

constexpr const char* kSample =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[Settings]\r\n"
    "; a comment=not a key\r\n"
    "Name = plain value  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='single'\r\n"
    "Mixed=\"open only\r\n"
    "Inner=a \"quoted\" word\r\n"
    "bare line without equals\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Empty=\r\n"
    "\r\n"
    "  Spaced Key   =   v  \r\n"
    "Number=42abc\r\n"
    "Negative=-17\r\n"
    "Plus=+8\r\n"
    "NoDigits=abc\r\n"
    "Big=99999999999\r\n"
    "QuotedNumber=\"12\"\r\n"
    "[settings]\r\n"
    "Late=from a repeated section\r\n"
    "[ Other ]\r\n"
    "Key=other\r\n";

class ProfileRead : public ::testing::Test {
 protected:
  ProfileRead() {
    fs::make_directories(L"C:\\cfg");
    fs::replace_file(file_, kSample);
  }
  testing::TempRoot temp_;
  const std::wstring file_ = L"C:\\cfg\\sample.ini";
};

TEST_F(ProfileRead, ReadsKeysWithTheWindowsRules) {
  // Only the first [Settings] is searched, so Late from the repeated section is not found. The key
  // before any section cannot be reached with an empty section name, and comment lines and lines
  // without '=' are not keys.
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expected;
  } cases[] = {
      {L"Settings", L"Name", L"plain value"},
      {L"SETTINGS", L"name", L"plain value"},
      {L" Settings ", L" Name ", L"plain value"},
      {L"Settings", L"Quoted", L"  spaced  "},
      {L"Settings", L"Single", L"single"},
      {L"Settings", L"Mixed", L"\"open only"},
      {L"Settings", L"Inner", L"a \"quoted\" word"},
      {L"Settings", L"bare line without equals", L"<default>"},
      {L"Settings", L"; a comment", L"<default>"},
      {L"Settings", L"Dup", L"first"},
      {L"Settings", L"Empty", L""},
      {L"Settings", L"Spaced Key", L"v"},
      {L"Settings", L"Late", L"<default>"},
      {L"", L"orphan", L"<default>"},
      {L"Other", L"key", L"other"},
      {L"Missing", L"Key", L"<default>"},
      {L"Settings", L"Missing", L"<default>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_string(file_, c.section, c.key, L"<default>"), c.expected)
        << text::narrow(c.section) << "/" << text::narrow(c.key);
  }
  // The narrow overload follows the same rules.
  EXPECT_EQ(read_string(file_, "settings", "NAME", "d"), "plain value");
}

TEST_F(ProfileRead, ReadsIntegers) {
  const struct {
    const wchar_t* key;
    int expected;
  } cases[] = {
      {L"Number", 42},  {L"Negative", -17}, {L"Plus", 8},         {L"NoDigits", 0},
      {L"Big", INT_MAX}, {L"QuotedNumber", 12}, {L"Empty", 5}, {L"Missing", 5},
  };
  // Empty holds an empty value and gives the default 5, while NoDigits gives 0; QuotedNumber is
  // unquoted before parsing; Big clamps to INT_MAX.
  for (const auto& c : cases) EXPECT_EQ(read_int(file_, L"Settings", c.key, 5), c.expected) << text::narrow(c.key);
  EXPECT_EQ(read_int(file_, "Settings", "Number", 5), 42);
}

TEST_F(ProfileRead, ReadsSectionsAndNames) {
  // Lines come only from the first matching section, without comments or blank lines and trimmed
  // around the '='. Quotes stay, and the line without '=' is kept.
  EXPECT_EQ(read_section(file_, L"settings"),
            (Lines{L"Name=plain value", L"Quoted=\"  spaced  \"", L"Single='single'", L"Mixed=\"open only",
                   L"Inner=a \"quoted\" word", L"bare line without equals", L"Dup=first", L"dup=second",
                   L"Empty=", L"Spaced Key=v", L"Number=42abc", L"Negative=-17", L"Plus=+8",
                   L"NoDigits=abc", L"Big=99999999999", L"QuotedNumber=\"12\""}));
  EXPECT_EQ(read_section(file_, L"Missing"), Lines{});
  // Names come in file order, the repeated section is listed once, and spaces inside the brackets
  // are trimmed.
  EXPECT_EQ(section_names(file_), (Lines{L"Settings", L"Other"}));
  EXPECT_EQ(key_names(file_, L"OTHER"), Lines{L"Key"});
  // Key names skip lines without '=', and dup is left out as a repeat of Dup.
  EXPECT_EQ(key_names(file_, L"Settings"),
            (Lines{L"Name", L"Quoted", L"Single", L"Mixed", L"Inner", L"Dup", L"Empty", L"Spaced Key", L"Number",
                   L"Negative", L"Plus", L"NoDigits", L"Big", L"QuotedNumber"}));
}

TEST_F(ProfileRead, CutsValuesToTheCallersBuffer) {
  fs::replace_file(L"C:\\cfg\\long.ini", "[S]\nv=abcdef\nu=a\xC3\xA9z\n");
  const struct {
    std::size_t capacity;
    const wchar_t* expected;
  } cases[] = {{kUnbounded, L"abcdef"}, {7, L"abcdef"}, {6, L"abcde"}, {4, L"abc"}, {1, L""}, {0, L""}};
  for (const auto& c : cases) {
    EXPECT_EQ(read_string(L"C:\\cfg\\long.ini", L"S", L"v", L"", c.capacity), c.expected) << c.capacity;
  }
  // The default is cut to capacity like a found value.
  EXPECT_EQ(read_string(L"C:\\cfg\\long.ini", L"S", L"none", L"default", 4), L"def");
  EXPECT_EQ(read_string("C:\\cfg\\long.ini", "S", "u", "", 5), "a\xC3\xA9z");
  // The narrow overload counts bytes. Capacity 4 keeps three bytes, which end on a whole two-byte
  // character, while capacity 3 would split it and backs off to "a".
  EXPECT_EQ(read_string("C:\\cfg\\long.ini", "S", "u", "", 4), "a\xC3\xA9");
  EXPECT_EQ(read_string("C:\\cfg\\long.ini", "S", "u", "", 3), "a");
}

TEST_F(ProfileRead, FindsFilesAndReadsMissingOnesAsEmpty) {
  fs::make_directories(fs::etc_dir());
  fs::replace_file(fs::etc_dir() / "MGTLog.ini", "[Misc]\nPINGTTL=64\n");
  // A bare name is found in etc_dir whatever its case.
  EXPECT_EQ(read_int(L"mgtlog.INI", L"Misc", L"PINGTTL", 127), 64);
  EXPECT_EQ(read_string(L"C:\\CFG\\Sample.INI", L"Other", L"Key"), L"other");
  EXPECT_EQ(read_string(L"C:\\cfg\\none.ini", L"S", L"k", L"NoneNoneNone"), L"NoneNoneNone");
  // A path that climbs above the drive, and a directory, both read as missing and give the
  // default.
  EXPECT_EQ(read_string(L"C:\\..\\escape.ini", L"S", L"k", L"d"), L"d");
  EXPECT_EQ(read_string(L"C:\\cfg", L"S", L"k", L"d"), L"d");
  EXPECT_EQ(section_names(L"C:\\cfg\\none.ini"), Lines{});
}

}  // namespace
}  // namespace tolmira::profile
