#pragma once
// ODBC connection strings: "KEY=value;KEY={value};...". A value that holds
// a separator, a brace or surrounding blanks is written in braces, with each
// '}' doubled, so that no value can add or end an attribute.
//
// Drivers differ in what they do with braces: the driver manager and
// psqlodbc honour them as delimiters, but only some keys (psqlodbc's PWD) have
// them removed again; sqliteodbc and psqlodbc keep them as part of the other
// values. So quote_value leaves an ordinary value bare and braces only the
// values that need it; such a value then at worst fails to connect.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::odbc {

struct Attribute {
  std::wstring key;
  std::wstring value;
};

// The value as it is written after "KEY=".
std::wstring quote_value(std::wstring_view value);

// The value needs braces (see above).
bool needs_quoting(std::wstring_view value);

// Splits a connection string into its attributes (keys and values trimmed,
// braces removed). Throws odbc::Error on an unterminated brace or an
// attribute without '='.
std::vector<Attribute> parse_connection_string(std::wstring_view connection_string);

// "KEY=value;..." with every value through quote_value.
std::wstring compose_connection_string(const std::vector<Attribute>& attributes);

// The value of the first attribute named `key` (letter case ignored).
std::optional<std::wstring> find_attribute(const std::vector<Attribute>& attributes, std::wstring_view key);

// Replaces the value of every attribute named `key`, or appends one.
void set_attribute(std::vector<Attribute>& attributes, std::wstring_view key, std::wstring_view value);

}  // namespace tolmira::odbc
