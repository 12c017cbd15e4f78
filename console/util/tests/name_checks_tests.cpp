/*
 * Table-driven tests of the text checks and path-text helpers: which texts pass as file names or
 * database texts, which count as IPv4 addresses, how the name part is cut from a Windows-form
 * path, and how the backslash and quote helpers edit a string in place.
 */
#include "console/util/text/NameChecks.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// One text with the expected answer of each check. A blank text fails both checks, an apostrophe
// fails only the database check, and characters such as ':' or '?' fail only the file name check.
struct CheckCase {
  const wchar_t* text;
  bool file_name;
  bool db_text;
};

TEST(NameChecks, FileNamesAndDatabaseTexts) {
  const CheckCase cases[] = {
      {L"", false, false},          {L"   ", false, false},      {L"my package", true, true},
      {L"a:b", false, true},        {L"O'Brien", true, false},   {L"a|b", false, false},
      {L"a\\b", false, true},       {L"a/b", false, true},       {L"what?", false, true},
      {L"\"x\"", false, true},      {L"<x>", false, true},       {L"x*", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidFileName(c.text), c.file_name) << "'" << c.text << "'";
    EXPECT_EQ(IsValidDbText(c.text), c.db_text) << "'" << c.text << "'";
  }
}

TEST(NameChecks, IPv4AddressTexts) {
  // Only the exact dotted form that is printed back passes. Leading zeros, padding spaces, hex
  // parts, three or five parts and a part above 255 all fail.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"10.0.0.1", true},  {L"255.255.255.255", true}, {L"0.0.0.0", true},   {L"10.0.0.01", false},
      {L"10.0.0", false},   {L"256.1.1.1", false},      {L" 10.0.0.1", false}, {L"10.0.0.1 ", false},
      {L"", false},         {L"a.b.c.d", false},        {L"1.2.3.4.5", false}, {L"0x0a.0.0.1", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidIPAddress(text), valid) << "'" << text << "'";
}

TEST(NameChecks, FileNamePart) {
  // A path with no backslash gives an empty name even when the extension is asked for. Only the
  // last point is cut, so 'b.c.tsp' gives 'b.c'.
  const std::tuple<const wchar_t*, bool, const wchar_t*> cases[] = {
      {L"C:\\a\\b.tsp", false, L"b"},    {L"C:\\a\\b.tsp", true, L"b.tsp"},  {L"b.tsp", true, L""},
      {L"C:\\a\\b.c.tsp", false, L"b.c"}, {L"\\\\srv\\rep\\", true, L""},     {L"C:\\a\\noext", false, L"noext"},
  };
  for (const auto& [path, with_extension, name] : cases) EXPECT_EQ(GetFileNamePart(path, with_extension), name) << path;
}

TEST(NameChecks, PathTextHelpers) {
  EXPECT_TRUE(IsUNCPath(L"\\\\server\\share"));
  EXPECT_FALSE(IsUNCPath(L"\\server"));

  std::wstring path = L"C:\\dir";
  // Called twice to show that the backslash is added only when it is missing.
  AddTrailingBackslash(path);
  AddTrailingBackslash(path);
  EXPECT_EQ(path, L"C:\\dir\\");
  RemoveTrailingBackslash(path);
  EXPECT_EQ(path, L"C:\\dir");
  std::wstring empty;
  // Removing from an empty string must leave it empty and not fail.
  RemoveTrailingBackslash(empty);
  EXPECT_EQ(empty, L"");

  std::wstring text = L"a b";
  QuoteString(text);
  EXPECT_EQ(text, L"\"a b\"");
}

}  // namespace
}  // namespace quillane
