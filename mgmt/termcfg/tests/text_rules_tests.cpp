// The small text rules of the library: blanks, cuts, numbers, the names
// and lists that may reach a path, serial numbers, builds, the shown name
// and the speed table.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mgmt/termcfg/terminal/AddOnNames.h"
#include "mgmt/termcfg/terminal/BuildNumber.h"
#include "mgmt/termcfg/terminal/NetworkSpeed.h"
#include "mgmt/termcfg/NostelErrors.h"
#include "mgmt/termcfg/terminal/SerialNumber.h"
#include "mgmt/termcfg/terminal/TerminalName.h"
#include "mgmt/termcfg/TextRules.h"

namespace {

TEST(TextRules, BlankCutAndNumbers) {
  // Only an empty string or a run of spaces is blank; a tab is not.
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank("   "));
  EXPECT_FALSE(IsBlank(" x "));
  EXPECT_FALSE(IsBlank("\t"));

  EXPECT_EQ(CutText("abcdef", 4), "abcd");
  EXPECT_EQ(CutText("abc", 4), "abc");
  // CutText limits bytes but will not split a UTF-8 sequence: a cut at 3 would fall inside the
  // two-byte character, so the cut drops it entirely.
  EXPECT_EQ(CutText("ab\xC3\xA9", 3), "ab") << "a two-byte character is not split";

