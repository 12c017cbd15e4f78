// The schema version check: the database's VERSION row against the
// caller's version. It only compares; it never changes the schema.
#include <charconv>
#include <cwctype>
#include <string>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// The characters of a VERSION text that are kept; only its leading number
// matters.
constexpr std::size_t kMaxVersionText = 25;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::size_t SkipDigits(std::wstring_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// The number that a version text begins with, after leading blanks: the
// longest prefix of the form [sign] digits [. digits] [e [sign] digits]
// (digits on at least one side of the point); 0 when there is none. The
// decimal point is always '.', whatever the process's locale says.
double LeadingNumber(std::wstring_view text) {
  std::size_t start = 0;
  while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start]))) ++start;
  std::size_t end = start;
  if (end < text.size() && (text[end] == L'+' || text[end] == L'-')) ++end;
  const std::size_t integer = end;
  end = SkipDigits(text, end);
  bool digits = end > integer;
  if (end < text.size() && text[end] == L'.') {
    const std::size_t fraction = SkipDigits(text, end + 1);
    if (digits || fraction > end + 1) {
      digits = true;
      end = fraction;
    }
  }
  if (!digits) return 0.0;
  if (end < text.size() && (text[end] == L'e' || text[end] == L'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == L'+' || text[exponent] == L'-')) ++exponent;
    const std::size_t exponentEnd = SkipDigits(text, exponent);
    if (exponentEnd > exponent) end = exponentEnd;
  }
  // The prefix is plain ASCII; from_chars does not take a leading '+'.
  std::string number;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] != L'+') number += static_cast<char>(text[i]);
  }
  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

}  // namespace

BOOL CDatabaseIF::CanUseDB(DbConnection* db, const wchar_t* version, const wchar_t* /*upgradeFile*/,
                           BOOL /*upgrade*/, VERERR* result) {
  if (db == nullptr || version == nullptr || result == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // A database without a VERSION table counts as older than any program.
  try {
    db->ExecuteSQL(L"Select * from VERSION");
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    *result = VERERR_OLDER;
    return TRUE;
  }
  std::wstring stored;
  BOOL compatible = FALSE;
  try {
    CVersionRecordset versions(db);
    versions.Open(Recordset::OpenType::snapshot);
    // The last row is the newest when rows were added in ascending order.
    if (!versions.IsEOF()) {
      versions.MoveLast();
      stored = versions.m_VERSION.substr(0, kMaxVersionText);
      compatible = versions.m_COMPATIBLE;
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    *result = VERERR_UNREADABLE;
    return FALSE;
  }
  const double database = LeadingNumber(stored);
  const double program = LeadingNumber(version);
  if (database == program) {
    *result = VERERR_SAME;
  } else if (database > program) {
    *result = compatible ? VERERR_NEWER_COMPATIBLE : VERERR_NEWER_NOT_COMPATIBLE;
  } else {
    *result = VERERR_OLDER;
  }
  return TRUE;
}
