/*
 * Tests the GUID text functions: parsing with parse_guid and CLSIDFromString, formatting with
 * guid_text, StringFromGUID2 and StringFromCLSID, and comparing and ordering GUID values. The
 * static_asserts check at compile time that make_guid fills Data1, Data2, Data3 and Data4 from the
 * braced text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/task_memory.h"

namespace {

using tolmira::com::guid_text;
using tolmira::com::make_guid;
using tolmira::com::parse_guid;

constexpr GUID kSample = make_guid("{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}");
static_assert(kSample.Data1 == 0x5D1C7A40 && kSample.Data2 == 0x3E2B && kSample.Data3 == 0x4F61);
// Data4 takes the last two groups byte by byte, 9A7D then 2C4B8E013A61, so Data4[7] is the final
// 61.
static_assert(kSample.Data4[0] == 0x9A && kSample.Data4[1] == 0x7D && kSample.Data4[7] == 0x61);

TEST(GuidText, ReadsTheBracedFormInEitherCaseAndRefusesAnythingElse) {
  struct Case {
    const wchar_t* text;
    bool valid;
  };
  const Case cases[] = {
      {L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}", true},
      {L"{5d1c7a40-3e2b-4f61-9a7d-2c4b8e013a61}", true},
      {L"{00000000-0000-0000-0000-000000000000}", true},
      {L"5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61", false},      // no braces
      {L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61", false},     // no closing brace
      {L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}x", false},   // trailing text
      {L" {5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}", false},   // leading blank
      {L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A6G}", false},    // not a digit
      {L"{5D1C7A40-3E2B-4F61-9A7D2C4B-8E013A61}", false},    // hyphen moved
      {L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A6}", false},     // one digit short
      {L"{+D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
    const auto parsed = parse_guid(std::wstring_view(c.text));
    EXPECT_EQ(parsed.has_value(), c.valid);

    // clsid starts as kSample so a refused string is seen to reset it to CLSID_NULL rather than
    // leave it as it was.
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.valid ? S_OK : CO_E_CLASSSTRING);
    if (!c.valid) {
      EXPECT_EQ(clsid, CLSID_NULL);
    }
  }
  EXPECT_EQ(parse_guid(std::wstring_view(L"{5d1c7a40-3e2b-4f61-9a7d-2c4b8e013a61}")), kSample);
  CLSID clsid{};
  // A null string is refused like bad text, but a null out pointer gives E_INVALIDARG instead.
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}", nullptr), E_INVALIDARG);
}

TEST(GuidText, WritesUpperCaseTextThatReadsBack) {
  EXPECT_EQ(guid_text(kSample), L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}");
  // Leading zeros in every group must be written out, so the text keeps its fixed width.
  constexpr GUID kLeadingZeros = make_guid("{000A0B0C-000D-000E-0001-020304050607}");
  EXPECT_EQ(guid_text(kLeadingZeros), L"{000A0B0C-000D-000E-0001-020304050607}");
  EXPECT_EQ(parse_guid(guid_text(kLeadingZeros)), kLeadingZeros);
}

TEST(GuidText, StringFromGuid2NeedsRoomForTheTerminator) {
  wchar_t buffer[40];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  // The 38 characters of text need 39 places with the terminator: 38 is refused and the buffer
  // left untouched, and a success returns 39.
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
  EXPECT_EQ(buffer[0], L'#');
  EXPECT_EQ(StringFromGUID2(kSample, nullptr, 39), 0);
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::wstring(buffer), L"{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}");
}

TEST(GuidText, StringFromClsidHandsOutTaskMemory) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_EQ(std::wstring(text), guid_text(kSample));
  // The text came from the task allocator, so CoTaskMemFree is the matching release.
  CoTaskMemFree(text);
  EXPECT_EQ(StringFromCLSID(kSample, nullptr), E_INVALIDARG);
}

TEST(Guid, ComparesByValueAndOrders) {
  constexpr GUID kOther = make_guid("{5D1C7A41-3E2B-4F61-9A7D-2C4B8E013A61}");
  EXPECT_EQ(kSample, make_guid("{5d1c7a40-3e2b-4f61-9a7d-2c4b8e013a61}"));
  EXPECT_NE(kSample, kOther);
  EXPECT_NE(GUID_NULL, kSample);
  // kSample inserted twice leaves two elements; the two GUIDs differ only in Data1, 5D1C7A40
  // against 5D1C7A41, and the smaller comes first.
  const std::set<GUID> ordered{kOther, kSample, kSample};
  EXPECT_EQ(ordered.size(), 2u);
  EXPECT_EQ(*ordered.begin(), kSample);
}

}  // namespace
