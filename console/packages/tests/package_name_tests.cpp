// Which package names the wizard takes as plain names.
#include <gtest/gtest.h>

#include "console/packages/PackageFileCheck.h"

namespace {

// Leading or trailing spaces, any "..", separators, a drive colon, wildcards, quotes, angle
// brackets, the bar, the apostrophe and control characters all make a name not plain. Inner spaces
// and a single dot are allowed.
TEST(PackageNames, APlainNameIsAFileNameAndADatabaseTextWithoutDotsOrControlCharacters) {
  const struct {
    const wchar_t* name;
    bool plain;
  } cases[] = {
      {L"OFFICE", true},        {L"Office 2000 SR1", true}, {L"v1.2", true},        {L"", false},
      {L"   ", false},          {L" OFFICE", false},        {L"OFFICE ", false},    {L"..", false},
      {L"a..b", false},         {L"a\\b", false},           {L"a/b", false},        {L"C:", false},
      {L"a*b", false},          {L"a?b", false},            {L"a\"b", false},       {L"a<b", false},
      {L"a>b", false},          {L"a|b", false},            {L"O'Brien", false},    {L"a\nb", false},
      {L"a\rb", false},         {L"a\tb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(quillane::IsPlainPackageName(c.name), c.plain) << c.name;
}

// Backslash and slash count alike, even mixed in one path, and a bare name comes back whole.
TEST(PackageNames, TheFileNameIsThePartAfterTheLastSeparatorOfEitherKind) {
  EXPECT_EQ(quillane::PackageFileName(L"\\\\depot\\master\\OFFICE.tsp"), L"OFFICE.tsp");
  EXPECT_EQ(quillane::PackageFileName(L"/media/cd/OFFICE.tsp"), L"OFFICE.tsp");
  EXPECT_EQ(quillane::PackageFileName(L"D:\\pkgs/OFFICE.tsp"), L"OFFICE.tsp");
  EXPECT_EQ(quillane::PackageFileName(L"OFFICE.tsp"), L"OFFICE.tsp");
}

}  // namespace
