/*
 * Tests of the package file helpers of CWinEx against files written under the fixture's private
 * drive C:. They cover reading the operating system of a package from its text, finding a line in
 * the script section, replacing a line in a file, and reading text files with CRLF line ends. Each
 * test uses the fixture's recorder to check which message boxes a failure shows.
 */
#include <gtest/gtest.h>

#include "console/util/files/PackageFile.h"
#include "console/util/system/WinEx.h"
#include "util_test_support.h"

namespace quillane {
namespace {

using PackageFile = testing_support::DriveTest;

TEST_F(PackageFile, OperatingSystemOfAPackage) {
  // With OS=NT, a CO line inside [Script] naming XP gives XP, with or without quotes. A CO line
  // before [Script] leaves NT. With no OS line the default passed in, CE, comes back.
  const std::tuple<const char*, const wchar_t*> cases[] = {
      {"[Version]\r\nOS=NT\r\n[Script]\r\nCO \"XPfiles\"\r\n", L"XP"},
      {"[Version]\r\nOS=NT\r\n[Script]\r\nCO XPfiles\r\n", L"XP"},
      {"[Version]\r\nOS=NT\r\nCO \"XP\"\r\n[Script]\r\nCP a b\r\n", L"NT"},
      {"[Version]\r\n[Script]\r\nCP a b\r\n", L"CE"},
      {"[Script]\nCO\n", L"CE"},
  };
  CWinEx win(nullptr, L"Quillane");
  for (const auto& [content, os] : cases) {
    Write("pkg.tsp", content);
    EXPECT_EQ(win.GetPackageOS(L"C:\\pkg.tsp", L"CE"), os) << content;
  }
  // A missing file gives back the default passed in.
  EXPECT_EQ(win.GetPackageOS(L"C:\\missing.tsp", L"CE"), L"CE");
}

TEST_F(PackageFile, FindScriptLine) {
  Write("pkg.tsp", "[Version]\r\nIMG=old\r\n[Script]  \r\nCO XP\r\nIMG=new\r\nIMG=later\r\n");
  CWinEx win(nullptr, L"Quillane");
  // Preset, so that the checks below show the output is overwritten.
  std::wstring line = L"x";
  EXPECT_TRUE(win.FindScriptLine(L"IMG", L"C:\\pkg.tsp", line));
  EXPECT_EQ(line, L"IMG=new");
  // The key match is case-sensitive, so 'img' finds no line. The call still returns true and
  // clears the output, so true means the file was read, not that the line was found.
  EXPECT_TRUE(win.FindScriptLine(L"img", L"C:\\pkg.tsp", line));
  EXPECT_EQ(line, L"");
  EXPECT_TRUE(boxes_.empty());

  // Only a file that cannot be opened gives false, with one error box naming the path and the
  // system's error text.
  EXPECT_FALSE(win.FindScriptLine(L"IMG", L"C:\\missing.tsp", line));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Could not open the file C:\\missing.tsp: The system cannot find the file specified.\r\n");
  EXPECT_EQ(boxes_[0].caption, L"Quillane Error");
}

TEST_F(PackageFile, ReplaceFileLine) {
  // Every line comes back ending in CRLF. The KEY line is replaced where it stands or appended
  // when absent, an empty file gains only the new line, and a run of five blank lines comes back
  // as three.
  const std::tuple<const char*, const char*> cases[] = {
      {"a\nKEY=1\nb\n\n\n\n\n\nc\n", "a\r\nKEY=2\r\nb\r\n\r\n\r\n\r\nc\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\nKEY=2\r\n"},
      {"KEY=1\n\n\n\n\n\n", "KEY=2\r\n\r\n\r\n\r\n"},
      {"", "KEY=2\r\n"},
  };
  CWinEx win(nullptr, L"Quillane");
  for (const auto& [before, after] : cases) {
    Write("pkg.tsp", before);
    EXPECT_TRUE(win.ReplaceFileLine(L"C:\\pkg.tsp", L"KEY", L"KEY=2"));
    EXPECT_EQ(Read("pkg.tsp"), after) << before;
  }
  EXPECT_FALSE(win.ReplaceFileLine(L"C:\\missing.tsp", L"KEY", L"KEY=2"));
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PackageFile, ReadTextFileEndsEveryLineWithCrLf) {
  // The last line has no line end in the file but gains one in the text.
  Write("f.txt", "one\ntwo\r\nthree");
  std::wstring text;
  EXPECT_TRUE(ReadTextFile(L"C:\\f.txt", text));
  EXPECT_EQ(text, L"one\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(ReadTextFile(L"C:\\none.txt", text));
}

}  // namespace
}  // namespace quillane
