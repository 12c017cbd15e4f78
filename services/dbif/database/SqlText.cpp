/*
 * Turns service values into statement text or bound values. AppendSqlValue writes the separator,
 * an optional "COLUMN = " and then either NULL or the bound value that StoredValue builds.
 * StoredValue uses StoredText to remove apostrophes and double quotes before cutting the text.
 * FormatDateLiteral builds quoted date text, and InitLogInfo resets an audit entry.
 */
#include "services/dbif/database/SqlText.h"

#include <algorithm>
#include <cstddef>

namespace {

// The value without apostrophes and double quotes, cut to maxChars.
std::wstring StoredText(std::wstring_view value, std::size_t maxChars) {
  std::wstring text;
  text.reserve(std::min(value.size(), maxChars));
  for (const wchar_t c : value) {
    if (c == L'\'' || c == L'"') continue;
    // The length is checked after quotes are skipped, so quotes never count toward the limit:
    // "a'bc" with maxChars 2 gives "ab".
    if (text.size() == maxChars) break;
    text += c;
  }
  return text;
}

}  // namespace

void AppendSqlValue(CNTStatement& statement, std::wstring_view column, std::wstring_view value,
                    std::size_t maxChars) {
  statement.Append(L", ");
  if (!column.empty()) statement.Append(column).Append(L" = ");
  // Only a truly empty input becomes NULL. An input made only of quotes is bound as an empty text.
  if (value.empty()) {
    statement.Append(L"NULL");
    return;
  }
  statement.AppendValue(StoredValue(value, maxChars));
}

SqlValue StoredValue(std::wstring_view value, std::size_t maxChars) {
  if (value.empty()) return SqlValue();
  return SqlValue(StoredText(value, maxChars));
}

std::wstring FormatDateLiteral(DBTYPE type, DBTIME when) {
  const std::wstring text = tolmira::time::DateTime::from_time_t(when).format(L"%m/%d/%Y %I:%M:%S %p");
  const wchar_t quote = type == DBTYPE_ACCESS ? L'#' : L'\'';
  return quote + text + quote;
}

void InitLogInfo(tag_LOGINFO* entry) {
  if (entry == nullptr) return;
  *entry = tag_LOGINFO{};
  entry->CREATETIME = tolmira::time::DateTime::now().to_time_t();
}
