// The conversions between the services' wide records and the 8-bit forms.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/commands/WideConversion.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

TEST(WideConversion, ATextThatDoesNotFitIsCutBetweenCharacters) {
  char field[6];
  // Six bytes hold at most five plus the terminator: "abc" takes 3 and the first é 2 more, making
  // 5; the second é does not fit and is dropped whole, not split.
  NarrowField(field, L"abc\u00e9\u00e9");  // a, b, c, then two 2-byte characters
  EXPECT_EQ(std::string(field), "abc\xc3\xa9");
  // Each euro sign takes 3 bytes; two would make 6 and leave no room for the terminator, so only
  // one is kept.
  NarrowField(field, L"\u20ac\u20ac");  // two 3-byte characters: only the first fits
  EXPECT_EQ(std::string(field), "\xe2\x82\xac");
  NarrowField(field, L"short");
  EXPECT_EQ(std::string(field), "short");

  wchar_t wide[4];
  // Four wide slots hold three characters plus the terminator: é, t, é; the trailing s is cut.
  WidenField(wide, "\xc3\xa9t\xc3\xa9s");
  EXPECT_EQ(std::wstring(wide), L"\u00e9t\u00e9");
}

TEST(WideConversion, TheParametersAndListsAreConvertedFieldByField) {
  InitStructW init{};
  copy_bounded(init.DBNAME, L"TOLMIRA");
  copy_bounded(init.SWREPPATH, L"\\\\server\\r\u00e9pository\\");
  copy_bounded(init.FTPPWD, L"9E9D9C");
  copy_bounded(init.SNMPGETCMNT, L"public");
  init.SNMPQRYTIMEOUT = 7;
  init.IMMDRECONCILE = -1;
  // The garbage pointer shows that the conversion ignores the record's own list pointers and
  // builds the lists from the separate arguments.
  init.SubnetList = reinterpret_cast<wchar_t**>(0x1);  // a caller's list pointers are never followed
  wchar_t subnet[] = L"10.0.0.255";
  wchar_t* subnets[] = {subnet, nullptr};
  IPRangeW range{};
  copy_bounded(range.begin, L"10.0.0.1");
  copy_bounded(range.end, L"10.0.0.9");
  IPRangeW* ranges[] = {&range, nullptr};

  // The copy owns the converted strings and ranges, and its record's RangeList points into the
  // copy's own ranges, as checked below.
  InitCopy narrow = NarrowInitCopy(init, subnets, ranges);
  EXPECT_EQ(field_view(narrow.init().DBNAME), "TOLMIRA");
  EXPECT_EQ(field_view(narrow.init().SWREPPATH), "\\\\server\\r\xc3\xa9pository\\");
  EXPECT_EQ(field_view(narrow.init().FTPPWD), "9E9D9C");
  EXPECT_EQ(field_view(narrow.init().SNMPGETCMNT), "public");
  EXPECT_EQ(narrow.init().SNMPQRYTIMEOUT, 7);
  EXPECT_EQ(narrow.init().IMMDRECONCILE, -1);
  EXPECT_EQ(narrow.subnets(), std::vector<std::string>{"10.0.0.255"});
  ASSERT_EQ(narrow.ranges().size(), 1u);
  EXPECT_EQ(field_view(narrow.ranges()[0].end), "10.0.0.9");
  EXPECT_EQ(narrow.get()->RangeList[0], &narrow.ranges()[0]);

  // With null lists the copy has no subnets, and its SubnetList is null rather than the caller's
  // pointer.
  const InitCopy no_lists = NarrowInitCopy(init, nullptr, nullptr);
  EXPECT_TRUE(no_lists.subnets().empty());
  EXPECT_EQ(no_lists.init().SubnetList, nullptr);
}

TEST(WideConversion, TheErrorRecordIsWidened) {
  // WidenErrorRecord copies type and code as they are and widens only the text.
  ErrorStruct err{1, 1002, {}};
  copy_bounded(err.text, "MGTInit: Error decrypting FTP password");
  const ErrorStructW wide = WidenErrorRecord(err);
  EXPECT_EQ(wide.type, 1);
  EXPECT_EQ(wide.code, 1002);
  EXPECT_EQ(std::wstring(wide.text), L"MGTInit: Error decrypting FTP password");
}

}  // namespace
