/*
 * Tests registry values through Key against the hive file in the fixture's root. Raw bytes of
 * every type must read back unchanged and appear as an expected line of hive text. Typed setters
 * and getters must pair up and refuse mismatched types, short buffers must report the size needed,
 * and environment expansion must follow the expected rules.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"
#include "platform/text/text.h"

namespace tolmira::registry::test {
namespace {

// Builds the stored form of one string: its wchar_t bytes then one null character, so L"ab" gives
// 3 * sizeof(wchar_t) bytes.
std::vector<BYTE> chars_with_null(std::wstring_view s) {
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(s.data()),
                          reinterpret_cast<const BYTE*>(s.data() + s.size()));
  bytes.resize(bytes.size() + sizeof(wchar_t), 0);
  return bytes;
}

// Each item gets its own null and one more null ends the list; an empty list is just that single
// null, as in the empty multi_sz case.
std::vector<BYTE> multi(std::initializer_list<std::wstring_view> items) {
  std::vector<BYTE> bytes;
  for (auto item : items) {
    auto one = chars_with_null(item);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  bytes.resize(bytes.size() + sizeof(wchar_t), 0);
  return bytes;
}

struct RoundTripCase {
  const char* label;
  std::wstring name;
  DWORD type;
  std::vector<BYTE> data;
  std::string line;  // how the value is written in the hive file
};

using Value = RegistryTest;

TEST_F(Value, EveryTypeReadsBackExactlyAndIsWrittenReadably) {
  // A lone surrogate, a character above U+FFFF and a control character; the expected line writes
  // the first and last as \x{...} escapes and the one above U+FFFF as UTF-8.
  const wchar_t odd_chars[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x10348), L'\x1f', 0};
  // A DWORD is written as the number its little-endian bytes make, so 04 03 02 01 becomes
  // dword:01020304. Data that does not fit its type's text form (an odd byte count for a string,
  // two bytes for a DWORD, a multi-string with an empty item) falls back to hex(N) with the type
  // number. A value literally named @ is quoted to set it apart from the default value.
  const RoundTripCase cases[] = {
      {"string", L"Base", REG_SZ, chars_with_null(L"C:\\Tolmira"), "\"Base\"=sz:\"C:\\\\Tolmira\""},
      {"default value", L"", REG_SZ, chars_with_null(L"Tolmira 3.0"), "@=sz:\"Tolmira 3.0\""},
      {"empty string", L"Empty", REG_SZ, chars_with_null(L""), "\"Empty\"=sz:\"\""},
      {"escapes", L"Q \"x\"", REG_SZ, chars_with_null(L"a\"b\\c\nd\re\tf"),
       "\"Q \\\"x\\\"\"=sz:\"a\\\"b\\\\c\\nd\\re\\tf\""},
      {"non-ASCII and odd characters", L"\u00c4rger", REG_SZ, chars_with_null(odd_chars),
       "\"\xC3\x84rger\"=sz:\"a\\x{D800}\xF0\x90\x8D\x88\\x{1F}\""},
      {"expand string", L"Path", REG_EXPAND_SZ, chars_with_null(L"%SystemRoot%\\x"),
       "\"Path\"=expand_sz:\"%SystemRoot%\\\\x\""},
      {"dword", L"Level", REG_DWORD, {0x04, 0x03, 0x02, 0x01}, "\"Level\"=dword:01020304"},
      {"binary", L"Blob", REG_BINARY, {0x00, 0xAB, 0xFF}, "\"Blob\"=hex:00,ab,ff"},
      {"empty binary", L"Nothing", REG_BINARY, {}, "\"Nothing\"=hex:"},
      {"multi-string", L"List", REG_MULTI_SZ, multi({L"alpha", L"b,\"c\""}),
       "\"List\"=multi_sz:\"alpha\",\"b,\\\"c\\\"\""},
      {"empty multi-string", L"None", REG_MULTI_SZ, multi({}), "\"None\"=multi_sz:"},
      {"other type", L"Big", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 7}, "\"Big\"=hex(5):00,00,00,07"},
      {"string without terminator", L"Raw", REG_SZ, {'a', 0, 0}, "\"Raw\"=hex(1):61,00,00"},
      {"short dword", L"Short", REG_DWORD, {1, 2}, "\"Short\"=hex(4):01,02"},
      {"multi-string with empty item", L"Gap", REG_MULTI_SZ, multi({L"a", L"", L"b"}),
       "\"Gap\"=hex(7):"},
      {"value named @", L"@", REG_NONE, {}, "\"@\"=hex(0):"},
  };
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira"), ERROR_SUCCESS);
  for (const auto& c : cases) {
    ASSERT_EQ(key.set_value(c.name, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.label;
  }
  const std::string file = read_file(machine_hive());
  for (const auto& c : cases) {
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(key.query_value(c.name, type, data), ERROR_SUCCESS) << c.label;
    EXPECT_EQ(type, c.type) << c.label;
    EXPECT_EQ(data, c.data) << c.label;
    // Searching with a newline in front checks that each value starts a line of its own.
    EXPECT_NE(file.find("\n" + c.line), std::string::npos) << c.label << "\n" << file;
  }
}

TEST_F(Value, TypedCallsWriteAndReadEachType) {
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira"), ERROR_SUCCESS);
  const std::vector<std::wstring> list = {L"one", L"two"};
  const std::vector<BYTE> blob = {1, 2, 3};
  ASSERT_EQ(key.set_string(L"s", L"text"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_expand_string(L"e", L"%TOLMIRA_TEST_VAR%\\bin"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_dword(L"d", 0xDEADBEEF), ERROR_SUCCESS);
  ASSERT_EQ(key.set_binary(L"b", blob), ERROR_SUCCESS);
  ASSERT_EQ(key.set_multi_string(L"m", list), ERROR_SUCCESS);
  // Set only after the expand string is stored, so the stored text keeps the reference and
  // expansion happens on read.
  setenv("TOLMIRA_TEST_VAR", "/opt/t", 1);

  std::wstring s;
  DWORD d = 0;
  std::vector<BYTE> b;
  std::vector<std::wstring> m;
  EXPECT_EQ(key.query_string(L"s", s), ERROR_SUCCESS);
  EXPECT_EQ(s, L"text");
  EXPECT_EQ(key.query_string(L"e", s), ERROR_SUCCESS);
  EXPECT_EQ(s, L"%TOLMIRA_TEST_VAR%\\bin");
  EXPECT_EQ(key.query_expanded_string(L"e", s), ERROR_SUCCESS);
  EXPECT_EQ(s, L"/opt/t\\bin");
  EXPECT_EQ(key.query_dword(L"d", d), ERROR_SUCCESS);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(key.query_binary(L"b", b), ERROR_SUCCESS);
  EXPECT_EQ(b, blob);
  EXPECT_EQ(key.query_multi_string(L"m", m), ERROR_SUCCESS);
  EXPECT_EQ(m, list);
  unsetenv("TOLMIRA_TEST_VAR");

  // A typed read of another type, and typed writes that cannot be stored.
  EXPECT_EQ(key.query_dword(L"s", d), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(key.query_string(L"d", s), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(key.query_binary(L"m", b), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(key.query_multi_string(L"b", m), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(key.query_string(L"missing", s), ERROR_FILE_NOT_FOUND);
  const std::vector<std::wstring> with_empty = {L"a", L""};
  EXPECT_EQ(key.set_multi_string(L"m2", with_empty), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key.set_value(L"x", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // A name one character longer than kMaxValueNameChars is refused.
  EXPECT_EQ(key.set_string(std::wstring(kMaxValueNameChars + 1, L'n'), L"v"), ERROR_INVALID_PARAMETER);
}

TEST_F(Value, SmallBuffersGetMoreDataAndTheSizeNeeded) {
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira"), ERROR_SUCCESS);
  ASSERT_EQ(key.set_string(L"Name", L"abcd"), ERROR_SUCCESS);
  // Four characters plus the terminator: 5 * sizeof(wchar_t) bytes.
  const DWORD needed = 5 * sizeof(wchar_t);

  DWORD type = 0;
  DWORD size = 0;
  // A null data buffer asks only for the type and size; the lowercase name still finds "Name", so
  // the lookup ignores case.
  EXPECT_EQ(key.query_value(L"name", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(type, REG_SZ);

  wchar_t small[4] = {};
  size = sizeof small;
  // Four wchar_t slots are one short: the call reports ERROR_MORE_DATA with the needed size and
  // leaves the buffer untouched.
  EXPECT_EQ(key.query_value(L"Name", &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(small[0], L'\0');

  wchar_t exact[5] = {};
  size = sizeof exact;
  EXPECT_EQ(key.query_value(L"Name", nullptr, reinterpret_cast<BYTE*>(exact), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(std::wstring(exact), L"abcd");
  EXPECT_EQ(key.query_value(L"Name", nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
            ERROR_INVALID_PARAMETER);

  std::wstring text = L"untouched";
  // A limit of 4 fails with ERROR_MORE_DATA and leaves the output string unchanged; 5, the four
  // characters plus the terminator, succeeds.
  EXPECT_EQ(key.query_string(L"Name", text, 4), ERROR_MORE_DATA);
  EXPECT_EQ(text, L"untouched");
  EXPECT_EQ(key.query_string(L"Name", text, 5), ERROR_SUCCESS);
  EXPECT_EQ(text, L"abcd");
}

TEST_F(Value, ExpandsEnvironmentVariables) {
  // One variable is set in upper case and one in lower case, so the cases below check that names
  // match regardless of case in both directions.
  setenv("TOLMIRA_EXPAND_A", "alpha", 1);
  setenv("tolmira_expand_lower", "low", 1);
  const struct {
    std::wstring in;
    std::wstring out;
  } cases[] = {
      {L"%TOLMIRA_EXPAND_A%\\x", L"alpha\\x"},
      {L"%tolmira_expand_a%", L"alpha"},
      {L"%TOLMIRA_EXPAND_LOWER%", L"low"},
      {L"%NO_SUCH_VARIABLE_HERE%", L"%NO_SUCH_VARIABLE_HERE%"},
      {L"50% of %TOLMIRA_EXPAND_A%", L"50% of alpha"},
      {L"100%", L"100%"},
      {L"%%", L"%%"},
      {L"a%TOLMIRA_EXPAND_A%%TOLMIRA_EXPAND_A%b", L"aalphaalphab"},
      {L"", L""},
  };
  // Unknown names, a lone percent sign and an empty %% stay as written. In "50% of
  // %TOLMIRA_EXPAND_A%" the first percent sign does not swallow the reference after it, and two
  // adjacent references each expand.
  for (const auto& c : cases) EXPECT_EQ(expand_environment_strings(c.in), c.out) << text::narrow(c.in);
  unsetenv("TOLMIRA_EXPAND_A");
  unsetenv("tolmira_expand_lower");
}

}  // namespace
}  // namespace tolmira::registry::test
