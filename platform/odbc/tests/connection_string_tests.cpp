/*
 * Checks the connection-string helpers. quote_value wraps a value in braces only when it could end
 * its attribute or start another, or has edge spaces. parse_connection_string reads back what
 * compose_connection_string writes. find_attribute and set_attribute match keys without regard to
 * case, and malformed text fails with kBadConnectionString.
 */
#include "platform/odbc/connect/connection_string.h"

#include <gtest/gtest.h>

#include "platform/odbc/error.h"

namespace tolmira::odbc {
namespace {

// Inside braces a closing brace is doubled: "a}b" becomes "{a}}b}". A value opening with "{" is
// wrapped too.
TEST(QuoteValue, BracesOnlyWhatCouldEndOrAddAnAttribute) {
  const struct {
    std::wstring value;
    std::wstring quoted;
  } cases[] = {
      {L"plain", L"plain"},
      {L"", L""},
      {L"/tmp/a b/x.db", L"/tmp/a b/x.db"},
      {L"pa;ss", L"{pa;ss}"},
      {L"x;Driver=Evil", L"{x;Driver=Evil}"},
      {L"a}b", L"{a}}b}"},
      {L"}", L"{}}}"},
      {L"{x", L"{{x}"},
      {L" lead", L"{ lead}"},
      {L"trail ", L"{trail }"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_value(c.value), c.quoted) << c.value;
}

TEST(ConnectionString, ParsesWhatQuoteValueWrites) {
  const std::vector<std::wstring> values = {L"x;Driver=Evil", L"a}b}}c", L"{", L" spaced ", L"", L"=;=", L"Grüße"};
  for (const std::wstring& value : values) {
    // PWD sits between two attributes, so a value that broke out of its braces would change the
    // count or shift UID's value.
    const std::wstring composed = compose_connection_string({{L"Driver", L"SQLite3"}, {L"PWD", value}, {L"UID", L"u"}});
    const std::vector<Attribute> parsed = parse_connection_string(composed);
    ASSERT_EQ(parsed.size(), 3u) << composed;
    EXPECT_EQ(parsed[1].value, value) << composed;
    EXPECT_EQ(parsed[2].value, L"u") << composed;
  }
}

TEST(ConnectionString, FindsAndSetsKeysWithoutRegardToCase) {
  std::vector<Attribute> attributes =
      parse_connection_string(L" Driver = {PostgreSQL Unicode} ; database=db1;;Port=5432;");
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(find_attribute(attributes, L"DRIVER"), L"PostgreSQL Unicode");
  EXPECT_EQ(find_attribute(attributes, L"Database"), L"db1");
  EXPECT_EQ(find_attribute(attributes, L"UID"), std::nullopt);

  set_attribute(attributes, L"DATABASE", L"db2");
  set_attribute(attributes, L"UID", L"me");
  // set_attribute keeps a found key's own spelling, here "database", and appends an unknown key at
  // the end.
  EXPECT_EQ(compose_connection_string(attributes), L"Driver=PostgreSQL Unicode;database=db2;Port=5432;UID=me");
}

TEST(ConnectionString, MalformedTextIsRefused) {
  // An unclosed brace, text after a closing brace, a segment without "=", and an empty key.
  for (const wchar_t* text : {L"PWD={open", L"PWD={a}b", L"Driver=x;justtext", L"=value"}) {
    try {
      parse_connection_string(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const Error& error) {
      EXPECT_EQ(error.sqlstate(), sqlstate::kBadConnectionString);
    }
  }
}

}  // namespace
}  // namespace tolmira::odbc
