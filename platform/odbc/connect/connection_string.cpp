/*
 * Parses ODBC connection strings into an ordered list of key/value attributes and writes such
 * lists back, bracing only the values that could end or add an attribute. Keys match without
 * regard to letter case. Duplicates survive parsing; find_attribute reads the first and
 * set_attribute overwrites all of them. Malformed input throws odbc::Error.
 */
#include "platform/odbc/connect/connection_string.h"

#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace tolmira::odbc {
namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

[[noreturn]] void malformed(const wchar_t* what) {
  throw Error(sqlstate::kBadConnectionString, std::wstring(L"Malformed connection string: ") + what);
}

// Reads a braced value starting at s[i] == '{'; leaves i after the closing brace.
std::wstring read_braced(std::wstring_view s, std::size_t& i) {
  std::wstring value;
  // A doubled '}' is one literal brace and a single '}' ends the value: "{a}}b};" reads as "a}b",
  // with i left on the ';'.
  for (++i; i < s.size(); ++i) {
    if (s[i] != L'}') {
      value += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == L'}') {
      value += L'}';
      ++i;
    } else {
      ++i;
      return value;
    }
  }
  // The input ended before a lone '}', as in "PWD={abc".
  malformed(L"a value in braces is not closed");
}

}  // namespace

bool needs_quoting(std::wstring_view value) {
  // An empty value needs no braces and is written bare.
  if (value.find_first_of(L";{}") != std::wstring_view::npos) return true;
  return !value.empty() && (is_blank(value.front()) || is_blank(value.back()));
}

std::wstring quote_value(std::wstring_view value) {
  if (!needs_quoting(value)) return std::wstring(value);
  // Example: " a}b" becomes "{ a}}b}"; the leading blank forces the braces, and the '}' is doubled
  // so that read_braced takes it back as one.
  std::wstring quoted = L"{";
  for (wchar_t c : value) {
    quoted += c;
    if (c == L'}') quoted += L'}';
  }
  quoted += L'}';
  return quoted;
}

std::vector<Attribute> parse_connection_string(std::wstring_view s) {
  std::vector<Attribute> attributes;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t end_of_key = s.find_first_of(L"=;", i);
    if (end_of_key == std::wstring_view::npos || s[end_of_key] == L';') {
      const std::size_t stop = end_of_key == std::wstring_view::npos ? s.size() : end_of_key;
      // A segment of blanks only, as in "A=1;;B=2" or after a trailing ';', is skipped; any other
      // text without '=' is refused.
      if (!text::trim(s.substr(i, stop - i)).empty()) malformed(L"an attribute has no '='");
      i = stop + 1;
      continue;
    }
    Attribute attribute{text::trim(s.substr(i, end_of_key - i)), {}};
    if (attribute.key.empty()) malformed(L"an attribute has no name");
    i = end_of_key + 1;
    while (i < s.size() && is_blank(s[i])) ++i;
    if (i < s.size() && s[i] == L'{') {
      attribute.value = read_braced(s, i);
      while (i < s.size() && is_blank(s[i])) ++i;
      if (i < s.size() && s[i] != L';') malformed(L"text follows a value in braces");
    } else {
      // An unbraced value runs to the next ';', so "K=a=b" gives "a=b". When no ';' follows, stop
      // is clamped to the size.
      const std::size_t stop = std::min(s.find(L';', i), s.size());
      attribute.value = text::trim(s.substr(i, stop - i));
      i = stop;
    }
    // Both branches leave i on the ';' or at the end; this steps past it.
    ++i;
    attributes.push_back(std::move(attribute));
  }
  return attributes;
}

std::wstring compose_connection_string(const std::vector<Attribute>& attributes) {
  std::wstring composed;
  for (const Attribute& attribute : attributes) {
    if (!composed.empty()) composed += L';';
    composed += attribute.key + L'=' + quote_value(attribute.value);
  }
  return composed;
}

std::optional<std::wstring> find_attribute(const std::vector<Attribute>& attributes, std::wstring_view key) {
  for (const Attribute& attribute : attributes) {
    if (text::iequals(attribute.key, key)) return attribute.value;
  }
  return std::nullopt;
}

void set_attribute(std::vector<Attribute>& attributes, std::wstring_view key, std::wstring_view value) {
  bool found = false;
  for (Attribute& attribute : attributes) {
    if (text::iequals(attribute.key, key)) {
      attribute.value = value;
      found = true;
    }
  }
  if (!found) attributes.push_back({std::wstring(key), std::wstring(value)});
}

}  // namespace tolmira::odbc
