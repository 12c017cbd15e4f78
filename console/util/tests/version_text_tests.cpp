#include <gtest/gtest.h>

#include "console/util/files/FileVersionText.h"

namespace quillane {
namespace {

using tolmira::version::VersionNumber;

TEST(FileVersionText, Formats) {
  const std::tuple<VersionNumber, const wchar_t*, const wchar_t*> cases[] = {
      {{3, 0, 1, 5}, L"3.015", L"3.01"},     {{3, 0, 2, 0}, L"3.02", L"3.02"},
      {{3, 0, 1, 27}, L"3.0127", L"3.01"},  {{3, 0, 1, 28}, L"3.01", L"3.01"},
      {{3, 0, 1, 1}, L"3.011", L"3.01"},     {{12, 3, 45, 0}, L"12.345", L"12.345"},
  };
  for (const auto& [version, text, short_text] : cases) {
    EXPECT_EQ(FormatFileVersion(version), text);
    EXPECT_EQ(FormatFileVersionShort(version), short_text);
  }
}

// This test program carries the record 3.0.1.27 (see CMakeLists.txt); it is
// the module that holds the code, as the snap-in library will be.
TEST(FileVersionText, ReadFromThisModuleAndFromFiles) {
  std::wstring text;
  EXPECT_TRUE(GetFileVersionText(text));
  EXPECT_EQ(text, L"3.0127");
  EXPECT_TRUE(GetFileVersionShort(text));
  EXPECT_EQ(text, L"3.01");
  EXPECT_TRUE(GetModuleCompany(text));
  EXPECT_EQ(text, L"Util Company");
  EXPECT_TRUE(GetModuleLegalText(text));
  EXPECT_EQ(text, L"Copyright (C) Util Company");

  // On failure the output is cleared, both for a file without a record and for a missing file.
  EXPECT_FALSE(GetFileVersionText(text, std::filesystem::path(NO_RECORD_FILE)));
  EXPECT_EQ(text, L"");
  EXPECT_FALSE(GetFileVersionShort(text, std::filesystem::path("/nonexistent/file.so")));
  EXPECT_EQ(text, L"");
}

}  // namespace
}  // namespace quillane