  const struct {
    const char* text;
    int value;
  } numbers[] = {
      {"42", 42}, {" -7x", -7}, {"+3", 3}, {"", 0}, {"abc", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  for (const auto& n : numbers) EXPECT_EQ(LeadingDecimal(n.text), n.value) << n.text;
}

TEST(TextRules, TextsThatMustNotReachAPathOrAFile) {
  // Either slash, "..", CR or LF anywhere in the text counts as path control.
  for (const char* text : {"a\\b", "a/b", "..", "a..b", "a\nb", "a\rb"}) {
    EXPECT_TRUE(HoldsPathControl(text)) << text;
  }
  // The explicit length keeps the embedded NUL in view; a plain C string would end before it.
  EXPECT_TRUE(HoldsPathControl(std::string_view("a\0b", 3)));
  // Commas, spaces and single dots are allowed, so an add-on list of this form passes.
  EXPECT_FALSE(HoldsPathControl("ICA,RDP,Java 1.4"));
  EXPECT_TRUE(HoldsLineBreak("a\r\n"));
  EXPECT_FALSE(HoldsLineBreak("a\\..\\b"));
}

TEST(TextRules, AddOnNamesAndListFiles) {
  EXPECT_EQ(CheckAddOnName("ICA"), 0);
  // An empty name gets its own code rather than the unsafe-name code.
  EXPECT_EQ(CheckAddOnName(""), kNostelNoAddOn);
  for (const char* name : {"..", "..\\ICA", "ICA\\..", "a/b", "a\\b", "ICA\nRDP"}) {
    EXPECT_EQ(CheckAddOnName(name), kNostelUnsafeAddOnName) << name;
  }

  // A list file must be relative and contain at least one folder, and either separator is
  // accepted. A "..", a rooted path, a drive letter or a line break makes it unsafe, and so does
  // an empty repository. A trailing separator on the repository is fine.
  const struct {
    const char* repository;
    const char* file;
    int code;
  } files[] = {
      {"C:\\Repository", "addons\\list.ini", 0},
      {"C:\\Repository", "addons/list.ini", 0},
      {"C:\\Repository\\", "a\\b\\list.ini", 0},
      {"C:\\Repository", "list.ini", kNostelAddOnNeedFolder},
      {"C:\\Repository", "", kNostelAddOnNeedFolder},
      {"", "addons\\list.ini", kNostelUnsafeListFile},
      {"C:\\Repository", "..\\list.ini", kNostelUnsafeListFile},
      {"C:\\Repository", "addons\\..\\..\\list.ini", kNostelUnsafeListFile},
      {"C:\\Repository", "\\Windows\\list.ini", kNostelUnsafeListFile},
      {"C:\\Repository", "/etc/list.ini", kNostelUnsafeListFile},
      {"C:\\Repository", "D:\\addons\\list.ini", kNostelUnsafeListFile},
      {"C:\\Repository", "addons\\list.ini\r\n[x]", kNostelUnsafeListFile},
  };
  for (const auto& f : files) EXPECT_EQ(CheckAddOnListFile(f.repository, f.file), f.code) << f.file;

  // An empty list passes. A line break, or ".." as an element, rejects the whole list.
  EXPECT_EQ(CheckAddOnList("ICA,RDP"), 0);
  EXPECT_EQ(CheckAddOnList(""), 0);
  EXPECT_EQ(CheckAddOnList("ICA\r\nRDP"), kNostelUnsafeAddOnList);
  EXPECT_EQ(CheckAddOnList("ICA,..,RDP"), kNostelUnsafeAddOnList);
}

TEST(TextRules, SerialNumberFromCharacterCodes) {
  // Tokens separated by white space are read as hexadecimal character codes. Reading stops at a
  // token that is not a code, at zero, or at a value above one byte, such as 100.
  EXPECT_EQ(SerialNumberFromCodes("54 53 30 30 30 30 30 32"), "TS000002");
  EXPECT_EQ(SerialNumberFromCodes("  41  42 "), "AB");
  EXPECT_EQ(SerialNumberFromCodes("41 zz 42"), "A") << "a token that is no code ends the number";
  EXPECT_EQ(SerialNumberFromCodes("41 0 42"), "A") << "a zero would end the text";
  EXPECT_EQ(SerialNumberFromCodes("41 100"), "A");
  EXPECT_EQ(SerialNumberFromCodes(""), "");
}

TEST(TextRules, BuildNumbers) {
  // Up to four leading digits are read, so "0425.001" gives 425 and "1234567" gives 1234. A text
  // that does not start with a digit gives kUnreadableBuild.
  EXPECT_EQ(BuildNumberOf("0425.001"), 425);
  EXPECT_EQ(BuildNumberOf("0426"), 426);
  EXPECT_EQ(BuildNumberOf("1234567"), 1234);
  EXPECT_EQ(BuildNumberOf("43"), 43);
  EXPECT_EQ(BuildNumberOf(""), kUnreadableBuild);
  EXPECT_EQ(BuildNumberOf("build 430"), kUnreadableBuild);
}

// With a non-empty domain, the suffix "." plus the domain is cut only on an exact, case-sensitive
// match, and the result is then upper-cased. A name equal to the domain is not cut, and an empty
// domain leaves the name untouched.
TEST(TextRules, ShownTerminalName) {
  const struct {
    const char* name;
    const char* domain;
    const char* shown;
  } cases[] = {
      {"term7.corp.example", "corp.example", "TERM7"},
      {"term7.lower", "", "term7.lower"},
      {"term7", "corp.example", "TERM7"},
      {"corp.example", "corp.example", "CORP.EXAMPLE"},
      {"Term7.CORP.example", "corp.example", "TERM7.CORP.EXAMPLE"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownTerminalName(c.name, c.domain), c.shown) << c.name;
}

// Indexes 1 to 4 map to values 9 to 6 and back again. Anything else, empty and out-of-range text
// included, maps to "0".
TEST(TextRules, NetworkSpeedBothWays) {
  const struct {
    const char* index;
    const char* value;
  } table[] = {{"1", "9"}, {"2", "8"}, {"3", "7"}, {"4", "6"}};
  for (const auto& row : table) {
    EXPECT_EQ(SpeedValueForIndex(row.index), row.value);
    EXPECT_EQ(SpeedIndexForValue(row.value), row.index);
  }
  for (const char* other : {"0", "5", "", "x", "-1"}) EXPECT_EQ(SpeedValueForIndex(other), "0") << other;
  for (const char* other : {"0", "5", "10", "", "97"}) EXPECT_EQ(SpeedIndexForValue(other), "0") << other;
}

}  // namespace
